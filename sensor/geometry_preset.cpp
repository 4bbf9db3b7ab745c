/*
 * Maps a sensor's device path to a known frame size. The path is cut to its text, and the four
 * characters after "vid" and after "pid" become the ids. The first table row matching both ids
 * gives the size.
 */
#include "sensor/geometry_preset.h"

#include <array>

namespace {
struct PresetRow {
    std::string_view vendor;
    std::string_view product;
    FrameSize size;
};

// First matching row wins.
constexpr std::array<PresetRow, 3> kPresetTable{{
    {"6310", "6316", {96, 96}},
    {"6310", "6317", {68, 118}},
    {"6310", "0417", {68, 118}},
}};

std::string_view PathText(std::string_view devicePath) {
    const std::string_view text = devicePath.substr(0, devicePath.find('\0'));
    return text.substr(0, kPathTextLength);
}

// The key is followed by one separator character, which is skipped.
std::string IdAfterKey(std::string_view text, std::size_t keyPos) {
    // keyPos + 4 skips the three key letters and the separator. For example, in
    // "vid_6310&pid_6316" the key "vid" is at 0, so start is 4 and the id is "6310"; a key at the
    // very end of the text gives an empty id.
    const std::size_t start = keyPos + 4;
    if (start >= text.size()) return {};
    return std::string(text.substr(start, 4));
}
}  // namespace

SensorIdTexts IdTextsFromDevicePath(std::string_view devicePath) {
    const std::string_view text = PathText(devicePath);
    SensorIdTexts ids;
    const std::size_t vid = text.find("vid");
    if (vid == std::string_view::npos) return ids;
    ids.vendor = IdAfterKey(text, vid);
    const std::size_t pid = text.find("pid");
    if (pid != std::string_view::npos) ids.product = IdAfterKey(text, pid);
    return ids;
}

std::optional<FrameSize> PresetForDevicePath(std::string_view devicePath) {
    const SensorIdTexts ids = IdTextsFromDevicePath(devicePath);
    for (const PresetRow& row : kPresetTable) {
        if (ids.vendor == row.vendor && ids.product == row.product) return row.size;
    }
    return std::nullopt;
}
