/*
 * Expands the frame into a temporary buffer and paints it with a header that gives the stride as
 * the width; the buffer is freed on return.
 */
#include "frame/draw_frame.h"

#include "frame/expand_grey.h"

void DrawFrame(IPictureSurface& surface, const std::uint8_t* pixels, std::int32_t width,
               std::int32_t height) {
    const std::vector<std::uint8_t> bits = ExpandFrame(pixels, width, height);
    BitmapInfoHeader header;
    header.biWidth = StrideFor(width);
    header.biHeight = height;
    surface.PaintPicture(header, bits);
}
