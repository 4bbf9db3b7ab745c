/*
 * Turns grey frames into BMP files: one 1078-byte header block (14-byte file header, 40-byte info
 * header, 256 four-byte grey palette entries) followed by rows of 3 x stride pixel bytes.
 * WriteBmpFrame sends pixels that are already expanded, while SaveGreyFrameAsBmp first expands a
 * grey frame into one buffer through EncodeGreyFrameAsBmp. Both hand their bytes to
 * ReplaceFileContents as spans.
 */
#include "frame/bmp_writer.h"

#include <algorithm>
#include <span>

#include "frame/expand_grey.h"
#include "frame/replace_file.h"

namespace {
// Little-endian, and bits above 16 are dropped: 1078 (0x436) at offset 10 gives bytes 0x36, 0x04.
void Put16(BmpHeader& header, std::size_t offset, std::uint32_t value) {
    header[offset] = static_cast<std::uint8_t>(value);
    header[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(BmpHeader& header, std::size_t offset, std::uint32_t value) {
    Put16(header, offset, value & 0xFFFF);
    Put16(header, offset + 2, value >> 16);
}
}  // namespace

void BuildBmpHeader(BmpHeader& header, std::int32_t stride, std::int32_t height) {
    header.fill(0);
    header[0] = 'B';
    header[1] = 'M';
    // bfSize, the reserved fields and every size and resolution field stay 0.
    Put32(header, 10, kBmpHeaderSize);
    // Offsets 14 to 53 are the info header, whose own size field is 40.
    Put32(header, 14, 40);
    // The width field gets the stride, so with a stride from StrideFor each row of 3 x stride
    // bytes is a multiple of 4.
    Put32(header, 18, static_cast<std::uint32_t>(stride));
    Put32(header, 22, static_cast<std::uint32_t>(height));
    Put16(header, 26, 1);
    Put16(header, 28, 24);
    // Palette entry n sits at 54 + 4n with n in its blue, green and red bytes, and the fourth byte
    // stays 0 from the fill. Entry 255 ends at byte 1077, the last of the header.
    for (std::size_t level = 0; level < 256; ++level) {
        const std::size_t entry = 54 + 4 * level;
        header[entry] = header[entry + 1] = header[entry + 2] = static_cast<std::uint8_t>(level);
    }
}

bool WriteBmpFrame(const std::filesystem::path& name, const std::uint8_t* pixels,
                   std::int32_t stride, std::int32_t height) {
    if (stride < 0 || height < 0) return false;
    const std::size_t pixelBytes =
        3 * static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    // A null pointer passes only when there are no pixel bytes (stride or height 0); then only the
    // header is written.
    if (pixelBytes > 0 && pixels == nullptr) return false;
    // Built per write, so writes from the worker and the dialog thread never share a header.
    BmpHeader header;
    BuildBmpHeader(header, stride, height);
    return ReplaceFileContents(name, {std::span<const std::uint8_t>(header),
                                      std::span<const std::uint8_t>(pixels, pixelBytes)});
}

bool EncodeGreyFrameAsBmp(const std::uint8_t* grey, std::int32_t width, std::int32_t height,
                          std::vector<std::uint8_t>& file) {
    file.clear();
    if (width < 0 || height < 0) return false;
    const std::int32_t stride = StrideFor(width);
    const std::size_t pixelBytes =
        3 * static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    file.resize(kBmpHeaderSize + pixelBytes);
    BmpHeader header;
    BuildBmpHeader(header, stride, height);
    std::copy(header.begin(), header.end(), file.begin());
    // Width 10 and height 5 give stride 12, 180 pixel bytes and a 1258-byte file.
    if (pixelBytes > 0) ExpandGreyToRgb(grey, file.data() + kBmpHeaderSize, width, height, stride);
    return true;
}

bool SaveGreyFrameAsBmp(const std::filesystem::path& name, const std::uint8_t* grey,
                        std::int32_t width, std::int32_t height, std::error_code& reason) {
    // One buffer, so the file goes out in one write.
    std::vector<std::uint8_t> file;
    if (!EncodeGreyFrameAsBmp(grey, width, height, file)) {
        // Encoding fails only on a negative dimension, hence invalid_argument.
        reason = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    return ReplaceFileContents(name, {std::span<const std::uint8_t>(file)}, reason);
}

bool SaveGreyFrameAsBmp(const std::filesystem::path& name, const std::uint8_t* grey,
                        std::int32_t width, std::int32_t height) {
    std::error_code ignored;
    return SaveGreyFrameAsBmp(name, grey, width, height, ignored);
}
