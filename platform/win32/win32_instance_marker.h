#pragma once

#include <windows.h>

#include "app/instance_marker.h"

// One copy per executable name: a named semaphore claims the name for the life of the process
// (its handle is never closed), and a window property of the same name marks the main window
// so a second copy can find it among the top-level windows.
class Win32InstanceMarker final : public IInstanceMarker {
  public:
    bool Claim(const std::string& markerName) override;
    bool RaiseRunningCopy(const std::string& markerName) override;
    void MarkMainWindow(const std::string& markerName) override;
    void UnmarkMainWindow(const std::string& markerName) override;

    // The window MarkMainWindow marks; the host sets it as the dialog is created.
    void SetMainWindow(HWND window) { m_window = window; }

  private:
    HWND m_window = nullptr;
    HANDLE m_semaphore = nullptr;
};

// The first top-level window in Z order that carries the property, or null.
HWND FindMarkedWindow(const std::wstring& propertyName);
