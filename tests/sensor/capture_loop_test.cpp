/*
 * Checks CaptureLoop as one turn after another. A turn captures and reports the status text, then
 * closes the session and pauses for 300 ms. After the pause it scans for the sensor, looks up the
 * reader, reopens the session, and shows the frame. A failed capture, missing sensor, failed
 * lookup, failed reopen or cleared capture flag ends the loop through the host's EndCaptureLoop.
 * The host receives the close count taken at loop start and closes the device. The fixture opens
 * the device as the dialog does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/frame_store.h"
#include "sensor/capture_loop.h"
#include "tests/sensor/fakes/fake_biometric_service.h"
#include "tests/sensor/fakes/fake_capture_host.h"
#include "tests/sensor/fakes/fake_clock.h"
#include "tests/sensor/fakes/fake_device_catalog.h"

namespace {
using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// The status texts as the fake host logs them, with its "status " prefix.
const std::string kOk = "status 采图成功";
const std::string kFailed = "status 采图失败";
// An instance id that matches the first sensor table entry; the PCI device listed before it makes
// the scan look past a non-match.
const std::string kSensor = "USB\\VID_6310&PID_6316\\VLT01";

// An open device with the sensor present, as OpenDevice leaves it.
class CaptureLoopTest : public testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(SetUpFrameStore());
        catalog.devices = {{"PCI\\VEN_8086&DEV_A0ED\\3&1"}, {kSensor}};
        ASSERT_TRUE(OpenDeviceLikeDialog(device));
    }
    void TearDown() override { ReleaseFrameStore(); }

    // Standard output is captured because failure paths print diagnostics.
    void Run() {
        testing::internal::CaptureStdout();
        CaptureLoop(device, host, clock);
        diagnostics = testing::internal::GetCapturedStdout();
    }

    // Every opened session was closed exactly once. None was closed while unknown, and no capture
    // ran on a closed session.
    void ExpectNoSessionLeft() {
        EXPECT_EQ(device.m_link.m_hSession, 0u);
        EXPECT_EQ(service.OpenSessions(), 0u);
        EXPECT_EQ(service.opened, service.closed);
        EXPECT_EQ(service.closesOfUnknownSession, 0);
        EXPECT_EQ(service.capturesOnClosedSession, 0);
    }

    FakeBiometricService service;
    FakeDeviceCatalog catalog;
    DeviceState device{service, catalog};
    FakeClock clock;
    FakeCaptureHost host{device};
    std::string diagnostics;
};

struct EndCase {
    const char* name;
    std::function<void(CaptureLoopTest&)> arrange;
    Calls calls;
    int captures;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class LoopEndTest : public CaptureLoopTest, public testing::WithParamInterface<EndCase> {};

// Every way out ends through the host with the start close count 0, leaves the device closed, and
// shows no frame.
TEST_P(LoopEndTest, EndsThroughCloseDeviceWithoutShowingTheFrame) {
    GetParam().arrange(*this);
    Run();
    EXPECT_EQ(host.Calls(), GetParam().calls);
    EXPECT_EQ(service.captures, GetParam().captures);
    EXPECT_FALSE(device.m_bDeviceOpen);
    ExpectNoSessionLeft();
}

// A flag cleared before the loop prevents any capture. The other cases capture once and end at the
// first failing step of that turn.
INSTANTIATE_TEST_SUITE_P(
    Ends, LoopEndTest,
    testing::Values(
        EndCase{"FlagClearAtStart", [](auto& t) { t.device.m_bCapturing = false; }, {"end 0"}, 0},
        EndCase{"CaptureFails",
                [](auto& t) {
                    t.service.captureResults.push_back({WINBIO_E_BAD_CAPTURE, 3, {}});
                },
                {kFailed, "end 0"},
                1},
        EndCase{"SensorGoneAfterThePause",
                [](auto& t) { t.clock.onSleep = [&t] { t.catalog.devices.pop_back(); }; },
                {kOk, "end 0"},
                1},
        EndCase{"LookupFails",
                [](auto& t) { t.catalog.lookupResults.push_back(ReaderLookup::NoInterface); },
                {kOk, "end 0"},
                1},
        EndCase{"ReopenFails",
                [](auto& t) { t.service.openResults.push_back(kBioFail); },
                {kOk, "end 0"},
                1}),
    [](const auto& info) { return std::string(info.param.name); });

// The lookup after the pause prints this diagnostic before the loop ends.
TEST_F(CaptureLoopTest, FailedLookupAfterThePausePrintsItsDiagnostic) {
    catalog.lookupResults.push_back(ReaderLookup::NoInterface);
    Run();
    EXPECT_EQ(diagnostics, "SetupDiEnumDeviceInterfaces failed.\n");
}

// Two successful turns mean two 300 ms pauses and two scans. The third capture fails before any
// pause, so no third scan happens.
TEST_F(CaptureLoopTest, TurnsRepeatUntilACaptureFails) {
    service.captureResults = {{}, {}, {WINBIO_E_DEVICE_FAILURE, 0, {}}};
    Run();
    EXPECT_EQ(host.Calls(), (Calls{kOk, "show", kOk, "show", kFailed, "end 0"}));
    EXPECT_EQ(clock.Sleeps(), (std::vector<std::chrono::milliseconds>{300ms, 300ms}));
    EXPECT_EQ(catalog.enumerations, 2);
    ExpectNoSessionLeft();
}

// The hooks check the order within a turn: no session is open during the pause, and exactly one is
// open again by the time the frame is shown.
TEST_F(CaptureLoopTest, EachTurnClosesBeforeThePauseAndReopensBeforeTheFrameIsShown) {
    service.captureResults = {{}, {WINBIO_E_BAD_CAPTURE, 0, {}}};
    host.onShowFrame = [&] {
        EXPECT_NE(device.m_link.m_hSession, 0u);
        EXPECT_EQ(service.OpenSessions(), 1u);
    };
    clock.onSleep = [&] { EXPECT_EQ(service.OpenSessions(), 0u); };
    Run();
}

// The flag is checked only before the next capture, so the turn in progress still shows its frame.
TEST_F(CaptureLoopTest, FlagClearedMidTurnStillShowsThatTurnsFrame) {
    clock.onSleep = [&] { device.m_bCapturing = false; };
    Run();
    EXPECT_EQ(host.Calls(), (Calls{kOk, "show", "end 0"}));
    EXPECT_EQ(service.captures, 1);
    ExpectNoSessionLeft();
}

// The dialog close during the pause clears the flags and counts one close. The loop's later end
// finds the device closed and counts none, yet no session may be left open.
TEST_F(CaptureLoopTest, DeviceClosedMidTurnLeavesNoReopenedSession) {
    clock.onSleep = [&] { CloseDeviceLikeDialog(device); };
    Run();
    // The loop hands over the close count from its start, so the dialog can tell that a close
    // already ended this run.
    EXPECT_EQ(host.Calls(), (Calls{kOk, "show", "end 0"}));
    EXPECT_EQ(device.m_nCloses, 1u);
    EXPECT_EQ(service.opened, 2) << "the turn still reopens";
    ExpectNoSessionLeft();
}

// The hook runs during the capture, while the device lock is released, and makes a dialog open
// fail. The session the loop still holds must be closed when the loop ends.
TEST_F(CaptureLoopTest, SessionHeldAfterAFailedOpenIsClosedWhenTheLoopEnds) {
    service.captureResults = {{WINBIO_E_DEVICE_FAILURE, 0, {}}};
    service.onCapture = [&] {
        service.openResults.push_back(kBioFail);
        EXPECT_FALSE(OpenDeviceLikeDialog(device)) << "an arrival whose open fails";
    };
    Run();
    EXPECT_EQ(host.Calls(), (Calls{kFailed, "end 0"}));
    ExpectNoSessionLeft();
}
}  // namespace
