/*
 * Tests SensorLink, which wraps a reader lookup and a biometric session, against a fake service
 * and a fake device catalog. Each test works through the link inside a DeviceState built over the
 * two fakes. It checks the link's own fields (m_pDetail, m_hSession) and the fake service's counts
 * of opens, closes and closes during a capture. The frame store is set up and released around
 * every test because captures write into g_pFrame. The threaded tests take the device mutex the
 * way callers must, since CaptureFrame and CloseSession are handed the held lock.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "frame/frame_store.h"
#include "sensor/sensor_link.h"
#include "tests/sensor/fakes/fake_biometric_service.h"
#include "tests/sensor/fakes/fake_device_catalog.h"

namespace {
class SensorLinkTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(SetUpFrameStore()); }
    void TearDown() override { ReleaseFrameStore(); }

    FakeBiometricService service;
    FakeDeviceCatalog catalog;
    // Members are built in declaration order, so service and catalog exist before DeviceState
    // binds to them; link is a reference into device, not a second link.
    DeviceState device{service, catalog};
    SensorLink& link = device.m_link;
};

// One failing lookup: the result the catalog is given, the exact stdout line expected, and whether
// the detail from the earlier successful lookup survives.
struct LookupFailureCase {
    const char* name;
    ReaderLookup result;
    const char* diagnostic;
    bool keepsDetail;
};

void PrintTo(const LookupFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class LookupFailureTest : public SensorLinkTest,
                          public testing::WithParamInterface<LookupFailureCase> {};

// The first lookup succeeds and stores "first-path", so the second, failing lookup shows whether
// that detail is kept or cleared.
TEST_P(LookupFailureTest, PrintsItsLineAndKeepsOrDropsTheDetail) {
    catalog.readerPath = "first-path";
    ASSERT_TRUE(link.FindSensorInterface());
    catalog.lookupResults.push_back(GetParam().result);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(link.FindSensorInterface());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().diagnostic);
    if (GetParam().keepsDetail) {
        ASSERT_NE(link.m_pDetail, nullptr);
        EXPECT_EQ(link.m_pDetail->DevicePath, "first-path");
    } else {
        EXPECT_EQ(link.m_pDetail, nullptr);
    }
}

// Class-set and interface failures keep the earlier detail; an out-of-memory failure drops it. The
// last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Failures, LookupFailureTest,
    testing::Values(LookupFailureCase{"NoClassSet", ReaderLookup::ClassSetFailed,
                                      "SetupDiGetClassDevs failed!\n", true},
                    LookupFailureCase{"NoReader", ReaderLookup::NoInterface,
                                      "SetupDiEnumDeviceInterfaces failed.\n", true},
                    LookupFailureCase{"NoMemory", ReaderLookup::OutOfMemory,
                                      "Failed to allocate memory.\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A successful lookup over an existing detail prints nothing and leaves only the newer path.
TEST_F(SensorLinkTest, EachLookupReplacesTheDetailSilently) {
    testing::internal::CaptureStdout();
    catalog.readerPath = "first";
    ASSERT_TRUE(link.FindSensorInterface());
    catalog.readerPath = "second";
    ASSERT_TRUE(link.FindSensorInterface());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(link.m_pDetail->DevicePath, "second");
}

// The queued kBioFail makes only the second open fail; the held handle must stay in place and
// nothing may be closed, so a failed reopen does not lose a working session.
TEST_F(SensorLinkTest, FailedOpenLeavesTheHeldSessionAlone) {
    ASSERT_GE(link.OpenSession(), 0);
    const BioSessionHandle held = link.m_hSession;
    service.openResults.push_back(kBioFail);
    EXPECT_LT(link.OpenSession(), 0);
    EXPECT_EQ(link.m_hSession, held);
    EXPECT_EQ(service.closed, 0);
}

// A successful reopen gets a new handle and closes the old one: exactly one session remains open,
// and no close names a handle the service does not know.
TEST_F(SensorLinkTest, OpeningOverAHeldSessionClosesTheOldOne) {
    ASSERT_GE(link.OpenSession(), 0);
    const BioSessionHandle first = link.m_hSession;
    ASSERT_GE(link.OpenSession(), 0);
    EXPECT_NE(link.m_hSession, first);
    EXPECT_EQ(service.OpenSessions(), 1u);
    EXPECT_EQ(service.closesOfUnknownSession, 0);
}

// Closing with no session makes no service call; after an open, the first close calls the service
// once and zeroes m_hSession, so the repeated close does nothing.
TEST_F(SensorLinkTest, CloseSessionClosesOnceAndClears) {
    std::unique_lock lock(device.m_mutex);
    link.CloseSession(lock);
    EXPECT_EQ(service.closed, 0);
    ASSERT_GE(link.OpenSession(), 0);
    link.CloseSession(lock);
    link.CloseSession(lock);
    EXPECT_EQ(link.m_hSession, 0u);
    EXPECT_EQ(service.closed, 1);
    EXPECT_EQ(service.OpenSessions(), 0u);
}

// The main thread can only take the mutex while the worker is inside the capture, so CaptureFrame
// must release the lock it is given while the service blocks. The close then has to cancel the
// capture, wait for it to return and only then close, which the last log entry and the zero
// closesDuringCapture confirm.
TEST_F(SensorLinkTest, CloseCancelsABlockedCaptureAndClosesAfterIt) {
    ASSERT_GE(link.OpenSession(), 0);
    service.blockCaptures = true;
    bool captured = true;
    std::thread worker([&] {
        std::unique_lock lock(device.m_mutex);
        captured = link.CaptureFrame(lock, g_pFrame, g_nFrameWidth, g_nFrameHeight);
    });
    service.WaitUntilCapturing();
    testing::internal::CaptureStdout();
    {
        std::unique_lock lock(device.m_mutex);
        link.CloseSession(lock);
    }
    worker.join();
    // The captured output is thrown away; capturing it only keeps the close's messages out of the
    // test log.
    testing::internal::GetCapturedStdout();

    EXPECT_FALSE(captured);
    EXPECT_EQ(service.closesDuringCapture, 0);
    EXPECT_EQ(service.closed, 1);
    EXPECT_EQ(service.OpenSessions(), 0u);
    EXPECT_EQ(service.log.back(), "close");
}

// onCapture runs inside the capture and takes the mutex itself. There it reopens the link, while
// the old handle still belongs to the running capture. That old handle may only be closed after
// CaptureFrame returns, leaving exactly one session open: the new one.
TEST_F(SensorLinkTest, SessionReplacedDuringACaptureIsClosedWhenTheCaptureReturns) {
    ASSERT_GE(link.OpenSession(), 0);
    const BioSessionHandle capturing = link.m_hSession;
    service.onCapture = [&] {
        std::lock_guard lock(device.m_mutex);
        ASSERT_GE(link.OpenSession(), 0);
        EXPECT_EQ(service.closed, 0) << "closed under the running capture";
    };
    std::unique_lock lock(device.m_mutex);
    EXPECT_TRUE(link.CaptureFrame(lock, g_pFrame, g_nFrameWidth, g_nFrameHeight));
    EXPECT_NE(link.m_hSession, capturing);
    EXPECT_EQ(service.closed, 1);
    EXPECT_EQ(service.OpenSessions(), 1u);
    EXPECT_EQ(service.closesDuringCapture, 0);
}
// A SensorLink destroyed while it still holds a session closes that session once.
TEST(SensorLinkLifetime, ClosesTheSessionStillHeldWhenItGoesAway) {
    FakeBiometricService service;
    FakeDeviceCatalog catalog;
    {
        SensorLink link(service, catalog);
        ASSERT_GE(link.OpenSession(), 0);
    }
    EXPECT_EQ(service.closed, 1);
    EXPECT_EQ(service.OpenSessions(), 0u);
}
}  // namespace
