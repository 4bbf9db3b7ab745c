#include "platform/win32/dialog_accelerators.h"

namespace {
// The hook procedure has no context of its own; one dialog per thread has keys.
thread_local DialogAccelerators* t_accelerators = nullptr;
}  // namespace

DialogAccelerators::DialogAccelerators(HINSTANCE instance, int tableId)
    : m_table(LoadAcceleratorsW(instance, MAKEINTRESOURCEW(tableId))) {
    if (m_table == nullptr) return;
    t_accelerators = this;
    m_hook = SetWindowsHookExW(WH_MSGFILTER, &Filter, nullptr, GetCurrentThreadId());
}

DialogAccelerators::~DialogAccelerators() {
    if (m_hook != nullptr) UnhookWindowsHookEx(m_hook);
    if (t_accelerators == this) t_accelerators = nullptr;
}

LRESULT CALLBACK DialogAccelerators::Filter(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_DIALOGBOX && t_accelerators != nullptr && lParam != 0 &&
        t_accelerators->Translate(*reinterpret_cast<MSG*>(lParam))) {
        return TRUE;  // handled: the dialog loop takes the next message
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool DialogAccelerators::Translate(MSG& message) const {
    if (m_window == nullptr || message.hwnd == nullptr) return false;
    if (message.hwnd != m_window && !IsChild(m_window, message.hwnd)) return false;
    return TranslateAcceleratorW(m_window, m_table, &message) != 0;
}
