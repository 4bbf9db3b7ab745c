// The Windows services of the station, run under Wine: texts, the command line, the WinBio
// sample record and the framework's absence, SetupAPI, device-notification records and the
// single-instance marker.
#include <windows.h>

#include <dbt.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/biometric_reader_class.h"
#include "platform/win32/command_line.h"
#include "platform/win32/device_notification.h"
#include "platform/win32/setupapi_catalog.h"
#include "platform/win32/text_convert.h"
#include "platform/win32/win32_instance_marker.h"
#include "platform/win32/winbio_service.h"

namespace {

TEST(TextConvert, RoundTripsChineseAndRejectsNothing) {
    const std::string texts[] = {"请插入设备", "不是4725/4735的上报数据", "&About Veltrin...", ""};
    for (const std::string& text : texts) EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
    EXPECT_EQ(Utf8ToWide("设备已打开"), L"\u8bbe\u5907\u5df2\u6253\u5f00");
    // A broken sequence becomes the replacement character instead of vanishing.
    EXPECT_EQ(Utf8ToWide("a\xff"), L"a\ufffd");
}

struct OptionCase {
    const char* name;
    std::vector<std::wstring> arguments;
    bool valid;
    bool simulate;
    SimModel model;
};

class StationOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(StationOptionsTest, Parses) {
    const OptionCase& c = GetParam();
    std::string error;
    const auto options = ParseStationOptions(c.arguments, error);
    ASSERT_EQ(options.has_value(), c.valid) << error;
    if (!c.valid) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(options->simulate, c.simulate);
    EXPECT_EQ(options->model, c.model);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, StationOptionsTest,
    ::testing::Values(
        OptionCase{"None", {}, true, false, SimModel::k6316},
        OptionCase{"Simulate", {L"/simulate"}, true, true, SimModel::k6316},
        OptionCase{"UpperCaseModel6317", {L"/SIMULATE:6317"}, true, true, SimModel::k6317},
        OptionCase{"Model6318", {L"/simulate:6318"}, true, true, SimModel::k6318},
        OptionCase{"UnknownModel", {L"/simulate:6319"}, false, false, SimModel::k6316},
        OptionCase{"EmptyModel", {L"/simulate:"}, false, false, SimModel::k6316},
        OptionCase{"UnixStyleSwitch", {L"--simulate"}, false, false, SimModel::k6316}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// A WINBIO_BIR record followed by its blocks, as the framework hands samples out.
std::vector<std::uint8_t> Sample(ULONG vendorOffset, ULONG vendorSize, std::size_t total) {
    std::vector<std::uint8_t> bytes(total, 0);
    WINBIO_BIR header{};
    header.VendorDataBlock = {vendorSize, vendorOffset};
    std::memcpy(bytes.data(), &header, sizeof(header));
    for (std::size_t i = sizeof(header); i < total; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

TEST(WinBioSample, VendorDataIsTheBlockTheRecordNames) {
    const auto bytes = Sample(40, 9216, 40 + 9216);
    std::span<const std::uint8_t> data;
    ASSERT_TRUE(
        VendorDataOf(reinterpret_cast<const WINBIO_BIR*>(bytes.data()), bytes.size(), data));
    EXPECT_EQ(data.size(), 9216u);
    EXPECT_EQ(data.data(), bytes.data() + 40);
}

TEST(WinBioSample, BlocksReachingPastTheRecordAreRefused) {
    struct Case {
        ULONG offset, size;
        std::size_t total;
    };
    const Case cases[] = {{40, 100, 139}, {200, 0, 100}, {40, 0xFFFFFFF0u, 100}, {0, 0, 8}};
    for (const Case& c : cases) {
        const auto bytes =
            Sample(c.offset, c.size, std::max<std::size_t>(c.total, sizeof(WINBIO_BIR)));
        std::span<const std::uint8_t> data;
        EXPECT_FALSE(VendorDataOf(reinterpret_cast<const WINBIO_BIR*>(bytes.data()), c.total, data))
            << c.offset << "+" << c.size << " in " << c.total;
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
    service.CancelCapture(1);
    service.CloseSession(1);
}

TEST(SetupApiCatalog, NoReaderIsPresent) {
    SetupApiCatalog catalog;
    std::string path = "unchanged";
    EXPECT_EQ(catalog.FirstReaderInterface(path), ReaderLookup::NoInterface);
    EXPECT_EQ(path, "unchanged");
}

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
    devices->EnumDevice(1);
    std::vector<char> again(required);
    ASSERT_EQ(devices->GetInstanceId(0, again.data(), required, first), InstanceIdStatus::Ok);
    EXPECT_STREQ(again.data(), id.data());
    std::uint32_t index = 0;
    while (devices->EnumDevice(index)) ++index;
    EXPECT_EQ(devices->GetInstanceId(index, id.data(), required, required),
              InstanceIdStatus::OtherError);
}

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
    return std::string("VeltrinTest-") + tag + "-" + std::to_string(GetCurrentProcessId());
}

TEST(InstanceMarker, SecondClaimOfANameFailsAndOtherNamesAreFree) {
    Win32InstanceMarker first, second, other;
    const std::string name = UniqueMarker("claim");
    EXPECT_TRUE(first.Claim(name));
    EXPECT_FALSE(second.Claim(name));
    EXPECT_TRUE(other.Claim(name + "-renamed"));
}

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
