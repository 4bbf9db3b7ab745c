#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "frame/picture_surface.h"

// What the dialog does to its window and controls. Calls may come from the capture worker;
// each host applies them on its UI thread in the order they were made (calls from the UI
// thread included), so the last text on screen is the last one the dialog chose. The dialog
// makes the text, visibility and colour calls while it holds its device lock, which the UI
// thread may be waiting for: a call from the worker must queue its change and return, never
// wait for the UI thread.
class IDialogWindow : public IPictureSurface {
  public:
    virtual void SetControlText(int id, std::string_view utf8) = 0;
    virtual void ShowControl(int id, bool show) = 0;
    virtual void SetBannerColour(std::uint32_t colorref) = 0;  // 0x00BBGGRR
    // The picture control's rectangle in the dialog's client coordinates (pixels), and moving
    // it there (a repaint follows).
    virtual ControlRect PictureRect() = 0;
    virtual void MovePicture(const ControlRect& rect) = 0;
    virtual void SetSaveFileCheck(int state) = 0;  // BST_UNCHECKED 0, CHECKED 1, INDETERMINATE 2
    virtual int SaveFileCheck() = 0;
    // Modal, owned by the dialog, caption the application's name, OK only; UI thread.
    virtual void ShowMessageBox(std::string_view utf8, bool warningIcon) = 0;
    // The report-file chooser (".bin" first, then all files); nothing when cancelled. UI thread.
    virtual std::optional<std::filesystem::path> ChooseReportFile() = 0;
    virtual void ShowAboutBox() = 0;     // modal; UI thread
    virtual void DrawIconCentred() = 0;  // paint while minimised
    virtual void PassSysCommandToDefault(std::uint32_t command, std::intptr_t param) = 0;
};
