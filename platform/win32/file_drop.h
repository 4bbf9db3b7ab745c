#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>

// Files dropped on the main window arrive as WM_DROPFILES.
void AcceptDroppedFiles(HWND window);

// The first file of a drop (one frame is shown at a time); the drop's memory is released.
std::optional<std::filesystem::path> TakeDroppedFile(HDROP drop);
