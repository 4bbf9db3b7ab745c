#include "tests/win32/winbio_standin_sample.h"

#include <cstring>
#include <new>

#include "platform/sim/fingerprint_synth.h"
#include "platform/sim/sim_models.h"

namespace {

// WINBIO_BIR_HEADER, as documented.
struct BirHeader {
    USHORT ValidFields;
    UCHAR HeaderVersion;
    UCHAR PatronHeaderVersion;
    UCHAR DataFlags;
    ULONG Type;
    UCHAR Subtype;
    UCHAR Purpose;
    CHAR DataQuality;
    LARGE_INTEGER CreationDate;
    LARGE_INTEGER ValidityBegin;
    LARGE_INTEGER ValidityEnd;
    USHORT FormatOwner;
    USHORT FormatType;
    USHORT ProductOwner;
    USHORT ProductType;
};

// The standard data block: the ANSI 381 general record header (WINBIO_BDB_ANSI_381_HEADER)
// and one finger view (WINBIO_BDB_ANSI_381_RECORD), followed by the image.
struct Ansi381Header {
    ULONG64 RecordLength;
    ULONG FormatIdentifier;
    ULONG VersionNumber;
    USHORT ProductOwner;
    USHORT ProductType;
    USHORT CaptureDeviceId;
    USHORT ImageAcquisitionLevel;
    USHORT HorizontalScanResolution;
    USHORT VerticalScanResolution;
    USHORT HorizontalImageResolution;
    USHORT VerticalImageResolution;
    UCHAR ElementCount;
    UCHAR ScaleUnits;
    UCHAR PixelDepth;
    UCHAR ImageCompressionAlg;
    USHORT Reserved;
};

struct Ansi381Record {
    ULONG BlockLength;
    USHORT HorizontalLineLength;
    USHORT VerticalLineLength;
    UCHAR Position;
    UCHAR CountOfViews;
    UCHAR ViewNumber;
    UCHAR ImageQuality;
    UCHAR ImpressionType;
    UCHAR Reserved;
};

// A single generator is shared by every call, so successive samples are successive frames from the
// same generator.
FingerprintSynth g_synth(FingerprintSynth::Pattern::Whorl, 4725);

std::size_t Aligned(std::size_t offset) {
    // Rounds up to a multiple of 8: 41 becomes 48, and 48 stays 48.
    return (offset + 7) & ~std::size_t{7};
}

std::vector<std::uint8_t> Gradient(const SimLayout& layout) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(layout.Bytes()));
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            image[static_cast<std::size_t>(y * layout.width + x)] =
                static_cast<std::uint8_t>(x * 255 / (layout.width - 1));
        }
    }
    return image;
}

}  // namespace

std::vector<std::uint8_t> StandInImage(const StandInControl& control) {
    // Any model other than 0x6317 or 0x6318 falls back to the 6316 layout.
    const SimModel sim = control.model == 0x6317 || control.model == 0x6318
                             ? static_cast<SimModel>(control.model)
                             : SimModel::k6316;
    const SimLayout layout = LayoutOf(sim);
    const std::vector<std::uint8_t> image =
        control.gradient ? Gradient(layout) : g_synth.NextFrame(layout.width, layout.height);
    return InLayout(image, layout);
}

std::uint8_t* BuildSampleRecord(const std::vector<std::uint8_t>& raw, std::uint32_t vendorSize,
                                SIZE_T& total) {
    const std::size_t headerAt = sizeof(WINBIO_BIR);
    const std::size_t standardAt = Aligned(headerAt + sizeof(BirHeader));
    const std::size_t standardSize = sizeof(Ansi381Header) + sizeof(Ansi381Record) + raw.size();
    const std::size_t vendorAt = Aligned(standardAt + standardSize);
    // The vendor block always stores raw.size() bytes whatever vendorSize says, so the record's
    // length follows the image while the block's claimed size may be smaller or larger.
    total = vendorAt + raw.size();
    // The trailing () zero-fills the record, so alignment padding and unset fields are zero.
    auto* record = new (std::nothrow) std::uint8_t[total]();
    if (record == nullptr) return nullptr;

    WINBIO_BIR bir{};
    bir.HeaderBlock = {sizeof(BirHeader), static_cast<ULONG>(headerAt)};
    bir.StandardDataBlock = {static_cast<ULONG>(standardSize), static_cast<ULONG>(standardAt)};
    bir.VendorDataBlock = {vendorSize, static_cast<ULONG>(vendorAt)};
    std::memcpy(record, &bir, sizeof(bir));

    BirHeader header{};
    header.HeaderVersion = 0x11;
    header.PatronHeaderVersion = 0x11;
    header.DataFlags = WINBIO_DATA_FLAG_RAW;
    header.Type = WINBIO_TYPE_FINGERPRINT;
    header.DataQuality = -1;
    std::memcpy(record + headerAt, &header, sizeof(header));

    Ansi381Header ansi{};
    // RecordLength counts the general header, the one view header and the image together, the same
    // as the standard block's size.
    ansi.RecordLength = standardSize;
    ansi.FormatIdentifier = 0x00524946;  // "FIR"
    ansi.VersionNumber = 0x00303130;     // "010"
    ansi.HorizontalScanResolution = ansi.VerticalScanResolution = 500;
    ansi.HorizontalImageResolution = ansi.VerticalImageResolution = 500;
    ansi.ElementCount = 1;
    ansi.ScaleUnits = 1;
    ansi.PixelDepth = 8;
    std::memcpy(record + standardAt, &ansi, sizeof(ansi));
    Ansi381Record view{};
    // The view's length counts only its own header and the image.
    view.BlockLength = static_cast<ULONG>(sizeof(view) + raw.size());
    view.CountOfViews = 1;
    view.ViewNumber = 1;
    std::memcpy(record + standardAt + sizeof(ansi), &view, sizeof(view));
    std::memcpy(record + standardAt + sizeof(ansi) + sizeof(view), raw.data(), raw.size());

    // The same raw bytes are stored twice: once after the ANSI headers and once as the vendor
    // block.
    std::memcpy(record + vendorAt, raw.data(), raw.size());
    return record;
}
