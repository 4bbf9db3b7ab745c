/*
 * Encodes a grey frame as BMP, PNG or binary PGM, and maps format names and file extensions to
 * formats. PGM and PNG emit rows from the last frame row down, so row 0 ends at the bottom of the
 * picture; BMP goes to the station's writer. PNG bytes collect in memory through libpng's write
 * callback, and PNG exists only when the build defines VELTRIN_HAVE_PNG.
 */
#include "tools/grey_image_file.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "frame/bmp_writer.h"

#ifdef VELTRIN_HAVE_PNG
#include <png.h>
#endif

namespace {
std::string Lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Image formats store the top row first; the station's frame has row 0 at the bottom.
void AppendRowsTopFirst(const std::uint8_t* grey, std::int32_t width, std::int32_t height,
                        std::vector<std::uint8_t>& file) {
    const auto rowBytes = static_cast<std::size_t>(width);
    // The y-- > 0 test counts from height-1 down to 0 and does nothing when height is 0.
    for (std::int32_t y = height; y-- > 0;) {
        const std::uint8_t* row = grey + rowBytes * static_cast<std::size_t>(y);
        file.insert(file.end(), row, row + rowBytes);
    }
}

bool EncodePgm(const std::uint8_t* grey, std::int32_t width, std::int32_t height,
               std::vector<std::uint8_t>& file) {
    // For a 4x2 frame the header is "P5\n4 2\n255\n": the magic, the size and the maximum grey
    // value.
    const std::string header =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    file.assign(header.begin(), header.end());
    AppendRowsTopFirst(grey, width, height, file);
    return true;
}

#ifdef VELTRIN_HAVE_PNG
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        // png_error longjmps back to the setjmp in EncodePngRows, so the exception stops here
        // instead of unwinding through libpng's C frames.
        png_error(png, "out of memory");
    }
}

// Output goes into a vector, so there is nothing to flush.
void NoFlush(png_structp) {}

// Only trivially destructible locals live between setjmp and a libpng error's longjmp.
bool EncodePngRows(std::vector<std::uint8_t>& out, const std::uint8_t* grey, std::int32_t width,
                   std::int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // Any later libpng error jumps back here with setjmp nonzero, where both structs are released
    // and false is returned.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = height; y-- > 0;) {
        png_write_row(png, grey + static_cast<std::size_t>(width) * static_cast<std::size_t>(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool EncodePng(const std::uint8_t* grey, std::int32_t width, std::int32_t height,
               std::vector<std::uint8_t>& file) {
    file.clear();
    if (width <= 0 || height <= 0) return false;  // PNG has no empty image
    return EncodePngRows(file, grey, width, height);
}
#endif
}  // namespace

std::optional<ImageFormat> FormatNamed(std::string_view name) {
    const std::string lower = Lowercase(name);
    if (lower == "bmp") return ImageFormat::Bmp;
    if (lower == "png") return ImageFormat::Png;
    if (lower == "pgm") return ImageFormat::Pgm;
    return std::nullopt;
}

std::optional<ImageFormat> FormatForName(const std::filesystem::path& name) {
    const std::u8string extension = name.extension().u8string();
    // Only four-character extensions starting with a dot qualify: ".PNG" gives "PNG" and then Png,
    // while ".jpeg" or no extension gives nothing.
    if (extension.size() != 4 || extension[0] != u8'.') return std::nullopt;
    return FormatNamed(std::string(extension.begin() + 1, extension.end()));
}

const char* ExtensionOf(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return ".png";
        case ImageFormat::Pgm:
            return ".pgm";
        case ImageFormat::Bmp:
            break;
    }
    return ".bmp";
}

bool CanWrite([[maybe_unused]] ImageFormat format) {
#ifdef VELTRIN_HAVE_PNG
    return true;
#else
    return format != ImageFormat::Png;
#endif
}

bool EncodeGreyImage(ImageFormat format, const std::uint8_t* grey, std::int32_t width,
                     std::int32_t height, std::vector<std::uint8_t>& file) {
    // Negative sizes are refused for every format; a zero size reaches the encoder, where PNG
    // refuses it and PGM writes just a header.
    if (width < 0 || height < 0) return false;
    switch (format) {
        case ImageFormat::Bmp:
            return EncodeGreyFrameAsBmp(grey, width, height, file);
        case ImageFormat::Pgm:
            return EncodePgm(grey, width, height, file);
        case ImageFormat::Png:
#ifdef VELTRIN_HAVE_PNG
            return EncodePng(grey, width, height, file);
#else
            return false;
#endif
    }
    // Reached only for a value outside the enum.
    return false;
}
