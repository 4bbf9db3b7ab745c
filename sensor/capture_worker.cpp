/*
 * Runs the capture worker thread and stops it. Start launches Run once, through the injected
 * starter or a std::thread. Run hands the thread to CaptureThreadProc and then sets the end flag
 * under m_stateMutex. Stop clears the capture flag, posts the quit message and keeps cancelling
 * until that flag is set.
 */
#include "sensor/capture_worker.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "sensor/capture_loop.h"

namespace {
// A cancel sent just before the capture call blocks can be missed; Stop repeats it at this pace.
constexpr std::chrono::milliseconds kCancelRepeat{20};
}  // namespace

CaptureWorker::CaptureWorker(DeviceState& device, ICaptureHost& host, IClock& clock,
                             ThreadStarter startThread)
    : m_device(device), m_host(host), m_clock(clock), m_startThread(std::move(startThread)) {}

CaptureWorker::~CaptureWorker() {
    Stop();
}

bool CaptureWorker::Start() {
    std::lock_guard lock(m_stateMutex);
    if (m_bStarted) return true;
    // Reset before the thread starts, because a previous run leaves it true; otherwise a later
    // Stop would return at once instead of waiting for this run.
    m_bEnded = false;
    if (m_startThread) {
        m_bStarted = m_startThread([this] { Run(); });
        return m_bStarted;
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    m_bStarted = true;
    return true;
}

void CaptureWorker::PostStart() {
    m_queue.Post(WM_START_CAPTURE);
}

void CaptureWorker::Run() {
    CaptureThreadProc(m_queue, m_device, m_host, m_clock);
    std::lock_guard lock(m_stateMutex);
    m_bEnded = true;
    m_ended.notify_all();
}

void CaptureWorker::Stop() {
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_bStarted) return;
    }
    {
        std::lock_guard deviceLock(m_device.m_mutex);
        m_device.m_bCapturing = false;
    }
    m_queue.Post(kWorkerQuit);
    std::unique_lock lock(m_stateMutex);
    // Each pass releases m_stateMutex first, so the two mutexes are never held together. It then
    // cancels a blocked capture under the device mutex and waits at most 20 ms for Run to report
    // its end.
    while (!m_bEnded) {
        lock.unlock();
        {
            std::lock_guard deviceLock(m_device.m_mutex);
            m_device.m_link.CancelCapture();
        }
        lock.lock();
        m_ended.wait_for(lock, kCancelRepeat);
    }
    m_bStarted = false;
    lock.unlock();
    if (m_thread.joinable()) m_thread.join();
}
