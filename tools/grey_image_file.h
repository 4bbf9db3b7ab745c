#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

enum class ImageFormat { Bmp, Png, Pgm };

// "bmp", "png" or "pgm", in any case.
std::optional<ImageFormat> FormatNamed(std::string_view name);
// By the name's extension, in any case: .bmp, .png or .pgm; nothing for any other name.
std::optional<ImageFormat> FormatForName(const std::filesystem::path& name);
// ".bmp", ".png" or ".pgm".
const char* ExtensionOf(ImageFormat format);

// False when this build has no PNG writer.
bool CanWrite(ImageFormat format);

// The whole file of a grey frame (row 0 first) as the station would show it, into `file`
// (resized; its capacity is reused): BMP through the station's own writer, byte for byte; PNG
// (8-bit grey) and binary PGM with the same pixels and orientation, row 0 at the bottom. False
// when the frame cannot be held in that format.
bool EncodeGreyImage(ImageFormat format, const std::uint8_t* grey, std::int32_t width,
                     std::int32_t height, std::vector<std::uint8_t>& file);
