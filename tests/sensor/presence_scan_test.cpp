/*
 * Checks FindPresentSensor, which enumerates present devices once. It returns the index of the
 * first sensor table entry whose instance id pattern occurs anywhere in a device's id, matched
 * case-sensitively. Table order wins over device order. A buffer-too-small reply is retried with
 * the size the device asks for. An error, including a short buffer that never grows, stops the
 * scan.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sensor/presence_scan.h"
#include "tests/sensor/fakes/fake_device_catalog.h"

namespace {
using Device = FakeDeviceCatalog::Device;

// Ids are printed as four upper-case hex digits, zero-padded, so 0xab becomes 00AB. The pattern
// always ends with a backslash.
TEST(InstanceIdPattern, IsUpperCaseHexEndingInABackslash) {
    EXPECT_EQ(InstanceIdPattern(g_sensorIds[0]), "USB\\VID_6310&PID_6316\\");
    EXPECT_EQ(InstanceIdPattern({0xab, 0x1}), "USB\\VID_00AB&PID_0001\\");
}

struct ScanCase {
    const char* name;
    std::vector<Device> devices;
    std::optional<std::size_t> entry;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class PresenceScanTest : public testing::TestWithParam<ScanCase> {};

// Exactly one enumeration, whatever the devices answer.
TEST_P(PresenceScanTest, FindsTheFirstEntryInTableOrderWithOneEnumeration) {
    FakeDeviceCatalog catalog;
    catalog.devices = GetParam().devices;
    EXPECT_EQ(FindPresentSensor(catalog), GetParam().entry);
    EXPECT_EQ(catalog.enumerations, 1);
}

const Device kMouse{"USB\\VID_046D&PID_C52B\\5&2C3F1D3A&0&1"};
const Device kPci{"PCI\\VEN_8086&DEV_A0ED&SUBSYS_00000000&REV_10\\3&11583659&0&A0"};

// The sensor table here has entries 0, 1 and 2 for products 6316, 6317 and 6318. An interface
// suffix or a missing final backslash breaks the match. A device after a failing one is never
// read, but a match found before the failure is kept.
INSTANTIATE_TEST_SUITE_P(
    Devices, PresenceScanTest,
    testing::Values(
        ScanCase{"NoDevices", {}, std::nullopt},
        ScanCase{"SensorAbsent", {kPci, kMouse}, std::nullopt},
        ScanCase{"Entry1", {kPci, {"USB\\VID_6310&PID_6316\\VLT01"}, kMouse}, 0},
        ScanCase{"OnlyEntry3", {kPci, kMouse, {"USB\\VID_6310&PID_6318\\VLT01"}}, 2},
        ScanCase{"TableOrderBeatsDeviceOrder",
                 {{"USB\\VID_6310&PID_6318\\A"}, {"USB\\VID_6310&PID_6317\\B"}},
                 1},
        ScanCase{
            "InterfaceSuffixDoesNotMatch", {{"USB\\VID_6310&PID_6316&MI_00\\7&1&0"}}, std::nullopt},
        ScanCase{"NoClosingBackslash", {{"USB\\VID_6310&PID_6316"}}, std::nullopt},
        ScanCase{"CaseMatters", {{"usb\\vid_6310&pid_6316\\1"}}, std::nullopt},
        ScanCase{"AnywhereInTheId", {{"X-USB\\VID_6310&PID_6317\\1"}}, 1},
        ScanCase{"RepeatedShortBuffer", {kMouse, {"USB\\VID_6310&PID_6317\\1", 6}}, 1},
        ScanCase{"ErrorSkipsTheDevicesAfterIt",
                 {kMouse, {"", 0, true}, {"USB\\VID_6310&PID_6316\\1"}},
                 std::nullopt},
        ScanCase{"ErrorKeepsWhatWasFoundBefore",
                 {{"USB\\VID_6310&PID_6317\\1"}, {"", 0, true}, {"USB\\VID_6310&PID_6316\\1"}},
                 1},
        ScanCase{"ShortBufferThatNeverGrowsIsAnError",
                 {{"", 0, false, true}, {"USB\\VID_6310&PID_6316\\1"}},
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A catalog that cannot give a device set yields no match, even with a sensor listed.
TEST(PresenceScan, NoDeviceSetMeansNoMatch) {
    FakeDeviceCatalog catalog;
    catalog.devices = {{"USB\\VID_6310&PID_6316\\1"}};
    catalog.setFails = true;
    EXPECT_EQ(FindPresentSensor(catalog), std::nullopt);
}

// Entry 0 cannot be beaten, so the scan stops at its match. At most the size query and the read of
// that first device happen.
TEST(PresenceScan, StopsAtTheFirstEntryOneMatch) {
    FakeDeviceCatalog catalog;
    catalog.devices = {{"USB\\VID_6310&PID_6316\\1"}, kMouse, kPci};
    EXPECT_EQ(FindPresentSensor(catalog), 0u);
    EXPECT_LE(catalog.idCalls, 2) << "devices after the match were read";
}
}  // namespace
