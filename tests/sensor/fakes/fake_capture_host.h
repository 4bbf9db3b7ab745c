#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sensor/capture_worker.h"
#include "sensor/sensor_link.h"

// The dialog's close operation as the capture loop relies on it: one critical section that
// closes an open device once.
inline void CloseDeviceLikeDialog(DeviceState& device) {
    std::unique_lock lock(device.m_mutex);
    if (!device.m_bDeviceOpen) return;
    device.m_bDeviceOpen = false;
    device.m_bCapturing = false;
    ++device.m_nCloses;
    device.m_link.CloseSession(lock);
}

// The dialog's open operation without its texts: lookup, session, flags.
inline bool OpenDeviceLikeDialog(DeviceState& device) {
    std::lock_guard lock(device.m_mutex);
    if (!device.m_link.FindSensorInterface() || device.m_link.OpenSession() < 0) {
        device.m_bDeviceOpen = false;
        return false;
    }
    device.m_bDeviceOpen = true;
    device.m_bCapturing = true;
    return true;
}

// Logs what the loop asks of its host: "status <text>", "show", and "end <n>" with the close
// count the loop started from. Every end closes the device, as a host that never runs two loops
// may; which of two overlapping loops may close is the dialog's rule, and its tests drive the
// real dialog (tests/ui).
class FakeCaptureHost : public ICaptureHost {
  public:
    explicit FakeCaptureHost(DeviceState& device) : m_device(device) {}

    void SetStatusText(std::string_view text) override { Record("status " + std::string(text)); }
    void ShowFrame() override {
        Record("show");
        if (onShowFrame) onShowFrame();
    }
    void EndCaptureLoop(std::uint64_t closesAtLoopStart) override {
        CloseDeviceLikeDialog(m_device);
        Record("end " + std::to_string(closesAtLoopStart));
    }

    std::vector<std::string> Calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    // Waits (really) until loops have ended this many times.
    void WaitForEnds(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ends >= count; });
    }

    std::function<void()> onShowFrame;

  private:
    void Record(std::string call) {
        std::lock_guard lock(m_mutex);
        if (call.starts_with("end ")) ++m_ends;
        m_calls.push_back(std::move(call));
        m_changed.notify_all();
    }

    DeviceState& m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    int m_ends = 0;
};
