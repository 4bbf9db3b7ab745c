#pragma once

#include <chrono>
#include <filesystem>
#include <string>

// Temporary files of ours are named ".veltrin-" + 16 lowercase hex digits + ".tmp": 29 bytes,
// short enough to fit wherever a final name fits, and unlike any name a user gives a file.
inline constexpr std::size_t kTemporaryNameLength = 29;

// A fresh name of that form, different for every call in this process and, with near
// certainty, from every other process's.
std::string NewTemporaryName();

// True for a file name (no folder) of that form.
bool IsTemporaryName(const std::filesystem::path& fileName);

// A temporary file is renamed or removed within moments of its creation; one this old was left
// by a writer that was killed between writing and renaming.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Removes the stale temporary files of ours directly inside the folder: regular files with a
// temporary name last written more than kStaleTemporaryAge ago. Nothing else is touched, not
// even a younger temporary file that a running writer may still rename. False when the folder
// cannot be read (a missing folder holds nothing to remove and is no failure).
bool RemoveStaleTemporaries(const std::filesystem::path& folder);
