/*
 * Carries a report file's path from a second copy of the program to the running one.
 * SendReportFileToRunningCopy finds the running copy's marked window, makes the path absolute and
 * sends it as a tagged WM_COPYDATA record built by ReportFileHandOver. The receiving window passes
 * the record to HandedOverReportFile, which accepts only tagged, well-formed data.
 */
#include "platform/win32/report_file_hand_over.h"

#include "platform/win32/win32_instance_marker.h"

namespace {

constexpr ULONG_PTR kReportFileTag = 0x56454C31;  // "VEL1"
// The receiver's cap is 32768 UTF-16 units, which is 65536 bytes.
constexpr DWORD kMaxPathBytes = 32768 * sizeof(wchar_t);
constexpr UINT kSendTimeoutMs = 5000;

// The running copy has its own current folder: a relative path means nothing to it.
std::wstring FullPathOf(const std::filesystem::path& file) {
    const std::wstring given = file.wstring();
    const DWORD needed = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return given;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
    // A result at or above the buffer size is a size request, not a path, so the path goes as
    // given.
    if (length == 0 || length >= needed) return given;
    full.resize(length);
    return full;
}

}  // namespace

COPYDATASTRUCT ReportFileHandOver(const std::wstring& fullPath) {
    COPYDATASTRUCT data{};
    data.dwData = kReportFileTag;
    // No terminating null is sent, so the byte count alone bounds the text: for example, 10
    // characters give a cbData of 20.
    data.cbData = static_cast<DWORD>(fullPath.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(fullPath.data());
    return data;
}

std::optional<std::filesystem::path> HandedOverReportFile(const COPYDATASTRUCT& data) {
    if (data.dwData != kReportFileTag || data.lpData == nullptr || data.cbData == 0 ||
        data.cbData > kMaxPathBytes || data.cbData % sizeof(wchar_t) != 0) {
        return std::nullopt;
    }
    std::wstring path(static_cast<const wchar_t*>(data.lpData), data.cbData / sizeof(wchar_t));
    // Text with an embedded null is refused rather than cut short.
    if (path.find(L'\0') != std::wstring::npos) return std::nullopt;
    return std::filesystem::path(path);
}

bool SendReportFileToRunningCopy(const std::wstring& markerName,
                                 const std::filesystem::path& file) {
    HWND window = FindMarkedWindow(markerName);
    if (window == nullptr) return false;
    const std::wstring fullPath = FullPathOf(file);
    COPYDATASTRUCT data = ReportFileHandOver(fullPath);
    DWORD_PTR taken = FALSE;
    // Success needs both a delivered message and a TRUE reply; a hung or slow window yields false
    // within kSendTimeoutMs.
    return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG, kSendTimeoutMs, &taken) != 0 &&
           taken == TRUE;
}
