/*
 * Describes the main dialog and the about box as constant tables: every control's id, kind, text,
 * position and size in dialog units, style bits and whether it shows at first. The bits come from
 * the style namespace, whose values match the platform's, so the platform resources can be checked
 * against these tables. FindControl looks a control up by id in a dialog's table.
 */
#include "ui/control_table.h"

#include <array>

#include "ui/texts.h"

namespace {
using namespace style;

// Child controls that show as soon as the template is created.
constexpr std::uint32_t kChildVisible = WS_CHILD | WS_VISIBLE;
// The about box uses this frame as is. The main dialog adds WS_VISIBLE so it shows on creation.
constexpr std::uint32_t kDialogFrame =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;

// Array order is the tab order. visibleAtStart and WS_VISIBLE agree on each entry except
// IDC_OPEN_DATA.
constexpr std::array kMainControls{
    ControlSpec{IDC_PICTURE, "IDC_PICTURE", ControlKind::Frame, nullptr, 7, 16, 191, 148, true,
                kChildVisible | SS_ETCHEDFRAME | SS_REALSIZEIMAGE, WS_EX_TRANSPARENT},
    ControlSpec{IDC_CAPTURE, "IDC_CAPTURE", ControlKind::PushButton, texts::kCapture, 24, 97, 50,
                25, false, WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0},
    ControlSpec{IDC_OPEN, "IDC_OPEN", ControlKind::PushButton, texts::kOpenDevice, 85, 100, 50, 24,
                false, WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0},
    ControlSpec{IDC_OPEN_CLOSE, "IDC_OPEN_CLOSE", ControlKind::PushButton, texts::kOpenDevice, 134,
                197, 64, 17, true, kChildVisible | BS_PUSHBUTTON | WS_TABSTOP, 0},
    ControlSpec{IDC_SAVE_IMAGE, "IDC_SAVE_IMAGE", ControlKind::PushButton, texts::kSaveImage, 124,
                81, 50, 14, false, WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0},
    ControlSpec{IDC_SAVE_FILE, "IDC_SAVE_FILE", ControlKind::AutoCheckBox, texts::kSaveFile, 76, 76,
                51, 10, false, WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 0},
    ControlSpec{IDC_STATUS, "IDC_STATUS", ControlKind::Text, "", 7, 215, 113, 11, true,
                kChildVisible | SS_LEFT | WS_GROUP, 0},
    // Visible in the template; the dialog hides it while it initialises.
    ControlSpec{IDC_OPEN_DATA, "IDC_OPEN_DATA", ControlKind::PushButton, texts::kOpenData, 137, 214,
                48, 12, false, kChildVisible | BS_PUSHBUTTON | WS_TABSTOP, 0},
    ControlSpec{IDC_BANNER, "IDC_BANNER", ControlKind::Text, texts::kBannerTemplate, 7, 171, 191,
                27, false, WS_CHILD | SS_CENTER | WS_GROUP, 0},
};

// Three entries share IDC_STATIC_, so a lookup by that id finds only the icon; their names tell
// them apart.
constexpr std::array kAboutControls{
    ControlSpec{IDC_STATIC_, "IDR_MAINFRAME", ControlKind::Icon, nullptr, 14, 14, 20, 20, true,
                kChildVisible | SS_ICON, 0},
    ControlSpec{IDC_STATIC_, "IDC_VERSION", ControlKind::Text, texts::kAboutVersion, 42, 14, 114, 8,
                true, kChildVisible | SS_NOPREFIX | WS_GROUP, 0},
    ControlSpec{IDC_STATIC_, "IDC_NOTICE", ControlKind::Text, texts::kAboutNotice, 42, 26, 114, 8,
                true, kChildVisible | SS_LEFT | WS_GROUP, 0},
    ControlSpec{IDOK_, "IDOK", ControlKind::DefPushButton, texts::kAboutOk, 113, 41, 50, 14, true,
                kChildVisible | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 0},
};
}  // namespace

const DialogSpec kMainDialog{IDD_MAIN,
                             texts::kMainCaption,
                             205,
                             228,
                             "MS Shell Dlg",
                             8,
                             kDialogFrame | WS_VISIBLE,
                             WS_EX_APPWINDOW | WS_EX_TOPMOST,
                             kMainControls};

const DialogSpec kAboutDialog{
    IDD_ABOUTBOX,  texts::kAboutCaption, 170, 62, "MS Shell Dlg", 8, kDialogFrame, 0,
    kAboutControls};

// A linear scan that returns the first control whose id matches, or null when none does.
const ControlSpec* FindControl(const DialogSpec& dialog, int id) {
    for (const ControlSpec& control : dialog.controls) {
        if (control.id == id) return &control;
    }
    return nullptr;
}
