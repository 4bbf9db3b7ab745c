/*
 * Points stdout at the redirected handle when there is one, or else at the parent's console in
 * UTF-8. It then makes writes untranslated and unbuffered.
 */
#include "platform/win32/stdout_utf8.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

void PrepareUtf8Stdout() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool redirected =
        out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
    if (!redirected) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        if (std::freopen("CONOUT$", "w", stdout) == nullptr) return;
        SetConsoleOutputCP(CP_UTF8);
    }
    // Binary mode keeps the CRT from turning each line feed into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    // Diagnostics are few and the process may end without running exit handlers.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}
