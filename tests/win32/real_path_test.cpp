// The station over its real services under Wine, unmodified and without /simulate: the
// stand-in winbio.dll in the prefix's system folder, sensor modules plugged into Wine's SetupAPI
// by the reader bus, and the notifications the platform would send. Each test starts its own
// copy of Veltrin.exe with its own control folder, and unplugs what it plugged.
#include "ui/control_table.h"
#include "ui/texts.h"

#include <windows.h>

#include <dbt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/text_convert.h"
#include "tests/win32/program_paths.h"
#include "tests/win32/reader_bus.h"
#include "tests/win32/screen_reading.h"
#include "tests/win32/station_process.h"
#include "tests/win32/winbio_standin_control.h"

namespace {

using namespace std::chrono_literals;

// The folder GetSystemDirectoryW writes into a zeroed MAX_PATH buffer; InstalledStandIn appends
// winbio.dll to it, and the environment and RealPathFramework install, delete and restore at that
// path.
std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

std::wstring InstalledStandIn() {
    return SystemFolder() + L"\\winbio.dll";
}

// Installs the stand-in framework for the whole run, and checks that the run leaves the
// prefix's registry without a reader. Modules left by a run that was killed are unplugged
// first: each would make the next plug of the same module fail.
class StandInFramework : public ::testing::Environment {
  public:
    // Only interfaces whose path contains vid_6310 are unplugged, and their errors are ignored;
    // the copy passes FALSE for fail-if-exists, so a winbio.dll already in the system folder is
    // overwritten.
    void SetUp() override {
        for (const std::wstring& path : RegisteredReaderInterfaces()) {
            std::string error;
            if (path.find(L"vid_6310") != std::wstring::npos) UnplugInterface(path, error);
        }
        ASSERT_TRUE(
            CopyFileW(ProgramBesideTests(L"winbio.dll").c_str(), InstalledStandIn().c_str(), FALSE))
            << "cannot install the stand-in: error " << GetLastError();
    }
    // Runs once after all tests; the empty-registry checks catch a module that some test left
    // plugged, which per-test teardown also checks for reader interfaces.
    void TearDown() override {
        EXPECT_TRUE(DeleteFileW(InstalledStandIn().c_str()));
        EXPECT_TRUE(RegisteredReaderInterfaces().empty());
        EXPECT_TRUE(RegisteredBiometricDevices().empty());
    }
};

// Registered at namespace scope so it exists before RUN_ALL_TESTS; gtest owns the environment and
// deletes it.
const auto* const g_framework = ::testing::AddGlobalTestEnvironment(new StandInFramework);

std::wstring W(const char* utf8) {
    return Utf8ToWide(utf8);
}

class RealPath : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        // A parameterised name such as Models/RealPathModel-Arrival.../Model6316 becomes
        // Models-RealPathModel-Arrival...-Model6316, one directory level.
        std::replace(name.begin(), name.end(), '/', '-');
        m_folder = std::filesystem::temp_directory_path() /
                   ("veltrin-real-" + std::to_string(GetCurrentProcessId()) + "-" + name);
        // create_directories returns false when the folder already exists, so a leftover from a
        // run with the same process id and test name is cleared first.
        std::filesystem::remove_all(m_folder);
        ASSERT_TRUE(std::filesystem::create_directories(m_folder));
        SetEnvironmentVariableW(kStandInFolderVariable, m_folder.wstring().c_str());
        // A control file with default settings exists before any station starts, even in tests
        // that never call Control.
        Control(StandInControl{});
    }

    // Order matters: the station is closed and exited before its readers are unplugged and the
    // folder it uses is removed.
    void TearDown() override {
        if (m_station) {
            if (IsWindow(m_dialog)) PostMessageW(m_dialog, WM_CLOSE, 0, 0);
            // Needs an exit code of exactly 0 within ten seconds of the posted WM_CLOSE.
            EXPECT_EQ(m_station->WaitForExit(10s), std::optional<DWORD>(0));
            m_station.reset();
        }
        // Only readers still recorded are unplugged; Unplug erases its entry, so a reader the test
        // already unplugged is not unplugged twice.
        for (const PluggedReader& reader : m_plugged) {
            std::string error;
            EXPECT_TRUE(UnplugReader(reader, error)) << error;
        }
        EXPECT_TRUE(RegisteredReaderInterfaces().empty());
        // Passing nullptr deletes the variable, so nothing points at the folder about to be
        // removed.
        SetEnvironmentVariableW(kStandInFolderVariable, nullptr);
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of teardown.
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Tests start from the idle state: the method returns only once the status shows the
    // insert-device text; any ASSERT failure ends the test before a plug.
    void StartStation() {
        m_station = std::make_unique<Station>(L"");
        ASSERT_TRUE(m_station->Started());
        m_dialog = m_station->WaitForDialog(20s);
        ASSERT_NE(m_dialog, nullptr) << "no station window; its output: " << m_station->Output();
        ASSERT_TRUE(WaitFor([&] { return Text(IDC_STATUS) == W(texts::kInsertDevice); }, 10s));
    }

    // Rewrites the whole control file each call; tests keep one StandInControl, change a field and
    // call again, so earlier settings carry over only through that struct.
    void Control(const StandInControl& control) {
        std::ofstream(m_folder / kStandInControlFile, std::ios::binary) << FormatControl(control);
    }

    // ASSERT returns early on failure, so a reader is recorded only after it was plugged and
    // teardown unplugs exactly what is on the bus.
    void Plug(const PluggedReader& reader) {
        std::string error;
        ASSERT_TRUE(PlugReader(reader, error)) << error;
        m_plugged.push_back(reader);
    }
    // Erases every record with the same productId and serial, so a reader plugged, unplugged and
    // plugged again is tracked correctly.
    void Unplug(const PluggedReader& reader) {
        std::string error;
        ASSERT_TRUE(UnplugReader(reader, error)) << error;
        std::erase_if(m_plugged, [&](const PluggedReader& r) {
            return r.productId == reader.productId && r.serial == reader.serial;
        });
    }
    // Sends the device event to the station's dialog for this reader; the station must have been
    // started so m_dialog is set.
    void Notify(UINT event, const PluggedReader& reader) {
        ASSERT_TRUE(NotifyReader(m_dialog, event, reader));
    }

    // Reads the log afresh on every call so polling sees new lines; when the file does not exist
    // yet the stream fails and no lines are returned.
    std::vector<std::string> Calls() const {
        std::ifstream file(m_folder / kStandInCallLog, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
    // rfind(head, 0) only matches at position 0, a prefix test: "capture 1 0x80098004" counts for
    // "capture " but "open-failed ..." does not count for "open ".
    int CallsStartingWith(const std::string& head) const {
        int count = 0;
        for (const std::string& line : Calls()) count += line.rfind(head, 0) == 0 ? 1 : 0;
        return count;
    }
    // At least one session is needed: 3 opens with 3 closes gives true, 0 with 0 gives false, 3
    // with 2 false while a session is still open.
    bool SessionsBalanced() const {
        const int opened = CallsStartingWith("open ");
        return opened > 0 && opened == CallsStartingWith("close ");
    }
    std::string CallLogText() const {
        std::string text;
        for (const std::string& line : Calls()) text += line + "\n";
        return text;
    }

    std::wstring Text(int id) const { return TextOf(GetDlgItem(m_dialog, id)); }
    bool BannerVisible() const { return IsWindowVisible(GetDlgItem(m_dialog, IDC_BANNER)) != 0; }
    // Open means the button offers close, and the banner is visible and shows the open text.
    bool IsOpen() const {
        return Text(IDC_OPEN_CLOSE) == W(texts::kCloseDevice) && BannerVisible() &&
               Text(IDC_BANNER) == W(texts::kBannerOpen);
    }
    // Closed also requires the status back at insert-device, the same state StartStation waits
    // for.
    bool IsClosed() const {
        return Text(IDC_OPEN_CLOSE) == W(texts::kOpenDevice) && !BannerVisible() &&
               Text(IDC_STATUS) == W(texts::kInsertDevice);
    }
    bool StatusIs(const char* text) const { return Text(IDC_STATUS) == W(text); }

    std::filesystem::path m_folder;
    std::unique_ptr<Station> m_station;
    HWND m_dialog = nullptr;
    std::vector<PluggedReader> m_plugged;
};

// A live fingerprint on screen: dark ridges and light valleys.
bool LooksLikeAFingerprint(const std::vector<std::uint32_t>& pixels) {
    // Grey is taken from each pixel's low byte; for 1000 pixels at least 101 must be below 64 and
    // at least 101 above 192.
    std::size_t dark = 0, light = 0;
    for (std::uint32_t p : pixels) {
        if ((p & 0xFF) < 64) ++dark;
        if ((p & 0xFF) > 192) ++light;
    }
    // An empty capture, such as a zero-sized control, never counts as a fingerprint even though
    // both counts pass trivially at zero.
    return !pixels.empty() && dark > pixels.size() / 10 && light > pixels.size() / 10;
}

// The grey levels across the middle row of a control on the screen.
std::vector<int> MiddleRowGrey(HWND control) {
    RECT rect = ScreenRectOf(control);
    // Rows from top 100 to bottom 201 give the one-pixel strip at row 150.
    rect.top = (rect.top + rect.bottom) / 2;
    rect.bottom = rect.top + 1;
    std::vector<int> row;
    for (std::uint32_t pixel : ScreenPixels(rect)) row.push_back(static_cast<int>(pixel & 0xFF));
    return row;
}

// From black to white, never darker than a step before (scaling may blur a level or two).
bool RisesLeftToRight(const std::vector<int>& row) {
    // The ends must reach near black (at most 32) and near white (at least 224), so a flat or
    // inverted image fails before the step check.
    if (row.size() < 2 || row.front() > 32 || row.back() < 224) return false;
    for (std::size_t i = 1; i < row.size(); ++i) {
        // A drop of up to 4 is tolerated: 120 then 117 passes, 120 then 115 fails.
        if (row[i] + 4 < row[i - 1]) return false;
    }
    return true;
}

// The product id to plug and the frame size the picture's proportions are checked against.
struct ModelCase {
    const char* name;
    std::uint32_t productId;
    int frameWidth;
    int frameHeight;
};

// gtest prints the parameter through this in messages instead of dumping its bytes.
void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << c.name;
}

class RealPathModel : public RealPath, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(RealPathModel, ArrivalOpensThroughSetupApiAndTheFrameworkAndDrawsLiveFrames) {
    const ModelCase& model = GetParam();
    StandInControl control;
    control.model = model.productId;
    // The model goes into the control file before the station starts and before the reader is
    // plugged.
    Control(control);
    StartStation();
    const PluggedReader reader{model.productId, "0001"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);

    // Waits for the open state first, then for a successful capture; the failure messages show the
    // status and the log.
    ASSERT_TRUE(WaitFor([&] { return IsOpen(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    ASSERT_TRUE(WaitFor([&] { return StatusIs(texts::kCaptureSucceeded); }, 10s))
        << WideToUtf8(Text(IDC_STATUS)) << "\n"
        << CallLogText();

    HWND picture = GetDlgItem(m_dialog, IDC_PICTURE);
    // The picture takes the frame's proportions: its height stays, its width follows.
    ASSERT_TRUE(WaitFor(
        [&] {
            const RECT r = ScreenRectOf(picture);
            // For a 68 x 118 frame and a picture 236 high the width must be 236 * 68 / 118 = 136,
            // within one pixel; for 96 x 96 it equals the height.
            const double want = double(r.bottom - r.top) * model.frameWidth / model.frameHeight;
            return std::abs((r.right - r.left) - want) <= 1.0;
        },
        10s))
        << "picture " << ScreenRectOf(picture).right - ScreenRectOf(picture).left << " x "
        << ScreenRectOf(picture).bottom - ScreenRectOf(picture).top;

    // Assigning inside the lambda keeps the last sample, the one that passed, for the comparison
    // below.
    std::vector<std::uint32_t> first;
    ASSERT_TRUE(WaitFor(
        [&] { return LooksLikeAFingerprint(first = ScreenPixels(ScreenRectOf(picture))); }, 10s));
    std::vector<std::uint32_t> later;
    EXPECT_TRUE(WaitFor(
        [&] {
            later = ScreenPixels(ScreenRectOf(picture));
            // A new frame must differ from the first and still look like a fingerprint, so a
            // frozen picture fails.
            return later != first && LooksLikeAFingerprint(later);
        },
        10s));
    // Each capture needs its own session, so a second frame implies at least two opens.
    EXPECT_GE(CallsStartingWith("open "), 2) << "the loop reopens the session after a capture";

    // Upright: an image dark on the left and light on the right is drawn so.
    control.gradient = true;
    // Written to the same control, so the model stays set while the gradient is switched on.
    Control(control);
    std::vector<int> row;
    EXPECT_TRUE(WaitFor(
        [&] {
            row = MiddleRowGrey(picture);
            return RisesLeftToRight(row);
        },
        10s))
        << "middle row from " << (row.empty() ? -1 : row.front()) << " to "
        << (row.empty() ? -1 : row.back());

    // Unplugged before the removal notice is sent, so the station finds the module gone when it
    // reacts.
    Unplug(reader);
    Notify(DBT_DEVICEREMOVECOMPLETE, reader);
    EXPECT_TRUE(WaitFor([&] { return IsClosed(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    EXPECT_TRUE(WaitFor([&] { return SessionsBalanced(); }, 10s)) << CallLogText();
    // Any text on standard output here fails the test.
    EXPECT_EQ(m_station->Output(), "") << "no diagnostics on a clean run";
}

// The name generator makes each case's name the test-name suffix, e.g. .../Model6317.
INSTANTIATE_TEST_SUITE_P(Models, RealPathModel,
                         ::testing::Values(ModelCase{"Model6316", 0x6316, 96, 96},
                                           ModelCase{"Model6317", 0x6317, 68, 118},
                                           ModelCase{"Model6318Transposed", 0x6318, 88, 112}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             return std::string(info.param.name);
                         });

// Unlike the other tests, the unplug at the middle sends no notification; only the station's own
// scan can notice it.
TEST_F(RealPath, UnplugWithoutNotificationEndsTheLoopAtThePresenceScan) {
    StartStation();
    const PluggedReader reader{0x6316, "0002"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);
    // A second capture: the scan after the first one found the module present.
    ASSERT_TRUE(WaitFor([&] { return CallsStartingWith("capture ") >= 2; }, 10s)) << CallLogText();

    Unplug(reader);
    EXPECT_TRUE(WaitFor([&] { return IsClosed(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    EXPECT_TRUE(WaitFor([&] { return SessionsBalanced(); }, 10s)) << CallLogText();
    // Ended by the scan, not by the interface lookup after it (which would say why).
    EXPECT_EQ(m_station->Output(), "") << CallLogText();
    // The station keeps running and opens again on the next arrival.
    Plug(reader);
    // The same reader id is plugged again, so its record is back in m_plugged for the final
    // Unplug.
    Notify(DBT_DEVICEARRIVAL, reader);
    EXPECT_TRUE(WaitFor([&] { return IsOpen(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    Unplug(reader);
    Notify(DBT_DEVICEREMOVECOMPLETE, reader);
    EXPECT_TRUE(WaitFor([&] { return IsClosed() && SessionsBalanced(); }, 10s)) << CallLogText();
}

TEST_F(RealPath, RemovalDuringABlockedCaptureCancelsItAndClosesWithinASecond) {
    StandInControl control;
    // Per the test's name, this setting leaves the capture blocked until it is cancelled.
    control.captureMs = -1;
    Control(control);
    StartStation();
    const PluggedReader reader{0x6317, "0003"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);
    // Exactly one wait line means the first capture is in progress when the removal arrives.
    ASSERT_TRUE(WaitFor([&] { return IsOpen() && CallsStartingWith("wait ") == 1; }, 10s))
        << CallLogText();

    Unplug(reader);
    // Timed from just after the unplug, so the limit covers only the notification and the close.
    const auto removed = std::chrono::steady_clock::now();
    Notify(DBT_DEVICEREMOVECOMPLETE, reader);
    ASSERT_TRUE(WaitFor([&] { return IsClosed(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    EXPECT_LT(std::chrono::steady_clock::now() - removed, 1s);
    EXPECT_GE(CallsStartingWith("cancel "), 1) << CallLogText();
    EXPECT_EQ(CallsStartingWith("capture 1 0x80098004"), 1) << CallLogText();
    EXPECT_TRUE(WaitFor([&] { return SessionsBalanced(); }, 10s)) << CallLogText();
}

struct FaultCase {
    const char* name;
    StandInFault fault;
    // Carried into the diagnostic: BadCapture with 7 must print reason: 7.
    std::uint32_t rejectDetail;
    std::uint32_t failure;
    const char* diagnostic;  // the whole of standard output
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class RealPathFault : public RealPath, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RealPathFault, CaptureFaultIsReportedAndTheDeviceClosed) {
    const FaultCase& c = GetParam();
    StandInControl control;
    control.fault = c.fault;
    control.rejectDetail = c.rejectDetail;
    control.failure = c.failure;
    control.holdClose = true;
    Control(control);
    StartStation();
    const PluggedReader reader{0x6316, "0004"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);

    // The close waits in the stand-in until let go, so the failure text can be read first.
    ASSERT_TRUE(WaitFor([&] { return StatusIs(texts::kCaptureFailed); }, 10s))
        << WideToUtf8(Text(IDC_STATUS)) << "\n"
        << CallLogText();
    // Releasing the hold is another full control write with only holdClose changed.
    control.holdClose = false;
    Control(control);
    EXPECT_TRUE(WaitFor([&] { return IsClosed(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    EXPECT_TRUE(WaitFor([&] { return SessionsBalanced(); }, 10s)) << CallLogText();
    // A single capture line: the fault ends the loop instead of starting a new capture.
    EXPECT_EQ(CallsStartingWith("capture "), 1) << CallLogText();
    // Polled for up to five seconds, since the text may appear after the close.
    EXPECT_TRUE(WaitFor([&] { return m_station->Output() == c.diagnostic; }, 5s))
        << m_station->Output();
    Unplug(reader);
}

// SizeFitsNoRule expects no output at all; DeviceFailure and BlockPastRecord expect the same text.
INSTANTIATE_TEST_SUITE_P(
    Faults, RealPathFault,
    ::testing::Values(FaultCase{"BadCapture", StandInFault::BadCapture, 7, 0,
                                "\n Bad capture; reason: 7\n"},
                      FaultCase{"DeviceFailure", StandInFault::DeviceFailure, 0, 0,
                                "\n 生物识别传感器失败; reason:0x80098036\n"},
                      FaultCase{"Canceled", StandInFault::Canceled, 0, 0,
                                "\n 生物识别操作在可以完成之前被取消; reason:0x80098004\n"},
                      FaultCase{"OtherFailure", StandInFault::OtherFailure, 0, 0x80070005u,
                                "\n WinBioCaptureSample failed. hr = 0x80070005\n"},
                      FaultCase{"SizeFitsNoRule", StandInFault::SizeFitsNoRule, 0, 0, ""},
                      FaultCase{"BlockPastRecord", StandInFault::BlockPastRecord, 0, 0,
                                "\n 生物识别传感器失败; reason:0x80098036\n"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(RealPath, FailedOpenLeavesTheDeviceClosedWithNoSession) {
    StandInControl control;
    control.fault = StandInFault::OpenFails;
    // Only failure is set besides fault, so the logged line must carry this code.
    control.failure = 0x80098003u;  // WINBIO_E_INVALID_DEVICE_STATE
    Control(control);
    StartStation();
    const PluggedReader reader{0x6316, "0005"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);
    EXPECT_TRUE(WaitFor([&] { return StatusIs(texts::kOpenFailed); }, 10s))
        << WideToUtf8(Text(IDC_STATUS));
    EXPECT_EQ(Text(IDC_OPEN_CLOSE), W(texts::kOpenDevice));
    EXPECT_FALSE(BannerVisible());
    // The whole log is one line: no open, capture or close was logged, so no session existed.
    EXPECT_EQ(CallLogText(), "open-failed 0x80098003\n");
    Unplug(reader);
}

// diagnostic is compared with the station's entire standard output.
struct FrameworkCase {
    const char* name;
    const wchar_t* installed;  // what lies in the system folder as winbio.dll; null: nothing
    const char* diagnostic;
};

void PrintTo(const FrameworkCase& c, std::ostream* out) {
    *out << c.name;
}

class RealPathFramework : public RealPath, public ::testing::WithParamInterface<FrameworkCase> {
  protected:
    void TearDown() override {
        // Base teardown first, so the station has exited before its winbio.dll is overwritten.
        RealPath::TearDown();
        EXPECT_TRUE(CopyFileW(ProgramBesideTests(L"winbio.dll").c_str(), InstalledStandIn().c_str(),
                              FALSE));
    }
};

TEST_P(RealPathFramework, OpenFailsAndSaysWhyTheFrameworkIsNotLoaded) {
    const FrameworkCase& c = GetParam();
    ASSERT_TRUE(DeleteFileW(InstalledStandIn().c_str()));
    if (c.installed != nullptr) {
        ASSERT_TRUE(
            CopyFileW(ProgramBesideTests(c.installed).c_str(), InstalledStandIn().c_str(), FALSE));
    }
    StartStation();
    const PluggedReader reader{0x6318, "0006"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);
    EXPECT_TRUE(WaitFor([&] { return StatusIs(texts::kOpenFailed); }, 10s))
        << WideToUtf8(Text(IDC_STATUS));
    EXPECT_EQ(m_station->Output(), c.diagnostic);
    // No call was logged, so the station never called into winbio.dll.
    EXPECT_TRUE(Calls().empty()) << CallLogText();
    Unplug(reader);
}

INSTANTIATE_TEST_SUITE_P(
    Framework, RealPathFramework,
    ::testing::Values(FrameworkCase{"Absent", nullptr,
                                    "Biometric framework not loaded: winbio.dll could not be "
                                    "loaded from the system folder (error 126)\n"},
                      FrameworkCase{"WithoutCancel", L"winbio_without_cancel.dll",
                                    "Biometric framework not loaded: winbio.dll has no "
                                    "WinBioCancel\n"}),
    [](const ::testing::TestParamInfo<FrameworkCase>& info) {
        // The case name becomes the test-name suffix, e.g. .../Absent.
        return std::string(info.param.name);
    });

}  // namespace
