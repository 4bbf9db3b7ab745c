#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The sensor's vendor and product ids as written in its device path, kept as text.
struct SensorIdTexts {
    std::string vendor;
    std::string product;
};

struct FrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The device path is read as a 256-byte text: anything past 255 characters (or past an
// embedded NUL) is not part of it.
inline constexpr std::size_t kPathTextLength = 255;

// The up to four characters after "vid_" and "pid_" (keys in lower case, matched exactly); the
// product text is only cut when "vid" is there too.
SensorIdTexts IdTextsFromDevicePath(std::string_view devicePath);

// The frame geometry a known sensor delivers, before its sample proves it; none for a sensor
// the preset table does not list.
std::optional<FrameSize> PresetForDevicePath(std::string_view devicePath);
