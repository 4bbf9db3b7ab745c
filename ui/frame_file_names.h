#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

// Where saved frames go unless the host sets another folder: $VELTRIN_FRAMES_DIR when set,
// otherwise a "veltrin-frames" folder in the user's home ($HOME, or %USERPROFILE% on Windows),
// otherwise one in the current directory.
std::filesystem::path DefaultSaveFolder();

// Names saved frames "frame-YYYYMMDD-HHMMSS-mmm-NNNNNN.bmp" (UTC time, then a sequence number
// that counts every name handed out) and never hands out the name of a file that exists. Not
// thread-safe: the dialog serialises its callers.
class FrameFileNamer {
  public:
    // Creates the folder when needed; nothing when it cannot be created.
    std::optional<std::filesystem::path> Next(const std::filesystem::path& folder,
                                              std::chrono::system_clock::time_point now);

  private:
    std::uint32_t m_sequence = 0;
};
