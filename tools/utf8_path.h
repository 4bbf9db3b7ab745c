#pragma once

#include <filesystem>
#include <string>

// A path as UTF-8 bytes, for the tool's messages and report lines on every system.
inline std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}
