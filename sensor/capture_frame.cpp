/*
 * Runs one capture on the open session while the device lock is released, then writes the sample
 * into the shared frame. CaptureFrame takes the device lock held and returns with it held again.
 * In between, it marks the capture as running so that other holders of the lock can see it, then
 * clears the mark and wakes waiters on m_captureIdle.
 */
#include <string>

#include "frame/frame_store.h"
#include "sensor/diagnostics.h"
#include "sensor/geometry_preset.h"
#include "sensor/sample_geometry.h"
#include "sensor/sensor_link.h"

namespace {
void PrintCaptureFailure(const CaptureResult& result) {
    // The status is cast to unsigned so the HRESULT prints as hex.
    const auto code = static_cast<unsigned>(result.status);
    switch (result.status) {
        case WINBIO_E_BAD_CAPTURE:
            PrintDiagnostic("\n Bad capture; reason: %d\n",
                            static_cast<int>(static_cast<std::int32_t>(result.rejectDetail)));
            break;
        case WINBIO_E_DEVICE_FAILURE:
            PrintDiagnostic("\n 生物识别传感器失败; reason:0x%04X\n", code);
            break;
        case WINBIO_E_CANCELED:
            PrintDiagnostic("\n 生物识别操作在可以完成之前被取消; reason:0x%04X\n", code);
            break;
        default:
            PrintDiagnostic("\n WinBioCaptureSample failed. hr = 0x%x\n", code);
            break;
    }
}

bool StoreSample(const CaptureResult& result, std::uint8_t* frame, std::int32_t& width,
                 std::int32_t& height) {
    if (result.status < 0) {
        PrintCaptureFailure(result);
        return false;
    }
    if (!result.sample) return false;
    // The frame and its size are shared, so they are written only under g_frameMutex.
    std::lock_guard frameLock(g_frameMutex);
    return ApplySizeRules(result.sample->VendorData(), frame, width, height);
}
}  // namespace

bool SensorLink::CaptureFrame(std::unique_lock<std::mutex>& deviceLock, std::uint8_t* frame,
                              std::int32_t& width, std::int32_t& height) {
    // Returns with nothing changed when there is no session or no frame.
    if (m_hSession == 0 || frame == nullptr) return false;

    const std::optional<FrameSize> preset =
        m_pDetail ? PresetForDevicePath(m_pDetail->DevicePath) : std::nullopt;
    // Kept locally because m_hSession may be replaced while the lock is released.
    const BioSessionHandle session = m_hSession;
    m_bCaptureRunning = true;
    m_captureSession = session;
    deviceLock.unlock();

    // For a device with a preset, the preset size is written first and is what ApplySizeRules is
    // handed.
    if (preset) {
        std::lock_guard frameLock(g_frameMutex);
        width = preset->width;
        height = preset->height;
    }
    CaptureResult result = m_service.CaptureSample(session);
    const bool stored = StoreSample(result, frame, width, height);
    result.sample.reset();  // the sample goes back to the service before the session may close

    deviceLock.lock();
    m_bCaptureRunning = false;
    m_captureSession = 0;
    m_captureIdle.notify_all();
    // An open during the capture replaced the session and left this one for us to close.
    if (m_hSession != session) m_service.CloseSession(session);
    return stored;
}
