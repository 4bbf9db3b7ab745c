#pragma once

#include <filesystem>
#include <string>

// Makes a save folder given at start (when missing) and proves that a file can be created in
// it, since a save that fails later is only reported on standard error. Empty when the folder
// can be used; otherwise why not, for "cannot save frames in DIR: <why>".
std::string PrepareSaveFolder(const std::filesystem::path& folder);
