#pragma once

#include <filesystem>
#include <functional>

// Runs action once, on the opening thread, just before this process next opens file through the
// C library (file streams open that way), so a test can change a file between the moment the
// code under test measures it and the moment it opens it. Linux only.
void BeforeNextOpen(const std::filesystem::path& file, std::function<void()> action);
