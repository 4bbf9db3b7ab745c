// The Windows services of the station, run under Wine: texts, the command line, the WinBio
// sample record and the framework's absence, SetupAPI, device-notification records, the
// single-instance marker and its report-file hand-over, dropped files, and where dialogs are
// centred.
#include <windows.h>

#include <dbt.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/biometric_reader_class.h"
#include "platform/win32/command_line.h"
#include "platform/win32/device_notification.h"
#include "platform/win32/dialog_centring.h"
#include "platform/win32/file_drop.h"
#include "platform/win32/report_file_hand_over.h"
#include "platform/win32/setupapi_catalog.h"
#include "platform/win32/text_convert.h"
#include "platform/win32/win32_instance_marker.h"
#include "platform/win32/winbio_service.h"

namespace {

// Each text must come back unchanged from UTF-8 to UTF-16 and back, including the empty string and
// a menu text with an ampersand.
TEST(TextConvert, RoundTripsChineseAndRejectsNothing) {
    const std::string texts[] = {"请插入设备", "不是4725/4735的上报数据", "&About Veltrin...", ""};
    for (const std::string& text : texts) EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
    // The wide form is checked unit by unit, so a conversion that erred the same way in both
    // directions would still fail here.
    EXPECT_EQ(Utf8ToWide("设备已打开"), L"\u8bbe\u5907\u5df2\u6253\u5f00");
    // A broken sequence becomes the replacement character instead of vanishing.
    EXPECT_EQ(Utf8ToWide("a\xff"), L"a\ufffd");
}

// One command-line case holds the arguments and every field ParseStationOptions is expected to
// fill. Diagnostics are whole lines with their newline, in the order of the arguments that caused
// them.
struct OptionCase {
    const char* name;
    std::vector<std::wstring> arguments;
    bool simulate;
    SimModel model;
    std::optional<std::wstring> saveDir;
    std::optional<std::wstring> reportFile;
    bool showHelp;
    std::vector<std::string> diagnostics;
};

// The case's name stands for it in test names and messages.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class StationOptionsTest : public ::testing::TestWithParam<OptionCase> {};

// Optional paths are compared for presence first and by text only when both exist, so a missing
// path gives one failure instead of a dereference.
TEST_P(StationOptionsTest, Parses) {
    const OptionCase& c = GetParam();
    const StationOptions options = ParseStationOptions(c.arguments);
    EXPECT_EQ(options.simulate, c.simulate);
    EXPECT_EQ(options.model, c.model);
    EXPECT_EQ(options.saveDir.has_value(), c.saveDir.has_value());
    if (options.saveDir && c.saveDir) {
        EXPECT_EQ(options.saveDir->wstring(), *c.saveDir);
    }
    EXPECT_EQ(options.reportFile.has_value(), c.reportFile.has_value());
    if (options.reportFile && c.reportFile) {
        EXPECT_EQ(options.reportFile->wstring(), *c.reportFile);
    }
    EXPECT_EQ(options.showHelp, c.showHelp);
    EXPECT_EQ(options.diagnostics, c.diagnostics);
}

// The "None" case shows k6316 is the model the parser keeps when none is chosen or the one given
// is refused.
constexpr SimModel k6316 = SimModel::k6316;

// Whatever it is given, the station starts: an argument it cannot use is one diagnostic line.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, StationOptionsTest,
    ::testing::Values(
        OptionCase{"None", {}, false, k6316, {}, {}, false, {}},
        OptionCase{"Simulate", {L"/simulate"}, true, k6316, {}, {}, false, {}},
        OptionCase{
            "UpperCaseModel6317", {L"/SIMULATE:6317"}, true, SimModel::k6317, {}, {}, false, {}},
        OptionCase{"Model6318", {L"/simulate:6318"}, true, SimModel::k6318, {}, {}, false, {}},
        OptionCase{"UnknownModel",
                   {L"/simulate:6319"},
                   false,
                   k6316,
                   {},
                   {},
                   false,
                   {"unknown simulated model \"6319\": use 6316, 6317 or 6318\n"}},
        OptionCase{"EmptyModel",
                   {L"/simulate:"},
                   false,
                   k6316,
                   {},
                   {},
                   false,
                   {"unknown simulated model \"\": use 6316, 6317 or 6318\n"}},
        OptionCase{"UnixStyleSwitch",
                   {L"--simulate"},
                   false,
                   k6316,
                   {},
                   {},
                   false,
                   {"unknown argument \"--simulate\": see Veltrin.exe /? for the options\n"}},
        OptionCase{
            "SaveDir", {L"/Save-Dir:C:\\frames"}, false, k6316, L"C:\\frames", {}, false, {}},
        OptionCase{"SaveDirWithoutFolder",
                   {L"/save-dir:"},
                   false,
                   k6316,
                   {},
                   {},
                   false,
                   {"/save-dir: needs a folder\n"}},
        OptionCase{"Help", {L"/?"}, false, k6316, {}, {}, true, {}},
        OptionCase{"ReportFile",
                   {L"C:\\dumps\\frame.bin"},
                   false,
                   k6316,
                   {},
                   L"C:\\dumps\\frame.bin",
                   false,
                   {}},
        OptionCase{"ReportFileWithSwitches",
                   {L"/simulate:6318", L"frame 1.bin", L"/save-dir:out"},
                   true,
                   SimModel::k6318,
                   L"out",
                   L"frame 1.bin",
                   false,
                   {}},
        OptionCase{"SecondReportFileIsLeftOut",
                   {L"a.bin", L"b.bin"},
                   false,
                   k6316,
                   {},
                   L"a.bin",
                   false,
                   {"only one report file is imported; \"b.bin\" is left out\n"}},
        OptionCase{"EveryUnknownArgumentHasItsLine",
                   {L"/x", L"/simulate", L"-y"},
                   true,
                   k6316,
                   {},
                   {},
                   false,
                   {"unknown argument \"/x\": see Veltrin.exe /? for the options\n",
                    "unknown argument \"-y\": see Veltrin.exe /? for the options\n"}}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// Only presence is checked: each switch, the FILE placeholder and both shortcuts must appear
// somewhere in the usage text, in any order or wording.
TEST(CommandLine, UsageNamesEveryOption) {
    const std::string usage = UsageText();
    for (const char* option : {"/simulate", "/save-dir:DIR", "FILE", "/?", "Ctrl+O", "Ctrl+S"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

// A path with non-ASCII characters and a space must come back identical from the record
// ReportFileHandOver builds.
TEST(ReportFileHandOver, PathRoundTripsThroughTheRecord) {
    const std::wstring path = L"C:\\dumps\\采图 1.bin";
    const COPYDATASTRUCT data = ReportFileHandOver(path);
    const auto received = HandedOverReportFile(data);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->wstring(), path);
}

// Each of five copies of a valid record has one field broken. HandedOverReportFile must turn down
// all of them rather than read their bytes as a path.
TEST(ReportFileHandOver, OtherDataIsNotTakenForAPath) {
    const std::wstring path = L"C:\\a.bin";
    const COPYDATASTRUCT good = ReportFileHandOver(path);
    std::vector<COPYDATASTRUCT> others(5, good);
    others[0].dwData = 1;           // another sender's tag
    others[1].cbData = 0;           // no text
    others[2].cbData = 3;           // half a character
    others[3].lpData = nullptr;     // no data
    others[4].cbData = 0x7FFFFFF0;  // longer than any path
    for (const COPYDATASTRUCT& data : others) EXPECT_FALSE(HandedOverReportFile(data).has_value());
    // A path with an embedded NUL is refused even when ReportFileHandOver built the record itself.
    const std::wstring withNul(L"a\0b", 3);
    EXPECT_FALSE(HandedOverReportFile(ReportFileHandOver(withNul)).has_value());
}

// A window that takes hand-overs as the station's dialog does, and keeps what it was given.
LRESULT CALLBACK HandOverReceiver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Replies TRUE only for a record that decodes to a path, keeping a heap copy in a window
    // property. The test takes it back with RemovePropW and frees it through unique_ptr.
    if (message == WM_COPYDATA) {
        const auto file = HandedOverReportFile(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        if (!file) return FALSE;
        SetPropW(window, L"received", new std::wstring(file->wstring()));
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Sending must fail while no window carries the marker. Then a popup marked with the property
// value 1, as MarkMainWindow sets it, must receive the file.
TEST(ReportFileHandOver, ReachesTheMarkedWindowWithAFullPath) {
    const std::wstring marker =
        Utf8ToWide("VeltrinTest-handover-" + std::to_string(GetCurrentProcessId()));
    EXPECT_FALSE(SendReportFileToRunningCopy(marker, L"frame.bin"));

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &HandOverReceiver;
    windowClass.lpszClassName = L"VeltrinHandOverReceiver";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetPropW(window, marker.c_str(), reinterpret_cast<HANDLE>(std::uintptr_t{1}));

    // The current folder is read so the expected absolute form of the relative "frame.bin" can be
    // built.
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_TRUE(SendReportFileToRunningCopy(marker, L"frame.bin"));
    // The property is expected to be present as soon as the send returns, so the hand-over is
    // handled before SendReportFileToRunningCopy comes back.
    std::unique_ptr<std::wstring> received(
        static_cast<std::wstring*>(RemovePropW(window, L"received")));
    ASSERT_NE(received, nullptr);
    // The running copy has a current folder of its own: the path arrives made absolute.
    EXPECT_EQ(*received, (std::filesystem::path(current) / L"frame.bin").wstring());

    RemovePropW(window, marker.c_str());
    DestroyWindow(window);
}

// A drop as the shell hands it to a window: a DROPFILES record with the names after it.
HDROP DropOf(const std::vector<std::wstring>& names) {
    // Each name is followed by a NUL and one more NUL ends the list. An empty vector therefore
    // gives a list holding a single NUL.
    std::wstring list;
    for (const std::wstring& name : names) list += name + L'\0';
    list += L'\0';
    // The names start right after the header, so pFiles equals sizeof(DROPFILES), and fWide marks
    // them as UTF-16. GMEM_ZEROINIT leaves the other header fields at zero.
    const std::size_t size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<std::uint8_t*>(header) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Only the first name of a multi-file drop is returned, and a drop with no names gives no value.
TEST(FileDrop, TheFirstFileOfADropIsTaken) {
    const auto one = TakeDroppedFile(DropOf({L"C:\\dumps\\采图.bin"}));
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->wstring(), L"C:\\dumps\\采图.bin");
    const auto two = TakeDroppedFile(DropOf({L"C:\\a.bin", L"C:\\b.bin"}));
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->wstring(), L"C:\\a.bin");
    EXPECT_FALSE(TakeDroppedFile(DropOf({})).has_value());
}

// Holds the window size, the rectangle to centre on and the expected top-left corner.
struct CentringCase {
    const char* name;
    SIZE window;
    RECT around;
    POINT expected;
};

void PrintTo(const CentringCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogCentringTest : public ::testing::TestWithParam<CentringCase> {};

// Every case uses a 1400x860 work area at the origin.
TEST_P(DialogCentringTest, CentresAndStaysOnTheWorkArea) {
    const CentringCase& c = GetParam();
    const RECT workArea{0, 0, 1400, 860};
    const POINT got = CentredPosition(c.window, c.around, workArea);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
}

// Worked cases: OnTheScreen gives x=(1400-316)/2=542 and y=(860-385)/2=237. OwnerAtTheLeftEdge
// gives x=-100+(200-261)/2=-130, clamped to 0, with y=38. OwnerAtTheBottomRight gives x=1270,
// clamped to 1400-261=1139, and y=788, clamped to 736. LargerThanTheScreen would go negative and
// is pinned at 0,0.
INSTANTIATE_TEST_SUITE_P(
    Position, DialogCentringTest,
    ::testing::Values(CentringCase{"OnTheScreen", {316, 385}, {0, 0, 1400, 860}, {542, 237}},
                      CentringCase{"OnTheOwner", {261, 124}, {542, 237, 858, 622}, {569, 367}},
                      CentringCase{"OwnerAtTheLeftEdge", {261, 124}, {-100, 0, 100, 200}, {0, 38}},
                      CentringCase{
                          "OwnerAtTheBottomRight", {261, 124}, {1300, 800, 1500, 900}, {1139, 736}},
                      CentringCase{"LargerThanTheScreen", {1600, 900}, {0, 0, 1400, 860}, {0, 0}}),
    [](const ::testing::TestParamInfo<CentringCase>& info) {
        return std::string(info.param.name);
    });

// A WINBIO_BIR record followed by its blocks, as the framework hands samples out.
std::vector<std::uint8_t> Sample(ULONG vendorOffset, ULONG vendorSize, std::size_t total) {
    // The header sets only the vendor block's size and offset. Every later byte holds its own
    // index truncated to a byte, so a wrong offset reads different data.
    std::vector<std::uint8_t> bytes(total, 0);
    WINBIO_BIR header{};
    header.VendorDataBlock = {vendorSize, vendorOffset};
    std::memcpy(bytes.data(), &header, sizeof(header));
    for (std::size_t i = sizeof(header); i < total; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

// The span must point into the buffer at offset 40 and cover exactly 9216 bytes, the rest of the
// record.
TEST(WinBioSample, VendorDataIsTheBlockTheRecordNames) {
    const auto bytes = Sample(40, 9216, 40 + 9216);
    std::span<const std::uint8_t> data;
    ASSERT_TRUE(
        VendorDataOf(reinterpret_cast<const WINBIO_BIR*>(bytes.data()), bytes.size(), data));
    EXPECT_EQ(data.size(), 9216u);
    EXPECT_EQ(data.data(), bytes.data() + 40);
}

// Each case is refused for its own reason. 40+100 needs 140 bytes but 139 are given. Offset 200
// lies past 100 bytes even with size 0. 40+0xFFFFFFF0 wraps past 32 bits. A total of 8 is shorter
// than the header itself.
TEST(WinBioSample, BlocksReachingPastTheRecordAreRefused) {
    struct Case {
        ULONG offset, size;
        std::size_t total;
    };
    const Case cases[] = {{40, 100, 139}, {200, 0, 100}, {40, 0xFFFFFFF0u, 100}, {0, 0, 8}};
    for (const Case& c : cases) {
        // The buffer is at least one header long so the header can be written, while the length
        // passed on stays c.total.
        const auto bytes =
            Sample(c.offset, c.size, std::max<std::size_t>(c.total, sizeof(WINBIO_BIR)));
        std::span<const std::uint8_t> data;
        EXPECT_FALSE(VendorDataOf(reinterpret_cast<const WINBIO_BIR*>(bytes.data()), c.total, data))
            << c.offset << "+" << c.size << " in " << c.total;
        // On refusal the output span must be left empty.
        EXPECT_TRUE(data.empty());
    }
    std::span<const std::uint8_t> data;
    EXPECT_FALSE(VendorDataOf(nullptr, 100, data));
}

TEST(WinBioService, WithoutTheFrameworkSessionsFailToOpenCleanly) {
    // Wine has no winbio.dll: the service loads nothing and refuses every session.
    WinBioService service;
    ASSERT_FALSE(service.Loaded());
    BioSessionHandle session = 0;
    EXPECT_LT(service.OpenSession(session), 0);
    EXPECT_EQ(session, 0u);
    const CaptureResult capture = service.CaptureSample(1);
    EXPECT_LT(capture.status, 0);
    EXPECT_EQ(capture.sample, nullptr);
    // Cancel and close on a handle never opened must simply return; their results are not checked.
    service.CancelCapture(1);
    service.CloseSession(1);
}

// With no reader present the lookup reports NoInterface and leaves the path string untouched.
TEST(SetupApiCatalog, NoReaderIsPresent) {
    SetupApiCatalog catalog;
    std::string path = "unchanged";
    EXPECT_EQ(catalog.FirstReaderInterface(path), ReaderLookup::NoInterface);
    EXPECT_EQ(path, "unchanged");
}

// A first call with no buffer must report InsufficientBuffer and a size that includes the
// terminator. Filling with 'x' proves the terminator is really written, since strlen+1 must equal
// that size.
TEST(SetupApiCatalog, PresentDevicesReportTheSizeTheyNeed) {
    SetupApiCatalog catalog;
    auto devices = catalog.PresentDevices();
    ASSERT_NE(devices, nullptr);
    ASSERT_TRUE(devices->EnumDevice(0)) << "Wine lists some devices of its own";
    std::uint32_t required = 0;
    ASSERT_EQ(devices->GetInstanceId(0, nullptr, 0, required),
              InstanceIdStatus::InsufficientBuffer);
    ASSERT_GT(required, 1u);
    std::vector<char> id(required, 'x');
    ASSERT_EQ(devices->GetInstanceId(0, id.data(), required, required), InstanceIdStatus::Ok);
    EXPECT_EQ(std::strlen(id.data()) + 1, required);
    // Asking for a device without enumerating it first still names that device.
    std::uint32_t first = 0;
    // After enumerating index 1, asking for index 0 must still name device 0.
    devices->EnumDevice(1);
    std::vector<char> again(required);
    ASSERT_EQ(devices->GetInstanceId(0, again.data(), required, first), InstanceIdStatus::Ok);
    EXPECT_STREQ(again.data(), id.data());
    std::uint32_t index = 0;
    while (devices->EnumDevice(index)) ++index;
    // One index past the last enumerated device gives OtherError, not a size request.
    EXPECT_EQ(devices->GetInstanceId(index, id.data(), required, required),
              InstanceIdStatus::OtherError);
}

// An empty name gives 32 bytes, not the 30 the named formula would give (name offset 28 plus one
// UTF-16 NUL). A named record is the name offset plus (length+1)*2.
TEST(DeviceNotification, RecordIsLaidOutAsTheBroadcast) {
    DeviceInterfaceBroadcast empty(kBiometricReaderClass, L"");
    EXPECT_EQ(empty.Size(), 32u);
    EXPECT_EQ(empty.Record()->dbcc_size, 32u);
    EXPECT_EQ(empty.Record()->dbcc_devicetype, static_cast<DWORD>(DBT_DEVTYP_DEVICEINTERFACE));
    EXPECT_EQ(empty.Record()->dbcc_reserved, 0u);
    EXPECT_TRUE(IsEqualGUID(empty.Record()->dbcc_classguid, kBiometricReaderClass));

    const std::wstring path =
        L"\\\\?\\usb#vid_6310&pid_6316#sim0001#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}";
    DeviceInterfaceBroadcast named(kBiometricReaderClass, path);
    EXPECT_EQ(named.Size(),
              offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * 2);
    EXPECT_EQ(std::wstring(named.Record()->dbcc_name), path);
}

// A message-only STATIC window is enough to register, and the registration is released before the
// window goes.
TEST(DeviceNotification, WindowRegistersForReaders) {
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDEVNOTIFY registration = RegisterBiometricReaderNotification(window);
    EXPECT_NE(registration, nullptr);
    if (registration != nullptr) UnregisterDeviceNotification(registration);
    DestroyWindow(window);
}

// A marker name no other test or program uses.
std::string UniqueMarker(const char* tag) {
    // The process id keeps names from colliding between test processes running at the same time.
    return std::string("VeltrinTest-") + tag + "-" + std::to_string(GetCurrentProcessId());
}

// While first holds the name, second is refused; a different name can still be claimed.
TEST(InstanceMarker, SecondClaimOfANameFailsAndOtherNamesAreFree) {
    Win32InstanceMarker first, second, other;
    const std::string name = UniqueMarker("claim");
    EXPECT_TRUE(first.Claim(name));
    EXPECT_FALSE(second.Claim(name));
    EXPECT_TRUE(other.Claim(name + "-renamed"));
}

// The window is found only through its marker property. Raising must restore the minimised window,
// and after unmarking it is neither found nor raised.
TEST(InstanceMarker, RunningCopyIsFoundByItsMarkedWindow) {
    const std::string name = UniqueMarker("window");
    Win32InstanceMarker marker;
    EXPECT_FALSE(marker.RaiseRunningCopy(name));

    HWND window = CreateWindowExW(0, L"STATIC", L"marked", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    marker.SetMainWindow(window);
    marker.MarkMainWindow(name);
    EXPECT_EQ(GetPropW(window, Utf8ToWide(name).c_str()),
              reinterpret_cast<HANDLE>(std::uintptr_t{1}));
    EXPECT_EQ(FindMarkedWindow(Utf8ToWide(name)), window);
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(marker.RaiseRunningCopy(name));
    EXPECT_FALSE(IsIconic(window));

    marker.UnmarkMainWindow(name);
    EXPECT_EQ(FindMarkedWindow(Utf8ToWide(name)), nullptr);
    EXPECT_FALSE(marker.RaiseRunningCopy(name));
    DestroyWindow(window);
}

}  // namespace
