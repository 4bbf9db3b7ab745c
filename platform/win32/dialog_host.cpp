// The portable headers come first: their style and event constants share their names with
// Windows macros, which must not be defined yet when those headers are read.
#include "ui/control_table.h"
#include "ui/texts.h"
#include "ui/veltrin_dlg.h"

#include "platform/win32/dialog_host.h"

#include <windows.h>

#include <commdlg.h>
#include <dbt.h>

#include <iterator>
#include <utility>
#include <vector>

#include "platform/win32/biometric_reader_class.h"
#include "platform/win32/device_notification.h"
#include "platform/win32/dialog_accelerators.h"
#include "platform/win32/dialog_centring.h"
#include "platform/win32/dialog_host_messages.h"
#include "platform/win32/file_drop.h"
#include "platform/win32/text_convert.h"

namespace {

// Maps a colour message to the portable kind the dialog decides by. The message-box, list-box and
// scroll-bar messages fall to Other.
CtlColorKind KindOf(UINT message) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
            return CtlColorKind::Static;
        case WM_CTLCOLORBTN:
            return CtlColorKind::Button;
        case WM_CTLCOLOREDIT:
            return CtlColorKind::Edit;
        case WM_CTLCOLORDLG:
            return CtlColorKind::Dialog;
        default:
            return CtlColorKind::Other;
    }
}

// The WM_CTLCOLOR* messages form one contiguous range from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC,
// so one pair of comparisons catches all seven.
bool IsCtlColorMessage(UINT message) {
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// lParam carries the module instance that ShowAboutBox passes, because the template is looked up
// there for centring. OK and Cancel both close the box.
INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            CentreDialogWithoutPosition(window, reinterpret_cast<HINSTANCE>(lParam), IDD_ABOUTBOX);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(window, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

Win32DialogHost::Win32DialogHost(HINSTANCE instance, Win32InstanceMarker& marker,
                                 std::string applicationName)
    : m_instance(instance),
      m_marker(marker),
      m_applicationName(Utf8ToWide(applicationName)),
      m_icon(LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

Win32DialogHost::~Win32DialogHost() {
    if (m_bannerFont != nullptr) DeleteObject(m_bannerFont);
}

// The accelerators are a local of this frame, so they exist exactly as long as the modal loop.
// DialogBoxParamW returns only after the dialog has ended, and the host reaches the procedure as
// its init parameter.
void Win32DialogHost::RunModal(CVeltrinDlg& dialog) {
    m_dialog = &dialog;
    DialogAccelerators accelerators(m_instance, IDR_MAINFRAME);
    m_accelerators = &accelerators;
    DialogBoxParamW(m_instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, &DialogProc,
                    reinterpret_cast<LPARAM>(this));
    m_accelerators = nullptr;
    m_dialog = nullptr;
}

INT_PTR CALLBACK Win32DialogHost::DialogProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    // WM_INITDIALOG is the first message that carries the host, so the host is stored in the
    // DWLP_USER slot for every later message. Messages before it, such as WM_SETFONT, find the
    // slot empty and get default handling.
    if (message == WM_INITDIALOG) {
        auto* host = reinterpret_cast<Win32DialogHost*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        host->m_window = window;
        return host->OnInitDialog();
    }
    auto* host = reinterpret_cast<Win32DialogHost*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages after RunModal has cleared the dialog pointer also get FALSE.
    if (host == nullptr || host->m_dialog == nullptr) return FALSE;
    return host->Handle(message, wParam, lParam);
}

INT_PTR Win32DialogHost::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Colour answers are returned directly rather than through DWLP_MSGRESULT, because the dialog
    // manager takes the brush handle from the procedure's return value.
    if (IsCtlColorMessage(message)) {
        return OnCtlColor(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    }
    switch (message) {
        case WM_SYSCOMMAND:
            m_dialog->OnSysCommand(static_cast<std::uint32_t>(wParam), lParam);
            return TRUE;
        case WM_PAINT:
            OnPaint();
            return TRUE;
        case WM_QUERYDRAGICON:
            // Also returned directly, as the dialog manager reads this message's answer from the
            // return value.
            return reinterpret_cast<INT_PTR>(m_icon);
        case WM_DESTROY:
            // FALSE lets the default dialog handling of WM_DESTROY run after the host's cleanup.
            OnDestroy();
            return FALSE;
        case WM_DEVICECHANGE:
            // Any arrival or removal-complete counts, whichever device it names.
            m_dialog->OnDeviceChange(static_cast<std::uint32_t>(wParam));
            // A dialog procedure's TRUE only says the message was handled. The answer to the
            // sender goes through DWLP_MSGRESULT.
            SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return TRUE;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_COPYDATA:
            return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        case WM_IMPORT_REPORT_FILES:
            ImportPendingFiles();
            return TRUE;
        case WM_RUN_QUEUED_CALLS:
            m_calls.RunPending();
            return TRUE;
        case WM_DELIVER_DEVICE_EVENTS:
            DeliverPendingDeviceEvents();
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR Win32DialogHost::OnInitDialog() {
    // A dialog procedure never sees WM_CREATE (the template's window exists before the
    // procedure is attached), so the creation handler runs first thing here.
    m_calls.Attach(m_window, WM_RUN_QUEUED_CALLS);
    m_marker.SetMainWindow(m_window);
    // A creation result of -1 ends the dialog with -1, and FALSE keeps the dialog manager from
    // setting the focus.
    if (m_dialog->OnCreate() == -1) {
        EndDialog(m_window, -1);
        return FALSE;
    }
    CentreDialogWithoutPosition(m_window, m_instance, IDD_MAIN);
    AppendAboutItem();
    AcceptDroppedFiles(m_window);
    // From now on the keys are translated for this window, until OnDestroy clears it again.
    if (m_accelerators != nullptr) m_accelerators->SetWindow(m_window);
    // Registration failure is ignored: plugging then has no effect, the button still works.
    m_notification = RegisterBiometricReaderNotification(m_window);
    CreateBannerFont();
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    const bool focusFirstControl = m_dialog->OnInitDialog();
    {
        // Events queued before the window existed are posted for once here, and afterwards
        // DeliverDeviceEvent posts for each new one. Setting the window under the same lock lets
        // no event slip between the check and the post.
        std::lock_guard lock(m_eventsMutex);
        m_eventWindow = m_window;
        if (!m_pendingEvents.empty()) PostMessageW(m_window, WM_DELIVER_DEVICE_EVENTS, 0, 0);
    }
    // Files handed in before the window existed are imported through a posted message, after the
    // dialog is up.
    if (!m_pendingImports.empty()) PostMessageW(m_window, WM_IMPORT_REPORT_FILES, 0, 0);
    // TRUE asks the dialog manager to focus the first control; FALSE leaves the focus where
    // OnInitDialog put it.
    return focusFirstControl ? TRUE : FALSE;
}

void Win32DialogHost::OnDestroy() {
    // The dialog stops its worker before it releases the frame store; calls it queued on the
    // way out have no window left to reach.
    {
        // With the window cleared under the lock, DeliverDeviceEvent only queues from now on. The
        // queue is emptied, so nothing reaches a closing dialog.
        std::lock_guard lock(m_eventsMutex);
        m_eventWindow = nullptr;
        m_pendingEvents.clear();
    }
    m_pendingImports.clear();
    if (m_accelerators != nullptr) m_accelerators->SetWindow(nullptr);
    m_dialog->OnDestroy();
    m_calls.Detach();
    if (m_notification != nullptr) UnregisterDeviceNotification(m_notification);
    m_notification = nullptr;
    m_marker.SetMainWindow(nullptr);
}

void Win32DialogHost::AppendAboutItem() {
    HMENU menu = GetSystemMenu(m_window, FALSE);
    if (menu == nullptr) return;
    wchar_t text[64] = {};
    // The text is capped at 63 characters. A missing string adds neither the separator nor the
    // item.
    if (LoadStringW(m_instance, IDS_ABOUTBOX, text, static_cast<int>(std::size(text))) <= 0) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text);
}

void Win32DialogHost::CreateBannerFont() {
    // 20 points through the screen's vertical resolution, every other attribute default.
    HDC screen = GetDC(nullptr);
    const int pixelsPerInch = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    LOGFONTW font{};
    // A negative height asks for a character height. MulDiv(ppi, points × 10, 720) is ppi × points
    // / 72, rounded: at 96 pixels per inch and 20 points that is 26.67, so the height is -27.
    font.lfHeight = -MulDiv(pixelsPerInch, kBannerFontPoints * 10, 720);
    const std::wstring face = Utf8ToWide(kBannerFontName);
    // At most LF_FACESIZE - 1 characters are copied into the zeroed array, so the name always ends
    // in a NUL.
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    m_bannerFont = CreateFontIndirectW(&font);
    // The colour request selects the font as well, but some static controls (Wine's) select
    // their own font after asking for colours; giving the banner the font as its own makes it
    // 20 points everywhere.
    if (m_bannerFont != nullptr) {
        SendDlgItemMessageW(m_window, IDC_BANNER, WM_SETFONT,
                            reinterpret_cast<WPARAM>(m_bannerFont), FALSE);
    }
}

void Win32DialogHost::OnCommand(int id, int code, HWND control) {
    // A key of the accelerator table names the hidden button whose handler it runs.
    if (control == nullptr && code == kAcceleratorCommand) {
        if (id == IDC_OPEN_DATA || id == IDC_SAVE_IMAGE) m_dialog->OnClicked(id);
        return;
    }
    // Notifications other than clicks are ignored.
    if (code != BN_CLICKED) return;
    // Esc and the close box end the dialog; the message map has no entry of its own for them.
    if (id == IDCANCEL) {
        EndDialog(m_window, IDCANCEL);
        return;
    }
    m_dialog->OnClicked(id);
}

void Win32DialogHost::OnPaint() {
    PAINTSTRUCT paint{};
    if (IsIconic(m_window)) {
        // m_paintDc is set only for this span, so DrawIconCentred draws only while the minimised
        // window is being painted.
        m_paintDc = BeginPaint(m_window, &paint);
        m_dialog->OnPaint(true);
        EndPaint(m_window, &paint);
        m_paintDc = nullptr;
        return;
    }
    // The dialog's own painting (its background) first, then the frame over the picture.
    BeginPaint(m_window, &paint);
    EndPaint(m_window, &paint);
    m_dialog->OnPaint(false);
}

INT_PTR Win32DialogHost::OnCtlColor(UINT message, HDC dc, HWND control) {
    const CtlColorAnswer answer = m_dialog->OnCtlColor(GetDlgCtrlID(control), KindOf(message));
    // The returned brush paints the control's background. The null brush with a transparent mode
    // leaves the dialog's own background showing under the banner text.
    if (!answer.useBannerStyle) return FALSE;  // the default brush and colours
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, answer.textColour);
    if (m_bannerFont != nullptr) SelectObject(dc, m_bannerFont);
    return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
}

void Win32DialogHost::InvalidateBanner() {
    // The banner draws with no brush, so the dialog repaints the area under it first; otherwise
    // a new text would be drawn over the old one.
    HWND banner = GetDlgItem(m_window, IDC_BANNER);
    if (banner == nullptr || !IsWindowVisible(banner)) return;
    RECT rect{};
    GetWindowRect(banner, &rect);
    // The RECT is passed as its two corner points, turning screen coordinates into the dialog's
    // client coordinates.
    MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&rect), 2);
    RedrawWindow(m_window, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32DialogHost::SetControlText(int id, std::string_view utf8) {
    // The text is converted on the calling thread and captured by value, so the closure does not
    // depend on the caller's string view once Run returns.
    m_calls.Run([this, id, text = Utf8ToWide(utf8)] {
        SetDlgItemTextW(m_window, id, text.c_str());
        if (id == IDC_BANNER) InvalidateBanner();
    });
}

void Win32DialogHost::ShowControl(int id, bool show) {
    m_calls.Run([this, id, show] {
        if (HWND control = GetDlgItem(m_window, id))
            ShowWindow(control, show ? SW_SHOWNORMAL : SW_HIDE);
    });
}

void Win32DialogHost::SetBannerColour(std::uint32_t) {
    // The colour is the dialog's; the banner picks it up when it next asks for its colours.
    m_calls.Run([this] { InvalidateBanner(); });
}

ControlRect Win32DialogHost::PictureRect() {
    // Pending calls run first, so a MovePicture queued earlier is applied before the rectangle is
    // read. A missing control gives an empty rectangle.
    m_calls.RunPending();
    RECT rect{};
    HWND picture = GetDlgItem(m_window, IDC_PICTURE);
    if (picture == nullptr) return {};
    GetWindowRect(picture, &rect);
    MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

void Win32DialogHost::MovePicture(const ControlRect& rect) {
    m_calls.Run([this, rect] {
        if (HWND picture = GetDlgItem(m_window, IDC_PICTURE)) {
            MoveWindow(picture, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
        }
    });
}

void Win32DialogHost::SetSaveFileCheck(int state) {
    m_calls.Run(
        [this, state] { CheckDlgButton(m_window, IDC_SAVE_FILE, static_cast<UINT>(state)); });
}

int Win32DialogHost::SaveFileCheck() {
    // Pending calls run first, so a check state set just before this call is the one read.
    m_calls.RunPending();
    return static_cast<int>(IsDlgButtonChecked(m_window, IDC_SAVE_FILE));
}

void Win32DialogHost::ShowMessageBox(std::string_view utf8, bool warningIcon) {
    // Queued control changes are applied before the modal message box starts its own loop.
    m_calls.RunPending();
    const std::wstring text = Utf8ToWide(utf8);
    MessageBoxW(m_window, text.c_str(), m_applicationName.c_str(),
                MB_OK | (warningIcon ? MB_ICONEXCLAMATION : 0u));
}

std::optional<std::filesystem::path> Win32DialogHost::ChooseReportFile() {
    m_calls.RunPending();
    // The filter is pairs of display text and pattern, each ending in a NUL. The last explicit NUL
    // and the string's own terminator give the double NUL that ends the list.
    const std::wstring filter = Utf8ToWide(texts::kReportFilter) + L'\0' + L"*.bin" + L'\0' +
                                Utf8ToWide(texts::kAllFilesFilter) + L'\0' + L"*.*" + L'\0';
    // The buffer starts zeroed, so the chooser opens with no file name.
    std::vector<wchar_t> file(32768, L'\0');
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof(chooser);
    chooser.hwndOwner = m_window;
    chooser.lpstrFilter = filter.c_str();
    chooser.nFilterIndex = 1;
    chooser.lpstrFile = file.data();
    chooser.nMaxFile = static_cast<DWORD>(file.size());
    chooser.lpstrDefExt = L"bin";
    chooser.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    // Cancelling and any failure of the chooser both give no path.
    if (!GetOpenFileNameW(&chooser)) return std::nullopt;
    return std::filesystem::path(file.data());
}

void Win32DialogHost::ShowAboutBox() {
    m_calls.RunPending();
    DialogBoxParamW(m_instance, MAKEINTRESOURCEW(IDD_ABOUTBOX), m_window, &AboutProc,
                    reinterpret_cast<LPARAM>(m_instance));
}

void Win32DialogHost::DrawIconCentred() {
    if (m_paintDc == nullptr) return;
    SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(m_paintDc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(m_window, &client);
    // The +1 rounds the offset up when the free space is odd: a 37-pixel client and a 32-pixel
    // icon give (37 - 32 + 1) / 2 = 3.
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(m_paintDc, x, y, m_icon);
}

void Win32DialogHost::PassSysCommandToDefault(std::uint32_t command, std::intptr_t param) {
    DefWindowProcW(m_window, WM_SYSCOMMAND, command, param);
}

void Win32DialogHost::PaintPicture(const BitmapInfoHeader& header,
                                   std::span<const std::uint8_t> bits) {
    // On the UI thread, pending calls run first so earlier control changes land before the
    // picture, and the caller's bits are drawn before this returns.
    if (m_calls.OnWindowThread()) {
        m_calls.RunPending();
        DrawBitmap(header, bits.data());
        return;
    }
    // The bits are the caller's only for this call; the drawing happens later on the UI thread.
    m_calls.Run([this, header, copy = std::vector<std::uint8_t>(bits.begin(), bits.end())] {
        DrawBitmap(header, copy.data());
    });
}

void Win32DialogHost::DrawBitmap(const BitmapInfoHeader& header, const std::uint8_t* bits) {
    HWND picture = GetDlgItem(m_window, IDC_PICTURE);
    if (picture == nullptr) return;
    // Only the header's geometry and format are copied. Every other field stays zero, and no
    // colour table is given.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = header.biWidth;
    info.bmiHeader.biHeight = header.biHeight;
    info.bmiHeader.biPlanes = header.biPlanes;
    info.bmiHeader.biBitCount = header.biBitCount;
    info.bmiHeader.biCompression = header.biCompression;
    HDC dc = GetDC(picture);
    if (dc == nullptr) return;
    // COLORONCOLOR drops rows and columns when shrinking instead of blending them.
    SetStretchBltMode(dc, COLORONCOLOR);
    RECT rect{};
    GetWindowRect(picture, &rect);
    // The whole source bitmap is stretched over the control, from 0,0 to the control's window
    // width and height.
    StretchDIBits(dc, 0, 0, rect.right - rect.left, rect.bottom - rect.top, 0, 0, header.biWidth,
                  header.biHeight, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(picture, dc);
}

void Win32DialogHost::DeliverDeviceEvent(std::uint32_t eventType, const std::wstring& devicePath) {
    std::lock_guard lock(m_eventsMutex);
    // Each event posts its own message, but the first one handled drains the whole queue, so later
    // messages find it empty. Before the window exists, events only queue.
    m_pendingEvents.push_back({eventType, devicePath});
    if (m_eventWindow != nullptr) PostMessageW(m_eventWindow, WM_DELIVER_DEVICE_EVENTS, 0, 0);
}

void Win32DialogHost::DeliverPendingDeviceEvents() {
    for (;;) {
        PendingDeviceEvent event;
        {
            // The lock covers only taking the front entry. It is released before the send, so a
            // handler that queues another event does not block on it.
            std::lock_guard lock(m_eventsMutex);
            if (m_pendingEvents.empty()) return;
            event = std::move(m_pendingEvents.front());
            m_pendingEvents.pop_front();
        }
        // The record lives until SendMessageW returns, which is as long as the receiver reads it.
        DeviceInterfaceBroadcast record(kBiometricReaderClass, event.devicePath);
        // Sent, not posted: the platform refuses to post device events that carry a record.
        SendMessageW(m_window, WM_DEVICECHANGE, event.type,
                     reinterpret_cast<LPARAM>(record.Header()));
    }
}
