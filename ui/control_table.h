#pragma once

#include <cstdint>
#include <span>

// Resource and control identifiers.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDM_ABOUTBOX = 16;
inline constexpr int IDOK_ = 1;
inline constexpr int IDC_STATIC_ = -1;
inline constexpr int IDC_PICTURE = 1000;
inline constexpr int IDC_CAPTURE = 1001;
inline constexpr int IDC_OPEN = 1002;
inline constexpr int IDC_OPEN_CLOSE = 1003;
inline constexpr int IDC_SAVE_IMAGE = 1005;
inline constexpr int IDC_SAVE_FILE = 1006;
inline constexpr int IDC_STATUS = 1007;
inline constexpr int IDC_OPEN_DATA = 1008;
inline constexpr int IDC_BANNER = 1010;

// Window style bits, with the Windows values so the Windows resources can be checked against
// this table.
namespace style {
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;
inline constexpr std::uint32_t WS_CHILD = 0x40000000u;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr std::uint32_t WS_GROUP = 0x00020000u;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
inline constexpr std::uint32_t DS_MODALFRAME = 0x80u;
inline constexpr std::uint32_t DS_SETFONT = 0x40u;
inline constexpr std::uint32_t DS_FIXEDSYS = 0x08u;
inline constexpr std::uint32_t SS_LEFT = 0x0u;
inline constexpr std::uint32_t SS_CENTER = 0x1u;
inline constexpr std::uint32_t SS_ICON = 0x3u;
inline constexpr std::uint32_t SS_ETCHEDFRAME = 0x12u;
inline constexpr std::uint32_t SS_NOPREFIX = 0x80u;
inline constexpr std::uint32_t SS_REALSIZEIMAGE = 0x800u;
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0u;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1u;
inline constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3u;
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x8u;
inline constexpr std::uint32_t WS_EX_TRANSPARENT = 0x20u;
inline constexpr std::uint32_t WS_EX_APPWINDOW = 0x40000u;
}  // namespace style

enum class ControlKind { Frame, PushButton, DefPushButton, AutoCheckBox, Text, Icon };

// One control of a dialog template: position and size in dialog units.
struct ControlSpec {
    int id;
    const char* name;
    ControlKind kind;
    const char* text;  // UTF-8; null for none
    int x, y, cx, cy;
    bool visibleAtStart;  // as the window first shows it
    std::uint32_t style;  // including WS_CHILD and, when the template has it, WS_VISIBLE
    std::uint32_t exStyle;
};

struct DialogSpec {
    int id;
    const char* caption;
    int cx, cy;  // dialog units
    const char* fontName;
    int fontPoints;
    std::uint32_t style;
    std::uint32_t exStyle;
    std::span<const ControlSpec> controls;  // template order, which is the tab order
};

extern const DialogSpec kMainDialog;   // IDD_MAIN
extern const DialogSpec kAboutDialog;  // IDD_ABOUTBOX

// The control of a dialog with this id, or null.
const ControlSpec* FindControl(const DialogSpec& dialog, int id);

inline constexpr int kBannerFontPoints = 20;
inline constexpr const char* kBannerFontName = "Arial";
inline constexpr std::uint32_t kBannerOpenColour = 0x00FF0000u;  // COLORREF 0x00BBGGRR: blue
inline constexpr std::uint32_t kBannerClosedColour = 0;
