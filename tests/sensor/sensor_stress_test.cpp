// Plug, unplug, open and close storms against a running capture worker and the simulated
// module, with a painter reading the frame store. Run under ThreadSanitizer; afterwards every
// session opened has been closed exactly once, none under a capture, and no capture ran on a
// closed session.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "frame/frame_store.h"
#include "platform/sim/sim_sensor_module.h"
#include "sensor/capture_worker.h"
#include "tests/sensor/fakes/fake_capture_host.h"

namespace {
using namespace std::chrono_literals;

class YieldingClock : public IClock {
  public:
    void Sleep(std::chrono::milliseconds) override { std::this_thread::yield(); }
};

class StormHost : public ICaptureHost {
  public:
    explicit StormHost(DeviceState& device) : m_device(device) {}
    void SetStatusText(std::string_view) override {}
    void ShowFrame() override {
        std::lock_guard lock(g_frameMutex);
        ASSERT_NE(g_pFrame, nullptr);
        ASSERT_LE(static_cast<std::size_t>(g_nFrameWidth) * g_nFrameHeight, kFrameCapacity);
        frames.fetch_add(1);
    }
    // The storm is about the link's sessions, so every end closes; which of two overlapping
    // loops may close is stormed on the real dialog (tests/ui/dialog_stress_test.cpp).
    void EndCaptureLoop(std::uint64_t) override { CloseDeviceLikeDialog(m_device); }

    std::atomic<int> frames{0};

  private:
    DeviceState& m_device;
};

TEST(SensorStress, StormsKeepSessionsBalanced) {
    ASSERT_TRUE(SetUpFrameStore());
    SimSensorModule module(SimModel::k6318, 3);
    module.SetCaptureTime(1ms);
    module.SetOtherDeviceCount(20);
    module.Plug();
    {
        DeviceState device(module, module);
        StormHost host(device);
        YieldingClock clock;
        CaptureWorker worker(device, host, clock);
        ASSERT_TRUE(worker.Start());

        std::atomic<bool> painting{true};
        std::atomic<std::uint64_t> pixelsPainted{0};
        std::atomic<std::uint32_t> checksum{0};  // keeps the reads from being optimised away
        std::thread painter([&] {
            // Reads the whole frame under its lock, as a paint does, while captures write it.
            do {
                std::lock_guard lock(g_frameMutex);
                const std::size_t count = static_cast<std::size_t>(g_nFrameWidth) * g_nFrameHeight;
                ASSERT_LE(count, kFrameCapacity);
                std::uint32_t sum = 0;
                for (std::size_t i = 0; i < count; ++i) sum += g_pFrame[i];
                checksum.fetch_xor(sum);
                pixelsPainted.fetch_add(count);
            } while (painting.load());
        });

        std::mt19937 random(20240601);
        for (int step = 0; step < 3000; ++step) {
            switch (random() % 8) {
                case 0:
                case 1:
                case 2:
                    if (OpenDeviceLikeDialog(device)) worker.PostStart();
                    break;
                case 3:
                case 4:
                    CloseDeviceLikeDialog(device);
                    break;
                case 5:
                    module.Unplug();
                    break;
                case 6:
                    module.Plug();
                    break;
                default:
                    module.InjectCaptureFault(
                        {random() % 2 ? SimFault::VanishAfterCapture : SimFault::BadCapture});
                    break;
            }
            if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Then calm: open until frames flow again, however slowly this build captures.
        module.ClearInjectedFaults();
        module.Unplug();
        module.Plug();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (host.frames.load() == 0 && std::chrono::steady_clock::now() < deadline) {
            if (OpenDeviceLikeDialog(device)) worker.PostStart();
            std::this_thread::sleep_for(20ms);
        }
        CloseDeviceLikeDialog(device);
        worker.Stop();
        painting = false;
        painter.join();
        EXPECT_GT(host.frames.load(), 0);
        EXPECT_GT(pixelsPainted.load(), 0u);
    }
    ReleaseFrameStore();

    const SimStats stats = module.Stats();
    EXPECT_GT(stats.capturesDelivered, 0u);
    EXPECT_EQ(stats.openSessions, 0u);
    EXPECT_EQ(stats.sessionsOpened, stats.sessionsClosed);
    EXPECT_EQ(stats.closesDuringCapture, 0u);
    EXPECT_EQ(stats.closesOfUnknownSession, 0u);
    EXPECT_EQ(stats.capturesOnClosedSession, 0u);
}
}  // namespace
