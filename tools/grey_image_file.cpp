#include "tools/grey_image_file.h"

#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "frame/bmp_writer.h"
#include "frame/replace_file.h"

#ifdef VELTRIN_HAVE_PNG
#include <png.h>
#endif

namespace {
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Image formats store the top row first; the station's frame has row 0 at the bottom.
std::vector<std::uint8_t> RowsTopFirst(const std::uint8_t* grey, std::int32_t width,
                                       std::int32_t height) {
    const auto rowBytes = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* source = grey + rowBytes * static_cast<std::size_t>(height - 1 - y);
        std::copy(source, source + rowBytes,
                  rows.begin() + static_cast<std::ptrdiff_t>(rowBytes * y));
    }
    return rows;
}

bool WritePgm(const std::filesystem::path& name, const std::uint8_t* grey, std::int32_t width,
              std::int32_t height) {
    const std::string header =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const std::vector<std::uint8_t> rows = RowsTopFirst(grey, width, height);
    return ReplaceFileContents(name, {Bytes(header), rows});
}

#ifdef VELTRIN_HAVE_PNG
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void NoFlush(png_structp) {}

// Only trivially destructible locals live between setjmp and a libpng error's longjmp.
bool EncodePng(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& rows,
               std::int32_t width, std::int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < height; ++y) {
        png_write_row(png,
                      rows.data() + static_cast<std::size_t>(width) * static_cast<std::size_t>(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WritePng(const std::filesystem::path& name, const std::uint8_t* grey, std::int32_t width,
              std::int32_t height) {
    if (width <= 0 || height <= 0) return false;  // PNG has no empty image
    std::vector<std::uint8_t> encoded;
    if (!EncodePng(encoded, RowsTopFirst(grey, width, height), width, height)) return false;
    return ReplaceFileContents(name, {encoded});
}
#endif
}  // namespace

ImageFormat FormatForName(const std::filesystem::path& name) {
    std::string extension = name.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png") return ImageFormat::Png;
    if (extension == ".pgm") return ImageFormat::Pgm;
    return ImageFormat::Bmp;
}

bool CanWrite([[maybe_unused]] ImageFormat format) {
#ifdef VELTRIN_HAVE_PNG
    return true;
#else
    return format != ImageFormat::Png;
#endif
}

bool WriteGreyImage(const std::filesystem::path& name, ImageFormat format, const std::uint8_t* grey,
                    std::int32_t width, std::int32_t height) {
    switch (format) {
        case ImageFormat::Bmp:
            return SaveGreyFrameAsBmp(name, grey, width, height);
        case ImageFormat::Pgm:
            return WritePgm(name, grey, width, height);
        case ImageFormat::Png:
#ifdef VELTRIN_HAVE_PNG
            return WritePng(name, grey, width, height);
#else
            return false;
#endif
    }
    return false;
}
