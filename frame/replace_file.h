#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <system_error>

// Writes the parts, in order, to the target.
// A regular file (or a name not yet taken) is replaced whole: the parts go to a temporary file
// beside it, which is then renamed over it, so the name only ever holds a complete file and an
// earlier file of that name stays as it was when anything fails; no temporary file is left
// behind. A symbolic link is followed and its final target is the file replaced; the link
// stays a link. A device or FIFO is opened and written through, never replaced. A folder is
// refused. False on any failure, with the system's reason in `reason`.
bool ReplaceFileContents(const std::filesystem::path& target,
                         std::initializer_list<std::span<const std::uint8_t>> parts,
                         std::error_code& reason);
bool ReplaceFileContents(const std::filesystem::path& target,
                         std::initializer_list<std::span<const std::uint8_t>> parts);

// The whole-file replacement alone, for a caller that has just seen that the target is a
// regular file or absent: it saves the look at what the name holds.
bool ReplaceRegularFileContents(const std::filesystem::path& target,
                                std::initializer_list<std::span<const std::uint8_t>> parts,
                                std::error_code& reason);
