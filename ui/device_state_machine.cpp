// The device state machine: open and close requests from the button, device notifications
// and the end of the capture loop. Every step runs under the device lock, and the texts are set
// inside it, so the window shows them in the order the state changed.
#include "ui/control_table.h"
#include "ui/texts.h"
#include "ui/veltrin_dlg.h"
#include "ui/veltrin_dlg_impl.h"

bool CVeltrinDlg::OpenSensorSession() {
    std::unique_lock lock(m_device.m_mutex);
    return OpenSensorSessionLocked(lock);
}

bool CVeltrinDlg::OpenSensorSessionLocked(std::unique_lock<std::mutex>&) {
    // Once the window is going away nothing may open a session that no one would close.
    if (m_bDestroyed) return false;
    SensorLink& link = m_device.m_link;
    // A session still held is closed by the link once the new one is open, or by the capture
    // running on it when that returns, so none is lost.
    const bool opened = link.FindSensorInterface() && link.OpenSession() >= 0;
    if (!opened) {
        m_device.m_bDeviceOpen = false;
        m_services.window.SetControlText(IDC_STATUS, texts::kOpenFailed);
        return false;
    }
    m_device.m_bDeviceOpen = true;
    m_services.window.SetControlText(IDC_STATUS, texts::kOpenSucceeded);
    OnCaptureLocked();
    return true;
}

void CVeltrinDlg::OpenDevice() {
    std::unique_lock lock(m_device.m_mutex);
    OpenDeviceLocked(lock);
}

void CVeltrinDlg::OpenDeviceLocked(std::unique_lock<std::mutex>& lock) {
    if (!OpenSensorSessionLocked(lock)) return;
    m_crBanner = kBannerOpenColour;
    IDialogWindow& window = m_services.window;
    window.SetBannerColour(kBannerOpenColour);
    window.SetControlText(IDC_BANNER, texts::kBannerOpen);
    window.ShowControl(IDC_BANNER, true);
    window.SetControlText(IDC_OPEN_CLOSE, texts::kCloseDevice);
    m_device.m_bCapturing = true;
    m_impl->worker.PostStart();
}

void CVeltrinDlg::CloseDevice() {
    std::unique_lock lock(m_device.m_mutex);
    CloseDeviceLocked(lock);
}

void CVeltrinDlg::EndCaptureLoop(std::uint64_t closesAtLoopStart) {
    std::unique_lock lock(m_device.m_mutex);
    if (m_device.m_nCloses == closesAtLoopStart) CloseDeviceLocked(lock);
}

void CVeltrinDlg::CloseDeviceLocked(std::unique_lock<std::mutex>& lock) {
    SensorLink& link = m_device.m_link;
    if (!m_device.m_bDeviceOpen) {
        // No text changes here. A session can still be held while the device reads closed: an
        // open request whose lookup failed leaves the session it found in the link. The loop's
        // end or a removal gives it back rather than leaving it open behind a closed window.
        if (link.m_hSession != 0) link.CloseSession(lock);
        return;
    }
    m_device.m_bDeviceOpen = false;
    m_device.m_bCapturing = false;
    ++m_device.m_nCloses;
    // Cancels a capture blocked on the session and waits for it before closing.
    link.CloseSession(lock);
    m_crBanner = kBannerClosedColour;
    IDialogWindow& window = m_services.window;
    window.SetBannerColour(kBannerClosedColour);
    window.SetControlText(IDC_BANNER, texts::kBannerClosed);
    window.ShowControl(IDC_BANNER, false);
    window.SetControlText(IDC_STATUS, texts::kInsertDevice);
    window.SetControlText(IDC_OPEN_CLOSE, texts::kOpenDevice);
}

void CVeltrinDlg::OnOpenClose() {
    {
        std::unique_lock lock(m_device.m_mutex);
        if (m_device.m_bDeviceOpen) {
            CloseDeviceLocked(lock);
        } else {
            OpenDeviceLocked(lock);
        }
    }
    DoDataExchangeToControls();
}

void CVeltrinDlg::OnOpen() {
    OpenSensorSession();
}

void CVeltrinDlg::OnCapture() {
    std::lock_guard lock(m_device.m_mutex);
    OnCaptureLocked();
}

void CVeltrinDlg::OnCaptureLocked() {
    if (!m_device.m_bDeviceOpen) {
        m_services.window.SetControlText(IDC_STATUS, texts::kInsertDevice);
        return;
    }
    m_services.window.SetControlText(IDC_CAPTURE,
                                     m_device.m_bCapturing ? texts::kStop : texts::kCapture);
}

bool CVeltrinDlg::OnDeviceChange(std::uint32_t eventType) {
    // The event's data is not looked at: any arrival or removal-complete counts.
    if (eventType == DBT_DEVICEARRIVAL) {
        OpenDevice();
    } else if (eventType == DBT_DEVICEREMOVECOMPLETE) {
        CloseDevice();
    }
    return true;
}
