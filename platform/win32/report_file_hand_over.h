#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

// A second copy hands its report file to the running copy over the single-instance channel: a
// WM_COPYDATA to the marked window, tagged so that no other sender's data is taken for a path.

// Sends the file's full path to the running copy's marked window; false when no window carries
// the mark or it does not take the path within a few seconds.
bool SendReportFileToRunningCopy(const std::wstring& markerName, const std::filesystem::path& file);

// The path a WM_COPYDATA carries, or none when the data is not a hand-over.
std::optional<std::filesystem::path> HandedOverReportFile(const COPYDATASTRUCT& data);

// The record SendReportFileToRunningCopy sends; its text must outlive the record.
COPYDATASTRUCT ReportFileHandOver(const std::wstring& fullPath);
