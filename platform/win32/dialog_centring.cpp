/*
 * Centres a dialog whose DIALOGEX template leaves its position at zero, reading the template
 * straight from the resource. The dialog goes to the middle of its visible owner, or else of the
 * monitor's work area, and is clamped into that work area.
 */
#include "platform/win32/dialog_centring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The position a DIALOGEX template (DLGTEMPLATEEX) gives, read from the resource.
bool TemplateGivesNoPosition(HINSTANCE instance, int templateId) {
    // Type 5 is the dialog resource type. The 22 bytes reach the end of the y field, and a classic
    // template counts as placed.
    HRSRC info = FindResourceW(instance, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));
    if (info == nullptr || SizeofResource(instance, info) < 22) return false;
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(instance, info)));
    if (data == nullptr) return false;
    std::uint16_t version = 0, signature = 0;
    std::int16_t x = 0, y = 0;
    std::memcpy(&version, data, 2);
    std::memcpy(&signature, data + 2, 2);
    if (version != 1 || signature != 0xFFFF) return false;
    // Version, signature, help id, extended style, style, item count, then x and y.
    std::memcpy(&x, data + 18, 2);
    std::memcpy(&y, data + 20, 2);
    return x == 0 && y == 0;
}

}  // namespace

POINT CentredPosition(SIZE window, const RECT& around, const RECT& workArea) {
    // A 400 by 300 window centred on 0,0 to 1920,1080 lands at 760, 390.
    LONG x = around.left + (around.right - around.left - window.cx) / 2;
    LONG y = around.top + (around.bottom - around.top - window.cy) / 2;
    // Kept on the screen, the top-left corner first when the window is larger than it.
    x = std::max(workArea.left, std::min(x, workArea.right - window.cx));
    y = std::max(workArea.top, std::min(y, workArea.bottom - window.cy));
    return {x, y};
}

void CentreDialogWithoutPosition(HWND dialog, HINSTANCE instance, int templateId) {
    if (!TemplateGivesNoPosition(instance, templateId)) return;
    HWND owner = GetWindow(dialog, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(
            MonitorFromWindow(owner != nullptr ? owner : dialog, MONITOR_DEFAULTTOPRIMARY),
            &monitor)) {
        return;
    }
    RECT around = monitor.rcWork;
    // A hidden or minimised owner gives no useful rectangle, so the work area is used instead.
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &around);
    RECT rect{};
    GetWindowRect(dialog, &rect);
    const POINT position =
        CentredPosition({rect.right - rect.left, rect.bottom - rect.top}, around, monitor.rcWork);
    SetWindowPos(dialog, nullptr, position.x, position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
