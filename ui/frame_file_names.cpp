/*
 * Builds the default folder and collision-free file names for saved frames. DefaultSaveFolder
 * reads environment variables through FromEnvironment, and FrameFileNamer::Next joins a UTC
 * millisecond stamp from Timestamp with its own running sequence, probing the folder until a name
 * is free.
 */
#include "ui/frame_file_names.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace {
std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An unset and an empty variable both give an empty path, which the callers treat as not set.
    if (value == nullptr || *value == '\0') return {};
    return std::filesystem::path(value);
}

std::string Timestamp(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto ms = time_point_cast<milliseconds>(now);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    // Subtracting the day's start leaves the time of day; since ms has millisecond precision,
    // subseconds() counts milliseconds, 0 to 999, fitting %03d.
    const hh_mm_ss time{ms - day};
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d%02u%02u-%02d%02d%02d-%03d", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}
}  // namespace

std::filesystem::path DefaultSaveFolder() {
    std::filesystem::path folder = FromEnvironment("VELTRIN_FRAMES_DIR");
    if (!folder.empty()) return folder;
    std::filesystem::path home = FromEnvironment("HOME");
    if (home.empty()) home = FromEnvironment("USERPROFILE");
    if (home.empty()) home = std::filesystem::path(".");
    return home / "veltrin-frames";
}

std::optional<std::filesystem::path> FrameFileNamer::Next(
    const std::filesystem::path& folder, std::chrono::system_clock::time_point now) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A path that exists but is not a folder fails here too, so no name is given.
    if (error || !std::filesystem::is_directory(folder, error)) return std::nullopt;
    const std::string stamp = Timestamp(now);
    // A clock set back, or an earlier run in the same millisecond, can meet an existing name:
    // the sequence moves on until the name is free.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[64];
        // The sequence advances on every attempt, used or not, so calls within one millisecond
        // still get distinct names.
        std::snprintf(name, sizeof name, "frame-%s-%06u.bmp", stamp.c_str(),
                      static_cast<unsigned>(++m_sequence));
        std::filesystem::path candidate = folder / name;
        // A failed existence check counts as taken, so the loop moves on.
        if (!std::filesystem::exists(candidate, error) && !error) return candidate;
    }
    // After 1000 taken names no name is given.
    return std::nullopt;
}
