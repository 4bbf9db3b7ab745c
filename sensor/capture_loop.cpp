#include "sensor/capture_loop.h"

#include "frame/frame_store.h"
#include "sensor/presence_scan.h"
#include "ui/texts.h"

namespace {
std::uint8_t* CurrentFrameBuffer() {
    std::lock_guard frameLock(g_frameMutex);
    return g_pFrame;
}

// One turn, from the capture flag test to the display step; false ends the loop.
bool RunTurn(DeviceState& device, ICaptureHost& host, IClock& clock) {
    std::uint8_t* const frame = CurrentFrameBuffer();
    std::unique_lock lock(device.m_mutex);
    if (!device.m_bCapturing) return false;
    SensorLink& link = device.m_link;

    if (!link.CaptureFrame(lock, frame, g_nFrameWidth, g_nFrameHeight)) {
        lock.unlock();
        host.SetStatusText(texts::kCaptureFailed);
        return false;
    }
    lock.unlock();
    host.SetStatusText(texts::kCaptureSucceeded);

    lock.lock();
    link.CloseSession(lock);
    lock.unlock();

    clock.Sleep(kReenumerationPause);
    if (!FindPresentSensor(link.Catalog())) return false;

    lock.lock();
    if (!link.FindSensorInterface()) return false;
    if (link.OpenSession() < 0) return false;
    const bool closedMeanwhile = !device.m_bDeviceOpen;
    if (closedMeanwhile) link.CloseSession(lock);
    lock.unlock();

    host.ShowFrame();
    return !closedMeanwhile;
}

std::uint64_t ClosesSoFar(DeviceState& device) {
    std::lock_guard lock(device.m_mutex);
    return device.m_nCloses;
}
}  // namespace

void CaptureLoop(DeviceState& device, ICaptureHost& host, IClock& clock) {
    const std::uint64_t closesAtStart = ClosesSoFar(device);
    while (RunTurn(device, host, clock)) {
    }
    host.EndCaptureLoop(closesAtStart);
    // The dialog's close leaves alone a session held while the device is marked closed (after
    // an open that failed while the loop ran); nobody would close it.
    std::unique_lock lock(device.m_mutex);
    if (!device.m_bDeviceOpen) device.m_link.CloseSession(lock);
}

int CaptureThreadProc(ThreadMessageQueue& queue, DeviceState& device, ICaptureHost& host,
                      IClock& clock) {
    clock.Sleep(kWorkerStartPause);
    for (;;) {
        const std::uint32_t message = queue.Wait();
        if (message == kWorkerQuit) return 1;
        if (message == WM_START_CAPTURE) CaptureLoop(device, host, clock);
    }
}
