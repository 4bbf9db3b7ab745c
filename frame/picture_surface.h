#pragma once

#include <cstdint>
#include <span>

// The header that goes with a 24-bit bottom-up bitmap drawn over the picture control
// (BITMAPINFOHEADER field for field; no colour table follows it).
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;   // the stride
    std::int32_t biHeight = 0;  // positive: the first row in memory is the bottom row
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 24;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// A control rectangle in the dialog's client coordinates.
struct ControlRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const ControlRect&, const ControlRect&) = default;
};

// Where a frame is drawn: the window hosts stretch the bitmap over the whole picture control
// (nearest neighbour). The bits are only valid during the call; a host that draws later copies.
class IPictureSurface {
  public:
    virtual ~IPictureSurface() = default;
    virtual void PaintPicture(const BitmapInfoHeader& header,
                              std::span<const std::uint8_t> bits) = 0;
};
