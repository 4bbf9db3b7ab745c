#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>

// Writes the parts, in order, to a new file beside the target and renames it over the target,
// so the name only ever holds a complete file: an earlier file of that name stays as it was
// when anything fails. False on any failure, with errno holding its cause; no temporary file is
// left behind.
bool ReplaceFileContents(const std::filesystem::path& target,
                         std::initializer_list<std::span<const std::uint8_t>> parts);
