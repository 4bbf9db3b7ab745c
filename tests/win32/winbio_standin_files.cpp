#include "tests/win32/winbio_standin_files.h"

#include <cstdio>
#include <mutex>

namespace {

std::wstring FileInFolder(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(kStandInFolderVariable, folder, MAX_PATH);
    // An unset variable returns 0, and a folder too long for the buffer returns the size it would
    // need, so either case yields an empty path.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder) + L"\\" + name;
}

std::string ReadControlText(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    // At most 4096 bytes are read in one call, so a longer control file is cut short, lacks its
    // end line and is retried until the tries run out.
    std::string text(4096, '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

}  // namespace

// The defaults when there is no control file; a file caught half rewritten is read again.
StandInControl ReadControl() {
    const std::wstring path = FileInFolder(kStandInControlFile);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    std::string text = ReadControlText(path);
    // There are up to 1000 retries, one millisecond apart; after that the partial text is parsed
    // and its missing lines keep their defaults.
    for (int tries = 0; !ControlIsWhole(text) && tries < 1000; ++tries) {
        Sleep(1);
        text = ReadControlText(path);
    }
    return ParseControl(text);
}

void Log(const char* format, unsigned long a, unsigned long b) {
    char line[128];
    const int length = std::snprintf(line, sizeof line, format, a, b);
    if (length <= 0) return;
    const std::wstring path = FileInFolder(kStandInCallLog);
    static std::mutex logMutex;
    std::lock_guard lock(logMutex);
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}
