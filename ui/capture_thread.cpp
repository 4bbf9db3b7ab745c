// The capture worker's thread: started at initialisation, stopped before the frame store goes.
#include <utility>

#include "ui/veltrin_dlg.h"
#include "ui/veltrin_dlg_impl.h"

bool CVeltrinDlg::StartWorker() {
    Impl& impl = *m_impl;
    auto body = [this] {
        CaptureThreadProc(*this, m_device, m_impl->workerQueue, m_services.clock);
        std::lock_guard lock(m_impl->workerMutex);
        m_impl->workerDone = true;
        m_impl->workerEnded.notify_all();
    };
    if (m_services.startThread) {
        impl.workerStarted = m_services.startThread(std::move(body));
        return impl.workerStarted;
    }
    try {
        impl.workerThread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    impl.workerStarted = true;
    return true;
}

void CVeltrinDlg::PostStartCapture() {
    m_impl->workerQueue.Post(WM_START_CAPTURE);
}

void CVeltrinDlg::StopWorker() {
    Impl& impl = *m_impl;
    if (!impl.workerStarted) return;
    impl.workerStarted = false;
    {
        // Clearing the flag under the device lock ends the loop at its next check; the cancel
        // frees a capture that would otherwise wait for a finger that never comes.
        std::lock_guard lock(m_device.m_mutex);
        m_device.m_bCapturing = false;
        m_device.m_link.CancelCapture();
    }
    impl.workerQueue.Post(kWorkerQuit);
    {
        std::unique_lock lock(impl.workerMutex);
        impl.workerEnded.wait(lock, [&impl] { return impl.workerDone; });
    }
    if (impl.workerThread.joinable()) impl.workerThread.join();
}
