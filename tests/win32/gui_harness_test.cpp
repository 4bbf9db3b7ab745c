// Drives Veltrin.exe /simulate from outside, as an operator and the platform would: finds the
// dialog by its marker property, reads its controls, clicks, sends device events and keys,
// looks at the screen, and starts a second copy. The tests run in order on one running copy.
#include "ui/control_table.h"
#include "ui/texts.h"

#include <windows.h>

#include <dbt.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/biometric_reader_class.h"
#include "platform/win32/device_notification.h"
#include "platform/win32/text_convert.h"
#include "platform/win32/win32_instance_marker.h"
#include "tests/win32/program_paths.h"
#include "tests/win32/screen_reading.h"
#include "tests/win32/station_process.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT kDeviceArrival = 0x8000;
constexpr UINT kDeviceRemoveComplete = 0x8004;

INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// A topmost window of the harness's own, made the foreground window, so that a raise of the
// station is seen.
HWND WindowInFront() {
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"harness", WS_POPUP | WS_VISIBLE, 600,
                                  500, 100, 60, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    return window;
}

// A hidden copy of Veltrin.exe's main dialog template, made in this process: dialog units are
// mapped to pixels through it, since another process's dialog cannot be asked.
HWND CreateLayoutDialog() {
    HMODULE module = LoadLibraryExW(ProgramBesideTests(L"Veltrin.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return nullptr;
    HWND dialog = nullptr;
    if (HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(IDD_MAIN), MAKEINTRESOURCEW(5))) {
        const auto* data =
            static_cast<const std::uint8_t*>(LockResource(LoadResource(module, info)));
        std::vector<std::uint8_t> copy(data, data + SizeofResource(module, info));
        // DLGTEMPLATEEX: the style follows version, signature, help id and extended style.
        std::uint32_t style = 0;
        std::memcpy(&style, copy.data() + 12, 4);
        style &= ~static_cast<std::uint32_t>(WS_VISIBLE);
        std::memcpy(copy.data() + 12, &style, 4);
        dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()),
                                            nullptr, &QuietDialogProc, 0);
    }
    FreeLibrary(module);
    return dialog;
}

class StationGui : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_station = new Station(L"/simulate");
        if (!s_station->Started()) return;
        WaitFor(
            [] {
                s_dialog = FindMarkedWindow(L"Veltrin");
                DWORD owner = 0;
                if (s_dialog != nullptr) GetWindowThreadProcessId(s_dialog, &owner);
                return s_dialog != nullptr && owner == s_station->ProcessId();
            },
            20s);
    }
    static void TearDownTestSuite() {
        delete s_station;
        s_station = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(s_station, nullptr);
        ASSERT_TRUE(s_station->Started()) << "Veltrin.exe did not start";
        ASSERT_NE(s_dialog, nullptr)
            << "no window carries the Veltrin marker; the station "
            << (s_station->WaitForExit(0ms)
                    ? "ended with " + std::to_string(*s_station->WaitForExit(0ms))
                    : std::string("still runs"))
            << ", its output: " << s_station->Output();
        if (s_ended) GTEST_SKIP() << "the station has ended";
    }

    static HWND Control(int id) { return GetDlgItem(s_dialog, id); }
    static std::wstring Text(int id) { return TextOf(Control(id)); }
    static bool Visible(int id) { return IsWindowVisible(Control(id)) != FALSE; }

    static bool IsOpen() {
        return Text(IDC_OPEN_CLOSE) == Utf8ToWide(texts::kCloseDevice) && Visible(IDC_BANNER) &&
               Text(IDC_BANNER) == Utf8ToWide(texts::kBannerOpen);
    }
    static bool IsClosed() {
        return Text(IDC_OPEN_CLOSE) == Utf8ToWide(texts::kOpenDevice) && !Visible(IDC_BANNER) &&
               Text(IDC_STATUS) == Utf8ToWide(texts::kInsertDevice);
    }
    // The closed state, reached and then kept: no late text from the worker overwrites it.
    static bool ClosesAndStaysClosed() {
        return WaitFor(IsClosed, 5s) && !WaitFor([] { return !IsClosed(); }, 1s);
    }

    static bool SendDeviceEvent(UINT event) {
        DeviceInterfaceBroadcast record(
            kBiometricReaderClass,
            L"\\\\?\\usb#vid_6310&pid_6316#harness#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}");
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(s_dialog, WM_DEVICECHANGE, event,
                                   reinterpret_cast<LPARAM>(record.Header()), SMTO_ABORTIFHUNG,
                                   5000, &result) != 0 &&
               result == TRUE;
    }
    static void Click(int id) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(Control(id), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    }
    static void PressKey(WPARAM key) {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(GetWindowThreadProcessId(s_dialog, nullptr), &info);
        HWND target = info.hwndFocus != nullptr ? info.hwndFocus : s_dialog;
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    }

    static inline Station* s_station = nullptr;
    static inline HWND s_dialog = nullptr;
    static inline bool s_ended = false;
};

TEST_F(StationGui, MainDialogIsTheTemplatesWindow) {
    EXPECT_EQ(ClassOf(s_dialog), L"#32770");
    EXPECT_EQ(TextOf(s_dialog), Utf8ToWide(kMainDialog.caption));
    const LONG_PTR style = GetWindowLongPtrW(s_dialog, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(s_dialog, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
    EXPECT_TRUE(IsWindowVisible(s_dialog));
}

// Both templates give no position: the main window is centred on the screen, the About box on
// the main window.
bool CentredOn(const RECT& window, const RECT& around) {
    const LONG dx = (window.left + window.right) - (around.left + around.right);
    const LONG dy = (window.top + window.bottom) - (around.top + around.bottom);
    return std::abs(dx) <= 1 && std::abs(dy) <= 1;
}

TEST_F(StationGui, MainWindowIsCentredOnTheScreen) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(s_dialog, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT window = ScreenRectOf(s_dialog);
    EXPECT_TRUE(CentredOn(window, monitor.rcWork))
        << window.left << "," << window.top << " " << window.right << "," << window.bottom;
}

TEST_F(StationGui, ControlsStandWhereTheTemplatePutsThem) {
    HWND layout = CreateLayoutDialog();
    ASSERT_NE(layout, nullptr);
    for (const ControlSpec& entry : kMainDialog.controls) {
        SCOPED_TRACE(entry.name);
        HWND control = Control(entry.id);
        ASSERT_NE(control, nullptr);
        const bool button =
            entry.kind == ControlKind::PushButton || entry.kind == ControlKind::AutoCheckBox;
        EXPECT_EQ(ClassOf(control), button ? L"Button" : L"Static");
        // The dialog manager maps position and size each on its own.
        RECT want{entry.x, entry.y, entry.cx, entry.cy};
        ASSERT_TRUE(MapDialogRect(layout, &want));
        want.right += want.left;
        want.bottom += want.top;
        RECT got = ScreenRectOf(control);
        MapWindowPoints(nullptr, s_dialog, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.bottom, want.bottom);
        // The picture's width and left edge follow the frame's aspect ratio once frames come.
        if (entry.id != IDC_PICTURE) {
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.right, want.right);
        }
        // The banner's visibility is the device state's; the rest never changes.
        if (entry.id != IDC_BANNER) {
            EXPECT_EQ(IsWindowVisible(control) != FALSE, entry.visibleAtStart);
        }
    }
    const int fixedTexts[] = {IDC_OPEN, IDC_SAVE_IMAGE, IDC_SAVE_FILE, IDC_OPEN_DATA};
    for (int id : fixedTexts) {
        EXPECT_EQ(Text(id), Utf8ToWide(FindControl(kMainDialog, id)->text)) << id;
    }
    EXPECT_EQ(IsDlgButtonChecked(s_dialog, IDC_SAVE_FILE), static_cast<UINT>(BST_UNCHECKED));
    DestroyWindow(layout);
}

TEST_F(StationGui, SimulatedModuleIsPluggedInAndFramesAreDrawn) {
    ASSERT_TRUE(WaitFor(IsOpen, 15s)) << "status: " << WideToUtf8(Text(IDC_STATUS));
    EXPECT_EQ(Text(IDC_CAPTURE), Utf8ToWide(texts::kStop));
    ASSERT_TRUE(
        WaitFor([] { return Text(IDC_STATUS) == Utf8ToWide(texts::kCaptureSucceeded); }, 10s));

    // A live fingerprint: dark ridges and light valleys, different from one moment to the next.
    const RECT picture = ScreenRectOf(Control(IDC_PICTURE));
    auto isFingerprint = [](const std::vector<std::uint32_t>& pixels) {
        std::size_t dark = 0, light = 0;
        for (std::uint32_t p : pixels) {
            if ((p & 0xFF) < 64) ++dark;
            if ((p & 0xFF) > 192) ++light;
        }
        return dark > pixels.size() / 10 && light > pixels.size() / 10;
    };
    std::vector<std::uint32_t> first;
    ASSERT_TRUE(WaitFor([&] { return isFingerprint(first = ScreenPixels(picture)); }, 5s));
    std::vector<std::uint32_t> later;
    EXPECT_TRUE(WaitFor(
        [&] { return (later = ScreenPixels(picture)) != first && isFingerprint(later); }, 5s));
    // The 96 x 96 frame of the 6316 has made the picture square.
    const RECT fitted = ScreenRectOf(Control(IDC_PICTURE));
    EXPECT_EQ(fitted.right - fitted.left, fitted.bottom - fitted.top);

    // The banner's text is pure blue and drawn large (20 points, not the 8-point dialog font).
    const std::vector<std::uint32_t> banner = ScreenPixels(ScreenRectOf(Control(IDC_BANNER)));
    const int width =
        ScreenRectOf(Control(IDC_BANNER)).right - ScreenRectOf(Control(IDC_BANNER)).left;
    int top = -1, bottom = -1;
    for (std::size_t i = 0; i < banner.size(); ++i) {
        if (banner[i] == 0x0000FFu) {
            const int row = static_cast<int>(i) / width;
            if (top < 0) top = row;
            bottom = row;
        }
    }
    ASSERT_GE(top, 0) << "no pure blue in the banner";
    EXPECT_GE(bottom - top, 14) << "banner text only " << bottom - top + 1 << " pixels high";
}

TEST_F(StationGui, RemovalClosesAndArrivalOpens) {
    ASSERT_TRUE(WaitFor(IsOpen, 10s));
    ASSERT_TRUE(SendDeviceEvent(kDeviceRemoveComplete));
    EXPECT_TRUE(ClosesAndStaysClosed()) << "status: " << WideToUtf8(Text(IDC_STATUS));
    // A second removal while closed changes nothing.
    ASSERT_TRUE(SendDeviceEvent(kDeviceRemoveComplete));
    EXPECT_TRUE(IsClosed());
    ASSERT_TRUE(SendDeviceEvent(kDeviceArrival));
    EXPECT_TRUE(WaitFor(IsOpen, 5s));
    // After a close, the next open relabels the hidden capture button.
    EXPECT_EQ(Text(IDC_CAPTURE), Utf8ToWide(texts::kCapture));
    EXPECT_TRUE(
        WaitFor([] { return Text(IDC_STATUS) == Utf8ToWide(texts::kCaptureSucceeded); }, 5s));
}

TEST_F(StationGui, ButtonClosesAndOpens) {
    ASSERT_TRUE(WaitFor(IsOpen, 10s));
    Click(IDC_OPEN_CLOSE);
    EXPECT_TRUE(ClosesAndStaysClosed());
    Click(IDC_OPEN_CLOSE);
    EXPECT_TRUE(WaitFor(IsOpen, 5s));
}

TEST_F(StationGui, EnterDoesNothing) {
    ASSERT_TRUE(WaitFor(IsOpen, 10s));
    PressKey(VK_RETURN);
    EXPECT_FALSE(WaitFor([] { return !IsOpen() || !IsWindow(s_dialog); }, 1500ms));
}

TEST_F(StationGui, SystemCommandOpensTheAboutBox) {
    // The About item itself cannot be read from here (another process's system menu is out of
    // reach under Wine); its command is what the item sends.
    PostMessageW(s_dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            // Shown once its initialisation is over: its controls are there and it is placed.
            about = FindWindowW(L"#32770", Utf8ToWide(kAboutDialog.caption).c_str());
            return about != nullptr && IsWindowVisible(about);
        },
        5s));
    bool versionFound = false;
    for (HWND child = GetWindow(about, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (TextOf(child) == Utf8ToWide(texts::kAboutVersion)) versionFound = true;
    }
    EXPECT_TRUE(versionFound);
    EXPECT_EQ(GetWindow(about, GW_OWNER), s_dialog);
    EXPECT_TRUE(CentredOn(ScreenRectOf(about), ScreenRectOf(s_dialog)));

    // A second start while the About box is open brings the About box to the front. It is
    // the station's active window first, as when the operator opened it; then something else
    // is put in front.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == about; }, 5s));
    HWND other = WindowInFront();
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }, 2s));
    Station second(L"/simulate");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitForExit(15s), std::optional<DWORD>(0));
    // The station comes to the front. Which of its two windows ends in front is Wine's
    // asynchronous activation's choice (the About box in most runs, the dialog in some), so
    // either counts here.
    EXPECT_TRUE(WaitFor(
        [&] {
            HWND front = GetForegroundWindow();
            return front == about || front == s_dialog;
        },
        3s));
    EXPECT_TRUE(IsWindow(about));
    DestroyWindow(other);

    PostMessageW(about, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }, 5s));
}

TEST_F(StationGui, SecondCopyEndsAndTheFirstComesToTheFront) {
    // Something else in front first, so the raise is seen.
    HWND other = WindowInFront();
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }, 2s));

    Station second(L"/simulate");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitForExit(15s), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitFor([] { return GetForegroundWindow() == s_dialog; }, 3s));
    EXPECT_EQ(FindMarkedWindow(L"Veltrin"), s_dialog);
    DestroyWindow(other);
}

TEST_F(StationGui, ArgumentItCannotUseIsOneLineAndTheRunningCopyStillComesToTheFront) {
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"/simulate:9999", "unknown simulated model \"9999\": use 6316, 6317 or 6318\n"},
        {L"/bogus", "unknown argument \"/bogus\": see Veltrin.exe /? for the options\n"},
    };
    for (const auto& [argument, line] : cases) {
        SCOPED_TRACE(WideToUtf8(argument));
        HWND other = WindowInFront();
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }, 2s));
        Station second(argument);
        ASSERT_TRUE(second.Started());
        EXPECT_EQ(second.WaitForExit(15s), std::optional<DWORD>(0));
        EXPECT_EQ(second.Output(), line);
        EXPECT_TRUE(WaitFor([] { return GetForegroundWindow() == s_dialog; }, 3s));
        DestroyWindow(other);
    }
}

TEST_F(StationGui, EscEndsTheProgram) {
    PressKey(VK_ESCAPE);
    EXPECT_EQ(s_station->WaitForExit(10s), std::optional<DWORD>(0));
    s_ended = true;
    EXPECT_EQ(FindMarkedWindow(L"Veltrin"), nullptr);
}

}  // namespace

// Without /simulate the station uses the real services: under Wine there is no biometric
// reader and no winbio.dll, so an open fails and says why on standard output.
TEST(StationWithoutSensor, OpenFailsAndTheLookupDiagnosticIsPrinted) {
    Station station(L"");
    ASSERT_TRUE(station.Started());
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            dialog = FindMarkedWindow(L"Veltrin");
            DWORD owner = 0;
            if (dialog != nullptr) GetWindowThreadProcessId(dialog, &owner);
            return dialog != nullptr && owner == station.ProcessId();
        },
        20s));
    HWND button = GetDlgItem(dialog, IDC_OPEN_CLOSE);
    HWND status = GetDlgItem(dialog, IDC_STATUS);
    ASSERT_TRUE(WaitFor([&] { return TextOf(status) == Utf8ToWide(texts::kInsertDevice); }, 5s));

    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    EXPECT_TRUE(WaitFor([&] { return TextOf(status) == Utf8ToWide(texts::kOpenFailed); }, 5s));
    EXPECT_EQ(TextOf(button), Utf8ToWide(texts::kOpenDevice));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_BANNER)));
    EXPECT_TRUE(
        WaitFor([&] { return station.Output() == "SetupDiEnumDeviceInterfaces failed.\n"; }, 3s))
        << station.Output();

    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(station.WaitForExit(10s), std::optional<DWORD>(0));
}
