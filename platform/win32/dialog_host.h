#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/win32/ui_call_queue.h"
#include "platform/win32/win32_instance_marker.h"
#include "ui/dialog_window.h"

class CVeltrinDlg;
class DialogAccelerators;

// The Win32 window of the station: runs the IDD_MAIN template modally and routes its messages
// to the portable dialog, and carries the dialog's window calls out (from either thread) in
// the order they were made. Texts go through the wide calls.
class Win32DialogHost final : public IDialogWindow {
  public:
    Win32DialogHost(HINSTANCE instance, Win32InstanceMarker& marker, std::string applicationName);
    ~Win32DialogHost() override;
    Win32DialogHost(const Win32DialogHost&) = delete;
    Win32DialogHost& operator=(const Win32DialogHost&) = delete;

    // Runs the main dialog until Esc or the close box ends it.
    void RunModal(CVeltrinDlg& dialog);

    // A device arrival or removal-complete from a source other than the platform's broadcast
    // (the simulated module), from any thread: it reaches the dialog as WM_DEVICECHANGE from the
    // UI thread's message loop, never from inside another window call (where the dialog may hold
    // its locks). Events that come before the window is up wait for it.
    void DeliverDeviceEvent(std::uint32_t eventType, const std::wstring& devicePath);

    // Report data to import as soon as the window is up (at once when it is): the file named
    // on the command line, or one a second copy hands over. UI thread.
    void ImportWhenUp(const std::filesystem::path& file);

    void SetControlText(int id, std::string_view utf8) override;
    void ShowControl(int id, bool show) override;
    void SetBannerColour(std::uint32_t colorref) override;
    ControlRect PictureRect() override;
    void MovePicture(const ControlRect& rect) override;
    void SetSaveFileCheck(int state) override;
    int SaveFileCheck() override;
    void ShowMessageBox(std::string_view utf8, bool warningIcon) override;
    std::optional<std::filesystem::path> ChooseReportFile() override;
    void ShowAboutBox() override;
    void DrawIconCentred() override;
    void PassSysCommandToDefault(std::uint32_t command, std::intptr_t param) override;
    void PaintPicture(const BitmapInfoHeader& header, std::span<const std::uint8_t> bits) override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnInitDialog();
    void OnDestroy();
    void OnCommand(int id, int code, HWND control);
    void OnDropFiles(HDROP drop);
    INT_PTR OnCopyData(const COPYDATASTRUCT* data);
    void ImportPendingFiles();
    void OnPaint();
    INT_PTR OnCtlColor(UINT message, HDC dc, HWND control);
    void AppendAboutItem();
    void CreateBannerFont();
    void DrawBitmap(const BitmapInfoHeader& header, const std::uint8_t* bits);
    void InvalidateBanner();
    void DeliverPendingDeviceEvents();

    struct PendingDeviceEvent {
        std::uint32_t type;
        std::wstring devicePath;
    };

    HINSTANCE m_instance;
    Win32InstanceMarker& m_marker;
    std::wstring m_applicationName;
    CVeltrinDlg* m_dialog = nullptr;
    HWND m_window = nullptr;
    HICON m_icon = nullptr;
    HICON m_smallIcon = nullptr;
    HFONT m_bannerFont = nullptr;
    HDC m_paintDc = nullptr;
    HDEVNOTIFY m_notification = nullptr;
    UiCallQueue m_calls;
    std::mutex m_eventsMutex;
    std::deque<PendingDeviceEvent> m_pendingEvents;      // guarded by m_eventsMutex
    HWND m_eventWindow = nullptr;                        // guarded by m_eventsMutex
    std::deque<std::filesystem::path> m_pendingImports;  // UI thread only
    DialogAccelerators* m_accelerators = nullptr;        // while RunModal runs
};
