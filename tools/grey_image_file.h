#pragma once

#include <cstdint>
#include <filesystem>

enum class ImageFormat { Bmp, Png, Pgm };

// Chosen by the name's extension, in any case: .png, .pgm, and BMP for every other name.
ImageFormat FormatForName(const std::filesystem::path& name);

// False when this build has no PNG writer.
bool CanWrite(ImageFormat format);

// Writes a grey frame (row 0 first) as the station would show it: BMP through the station's own
// writer, byte for byte; PNG (8-bit grey) and binary PGM with the same pixels and orientation,
// row 0 at the bottom. Like every frame file, it appears under its name only when complete.
bool WriteGreyImage(const std::filesystem::path& name, ImageFormat format, const std::uint8_t* grey,
                    std::int32_t width, std::int32_t height);
