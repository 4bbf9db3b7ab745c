/*
 * Checks the capture worker and its message queue. CaptureThreadProc pauses 200 ms and then reads
 * messages in order. It runs one CaptureLoop for each start message, drops other messages, and
 * returns 1 at the quit message. CaptureWorker wraps the procedure in a thread obtained from an
 * injectable creator. Its Stop cancels a blocked capture and waits for the loop to end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame/frame_store.h"
#include "sensor/capture_loop.h"
#include "sensor/capture_worker.h"
#include "tests/sensor/fakes/fake_biometric_service.h"
#include "tests/sensor/fakes/fake_capture_host.h"
#include "tests/sensor/fakes/fake_clock.h"
#include "tests/sensor/fakes/fake_device_catalog.h"

namespace {
using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// Messages posted before anyone waits are kept and come out first in, first out.
TEST(ThreadMessageQueue, HoldsMessagesPostedBeforeTheWaitInOrder) {
    ThreadMessageQueue queue;
    queue.Post(WM_START_CAPTURE);
    queue.Post(kWorkerQuit);
    EXPECT_EQ(queue.Wait(), WM_START_CAPTURE);
    EXPECT_EQ(queue.Wait(), kWorkerQuit);
}

class CaptureWorkerTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SetUpFrameStore());
        catalog.devices = {{"USB\\VID_6310&PID_6316\\VLT01"}};
        ASSERT_TRUE(OpenDeviceLikeDialog(device));
    }
    void TearDown() override { ReleaseFrameStore(); }

    FakeBiometricService service;
    FakeDeviceCatalog catalog;
    DeviceState device{service, catalog};
    FakeClock clock;
    FakeCaptureHost host{device};
};

// The unknown message is dropped and the start after the quit is never read. The first loop fails
// its capture and closes the device, raising the close count to 1. The second loop starts from
// that count, finds the capture flag cleared, and ends without capturing.
TEST_F(CaptureWorkerTest, ThreadProcPausesThenRunsOneLoopPerStartUntilQuit) {
    service.captureResults.push_back({WINBIO_E_BAD_CAPTURE, 0, {}});
    ThreadMessageQueue queue;
    queue.Post(0x0401);  // anything else is dropped
    queue.Post(WM_START_CAPTURE);
    queue.Post(WM_START_CAPTURE);
    queue.Post(kWorkerQuit);
    queue.Post(WM_START_CAPTURE);

    testing::internal::CaptureStdout();
    EXPECT_EQ(CaptureThreadProc(queue, device, host, clock), 1);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(clock.Sleeps(), std::vector<std::chrono::milliseconds>{200ms});
    // The second loop finds the flag the first loop's close cleared.
    EXPECT_EQ(host.Calls(), (Calls{"status 采图失败", "end 0", "end 1"}));
    EXPECT_EQ(service.captures, 1);
}

// The default creator starts a real thread, so the test waits for the loop to end before stopping.
TEST_F(CaptureWorkerTest, StartPostedBeforeTheThreadRunsIsKept) {
    service.captureResults.push_back({WINBIO_E_BAD_CAPTURE, 0, {}});
    CaptureWorker worker(device, host, clock);
    worker.PostStart();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(worker.Start());
    host.WaitForEnds(1);
    worker.Stop();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(host.Calls(), (Calls{"status 采图失败", "end 0"}));
}

// The creator refuses, so Start returns false. A later PostStart and Stop run nothing on the host.
TEST_F(CaptureWorkerTest, ThreadThatCannotBeCreatedIsReportedAndStopIsHarmless) {
    bool asked = false;
    CaptureWorker worker(device, host, clock, [&](std::function<void()>) {
        asked = true;
        return false;
    });
    EXPECT_FALSE(worker.Start());
    EXPECT_TRUE(asked);
    worker.PostStart();
    worker.Stop();
    EXPECT_TRUE(host.Calls().empty());
}

// Stop must cancel the capture blocked in the fake service. The cancel yields the canceled
// diagnostic and an ordinary loop end. The session is closed only after the capture has returned.
TEST_F(CaptureWorkerTest, StopCancelsABlockedCaptureAndWaitsForTheLoopsEnd) {
    service.blockCaptures = true;
    std::thread thread;
    CaptureWorker worker(device, host, clock, [&](std::function<void()> body) {
        thread = std::thread(std::move(body));
        return true;
    });
    ASSERT_TRUE(worker.Start());
    worker.PostStart();
    service.WaitUntilCapturing();

    testing::internal::CaptureStdout();
    worker.Stop();
    thread.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n 生物识别操作在可以完成之前被取消; reason:0x80098004\n");
    EXPECT_EQ(host.Calls(), (Calls{"status 采图失败", "end 0"}));
    EXPECT_EQ(service.OpenSessions(), 0u);
    EXPECT_EQ(service.closesDuringCapture, 0);
}
}  // namespace
