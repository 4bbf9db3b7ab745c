#include "import/report_data.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "frame/frame_store.h"

namespace {
constexpr std::size_t kPacked12Length = 13824;
constexpr std::size_t kSplitRowLength = 8024;
constexpr std::size_t kColumnLength = 9856;
constexpr std::size_t kPlain8Length = 10752;

constexpr std::size_t kSide = 96;  // both square layouts are 96 x 96
constexpr std::size_t kPackedRowBytes = 144;
constexpr std::size_t kSegmentBytes = 36;

constexpr std::size_t kSplitRowWidth = 68;
constexpr std::size_t kSplitRowHeight = 118;
constexpr std::size_t kColumnWidth = 88;
constexpr std::size_t kColumnHeight = 112;

// The frame takes the first byte of each 16-bit entry: the sample's upper 8 bits.
void CopyUpperBytesToFrame() {
    for (std::size_t i = 0; i < kSide * kSide; ++i) g_pFrame[i] = g_unpack16[2 * i];
}

void PackedUpperBytes(const std::uint8_t* file, std::uint8_t* frame) {
    for (std::size_t r = 0; r < kSide; ++r) {
        const std::uint8_t* row = file + kPackedRowBytes * r;
        for (std::size_t x = 0; x < kSide; ++x) {
            frame[kSide * r + x] = row[kSegmentBytes * (x % 4) + 3 * (x / 8) + (x / 4) % 2];
        }
    }
}

void InterleaveSplitRows(const std::uint8_t* file, std::uint8_t* frame) {
    constexpr std::size_t half = kSplitRowWidth / 2;
    for (std::size_t row = 0; row < kSplitRowLength; row += kSplitRowWidth) {
        for (std::size_t i = 0; i < half; ++i) {
            frame[row + 2 * i] = file[row + i];
            frame[row + 2 * i + 1] = file[row + half + i];
        }
    }
}

// Filled front to back, one frame row after the other.
void TransposeColumns(const std::uint8_t* file, std::uint8_t* frame) {
    for (std::size_t y = 0; y < kColumnHeight; ++y) {
        for (std::size_t x = 0; x < kColumnWidth; ++x) {
            frame[kColumnWidth * y + x] = file[kColumnHeight * x + y];
        }
    }
}

// The plain rows as 16-bit samples with zero lower bits: what the packed 12-bit decoding of
// these rows, repacked with every lower nibble zero, leaves in the scratch.
void PlainRowsAsSamples(const std::uint8_t* file) {
    for (std::size_t i = 0; i < kSide * kSide; ++i) {
        g_unpack16[2 * i] = file[i];
        g_unpack16[2 * i + 1] = 0;
    }
}
}  // namespace

bool IsReportDataLength(std::uint64_t length) {
    return length == kPacked12Length || length == kSplitRowLength || length == kColumnLength ||
           length == kPlain8Length;
}

void Unpack12Bit(const std::uint8_t* packed) {
    std::uint8_t* out = g_unpack16.data();
    for (std::size_t r = 0; r < kSide; ++r) {
        for (std::size_t j = 0; j < kSide / 4; ++j) {
            for (std::size_t s = 0; s < 4; ++s) {
                const std::uint8_t* triple =
                    packed + kPackedRowBytes * r + kSegmentBytes * s + 3 * (j / 2);
                if (j % 2 == 0) {
                    out[0] = triple[0];
                    out[1] = triple[2] & 0xF0;
                } else {
                    out[0] = triple[1];
                    out[1] = static_cast<std::uint8_t>(triple[2] << 4);
                }
                out += 2;
            }
        }
    }
}

void DecodeReportData(std::uint8_t* work, std::size_t length) {
    if (!IsReportDataLength(length)) return;  // a refused file changes nothing, scratch included
    g_unpack16.fill(0);
    switch (length) {
        case kPacked12Length:
            Unpack12Bit(work);
            g_nFrameWidth = 96;
            g_nFrameHeight = 96;
            CopyUpperBytesToFrame();
            break;
        case kSplitRowLength:
            InterleaveSplitRows(work, g_unpack16.data());
            g_nFrameWidth = kSplitRowWidth;
            g_nFrameHeight = kSplitRowHeight;
            std::memcpy(g_pFrame, g_unpack16.data(), kSplitRowLength);
            break;
        case kColumnLength:
            TransposeColumns(work, g_unpack16.data());
            g_nFrameWidth = kColumnWidth;
            g_nFrameHeight = kColumnHeight;
            std::memcpy(g_pFrame, g_unpack16.data(), kColumnLength);
            break;
        default:  // kPlain8Length: the frame is the file's first 9,216 bytes unchanged
            PlainRowsAsSamples(work);
            std::memcpy(g_pFrame, work, kSide * kSide);
            g_nFrameWidth = 96;
            g_nFrameHeight = 96;
            break;
    }
}

bool DecodeReportFrame(const std::uint8_t* file, std::size_t length, std::uint8_t* frame,
                       std::int32_t& width, std::int32_t& height) {
    switch (length) {
        case kPacked12Length:
            PackedUpperBytes(file, frame);
            width = height = kSide;
            return true;
        case kSplitRowLength:
            InterleaveSplitRows(file, frame);
            width = kSplitRowWidth;
            height = kSplitRowHeight;
            return true;
        case kColumnLength:
            TransposeColumns(file, frame);
            width = kColumnWidth;
            height = kColumnHeight;
            return true;
        case kPlain8Length:
            std::memcpy(frame, file, kSide * kSide);
            width = height = kSide;
            return true;
        default:
            return false;
    }
}

ReportFileStatus ReadReportFile(const std::filesystem::path& file, std::vector<std::uint8_t>& work,
                                std::size_t& length) {
    // The length decides before anything is opened or read: a file of gigabytes is refused as
    // fast as any other, and a pipe or device is never opened (which could block).
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return ReportFileStatus::CannotOpen;
    if (!IsReportDataLength(size)) return ReportFileStatus::WrongLength;

    std::ifstream in(file, std::ios::binary);
    if (!in) return ReportFileStatus::CannotOpen;
    std::vector<std::uint8_t> bytes(kReportWorkBufferSize);
    const auto expected = static_cast<std::streamsize>(size);
    in.read(reinterpret_cast<char*>(bytes.data()), expected);
    // A file that changed its length since it was measured is not the file that was accepted.
    if (in.gcount() != expected || in.peek() != std::ifstream::traits_type::eof()) {
        return ReportFileStatus::ReadError;
    }
    work = std::move(bytes);
    length = static_cast<std::size_t>(size);
    return ReportFileStatus::Ok;
}
