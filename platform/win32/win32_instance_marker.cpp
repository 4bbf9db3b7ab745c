#include "platform/win32/win32_instance_marker.h"

#include "platform/win32/text_convert.h"

bool Win32InstanceMarker::Claim(const std::string& markerName) {
    // No namespace prefix: the name is local to the logon session.
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, Utf8ToWide(markerName).c_str());
    if (semaphore != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(semaphore);
        return false;
    }
    // A semaphore that cannot be created for another reason lets this copy run as the first.
    m_semaphore = semaphore;
    return true;
}

HWND FindMarkedWindow(const std::wstring& propertyName) {
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); IsWindow(window);
         window = GetWindow(window, GW_HWNDNEXT)) {
        if (GetPropW(window, propertyName.c_str()) != nullptr) return window;
    }
    return nullptr;
}

bool Win32InstanceMarker::RaiseRunningCopy(const std::string& markerName) {
    HWND window = FindMarkedWindow(Utf8ToWide(markerName));
    if (window == nullptr) return false;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    // An open About box, message box or file chooser of that copy comes to the front with it.
    SetForegroundWindow(GetLastActivePopup(window));
    return true;
}

void Win32InstanceMarker::MarkMainWindow(const std::string& markerName) {
    if (m_window != nullptr) {
        SetPropW(m_window, Utf8ToWide(markerName).c_str(),
                 reinterpret_cast<HANDLE>(std::uintptr_t{1}));
    }
}

void Win32InstanceMarker::UnmarkMainWindow(const std::string& markerName) {
    if (m_window != nullptr) RemovePropW(m_window, Utf8ToWide(markerName).c_str());
}
