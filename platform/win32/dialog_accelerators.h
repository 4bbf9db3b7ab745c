#pragma once

#include <windows.h>

// The main dialog's keys (the IDR_MAINFRAME accelerator table: Ctrl+O, Ctrl+S), for as long as
// this object lives on the dialog's thread. A modal dialog runs the platform's own message
// loop, so the keys are translated in a message filter of that loop, as the class library the
// station is modelled on does; they reach the dialog as WM_COMMAND with the command's id.
// Keys pressed in another window of the thread (the About box, a message box, the file
// chooser) are left to that window.
class DialogAccelerators {
  public:
    DialogAccelerators(HINSTANCE instance, int tableId);
    ~DialogAccelerators();
    DialogAccelerators(const DialogAccelerators&) = delete;
    DialogAccelerators& operator=(const DialogAccelerators&) = delete;

    // The dialog whose keys these are; null while it does not exist.
    void SetWindow(HWND window) { m_window = window; }

  private:
    static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam);
    bool Translate(MSG& message) const;

    HACCEL m_table = nullptr;
    HHOOK m_hook = nullptr;
    HWND m_window = nullptr;
};
