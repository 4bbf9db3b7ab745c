#include "platform/win32/file_drop.h"

#include <shellapi.h>

#include <string>

namespace {
// The message the shell copies a drop's data with before it posts WM_DROPFILES.
constexpr UINT WM_COPYGLOBALDATA = 0x0049;
}  // namespace

void AcceptDroppedFiles(HWND window) {
    DragAcceptFiles(window, TRUE);
    // The station runs elevated (its manifest asks for it) while Explorer does not: without
    // these three the system silently discards a drag from Explorer.
    for (UINT message : {UINT{WM_DROPFILES}, WM_COPYGLOBALDATA, UINT{WM_COPYDATA}}) {
        ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
    }
}

std::optional<std::filesystem::path> TakeDroppedFile(HDROP drop) {
    std::optional<std::filesystem::path> file;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        if (length > 0 && DragQueryFileW(drop, 0, name.data(), length + 1) == length) {
            name.resize(length);
            file = std::filesystem::path(name);
        }
    }
    DragFinish(drop);
    return file;
}
