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
constexpr std::size_t kSpareRowOffset = kPacked12Length;

// The frame takes the first byte of each 16-bit entry: the sample's upper 8 bits.
void CopyUpperBytesToFrame() {
    for (std::size_t i = 0; i < kSide * kSide; ++i) g_pFrame[i] = g_unpack16[2 * i];
}

void DecodeSplitRows(const std::uint8_t* work) {
    constexpr std::size_t rowBytes = 68;
    constexpr std::size_t half = rowBytes / 2;
    for (std::size_t row = 0; row < kSplitRowLength; row += rowBytes) {
        for (std::size_t i = 0; i < half; ++i) {
            g_unpack16[row + 2 * i] = work[row + i];
            g_unpack16[row + 2 * i + 1] = work[row + half + i];
        }
    }
    g_nFrameWidth = 68;
    g_nFrameHeight = 118;
    std::memcpy(g_pFrame, g_unpack16.data(), kSplitRowLength);
}

void DecodeColumns(const std::uint8_t* work) {
    constexpr std::size_t columns = 88;
    constexpr std::size_t rows = 112;
    for (std::size_t y = 0; y < rows; ++y) {
        for (std::size_t x = 0; x < columns; ++x) g_unpack16[columns * y + x] = work[rows * x + y];
    }
    g_nFrameWidth = 88;
    g_nFrameHeight = 112;
    std::memcpy(g_pFrame, g_unpack16.data(), kColumnLength);
}

// Rewrites the 8-bit rows in place into the packed 12-bit layout with zero lower nibbles, from
// the last row to the first: a packed row is longer than a plain one, so row k only overwrites
// plain rows already moved. Rows 0 to 2 would land on bytes still to be read and go through
// the spare row past the file's end.
void RepackPlainRowsAsPacked(std::uint8_t* work) {
    std::uint8_t* const spare = work + kSpareRowOffset;
    for (std::size_t k = kSide; k-- > 0;) {
        const std::uint8_t* source = work + kSide * k;
        std::uint8_t* target = k <= 2 ? spare : work + kPackedRowBytes * k;
        for (std::size_t i = 0; i < kSide; ++i) {
            target[kSegmentBytes * (i % 4) + i / 4 + i / 8] = source[i];
        }
        if (k <= 2) std::memcpy(work + kPackedRowBytes * k, spare, kPackedRowBytes);
    }
    for (std::size_t i = 2; i < kPacked12Length; i += 3) work[i] = 0;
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
            DecodeSplitRows(work);
            break;
        case kColumnLength:
            DecodeColumns(work);
            break;
        default:  // kPlain8Length
            RepackPlainRowsAsPacked(work);
            Unpack12Bit(work);
            CopyUpperBytesToFrame();
            g_nFrameWidth = 96;
            g_nFrameHeight = 96;
            break;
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
