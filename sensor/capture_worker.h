#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "sensor/clock.h"
#include "sensor/sensor_link.h"
#include "sensor/thread_message_queue.h"

inline constexpr std::uint32_t WM_START_CAPTURE = 2029;  // WM_USER + 1005
inline constexpr std::uint32_t kWorkerQuit = 0x0012;     // WM_QUIT

// What the capture loop asks of the dialog that runs it. Called on the worker thread, also
// while CaptureWorker::Stop waits for the worker, so a host must not need its UI thread to
// return from these calls.
class ICaptureHost {
  public:
    virtual ~ICaptureHost() = default;
    virtual void SetStatusText(std::string_view text) = 0;  // IDC_STATUS
    virtual void ShowFrame() = 0;
    // Every end of the loop comes here: closes the device like CloseDevice, unless a close has
    // happened since the loop started (DeviceState::m_nCloses moved past closesAtLoopStart).
    // That close already ended this run, and the device may have been opened again since, for
    // the loop its new open started. The test and the close are one critical section.
    virtual void EndCaptureLoop(std::uint64_t closesAtLoopStart) = 0;
};

// The capture worker thread with its message queue. Starts are held from construction on, so
// one posted before the thread first waits is kept.
class CaptureWorker {
  public:
    // Runs the thread body somewhere and tells whether that worked; empty means a std::thread.
    using ThreadStarter = std::function<bool(std::function<void()>)>;

    CaptureWorker(DeviceState& device, ICaptureHost& host, IClock& clock,
                  ThreadStarter startThread = {});
    ~CaptureWorker();  // Stop()
    CaptureWorker(const CaptureWorker&) = delete;
    CaptureWorker& operator=(const CaptureWorker&) = delete;

    // Starts the thread (once); false when it cannot be created.
    bool Start();

    // Posts WM_START_CAPTURE: one more run of the capture loop.
    void PostStart();

    // Ends the worker and waits for it: clears the capture flag, cancels a blocked capture and
    // posts the quit message. A loop that is past its capture still finishes its turn first.
    // Call it before the frame store is released. Does nothing when the thread never started.
    void Stop();

  private:
    void Run();

    DeviceState& m_device;
    ICaptureHost& m_host;
    IClock& m_clock;
    ThreadStarter m_startThread;
    ThreadMessageQueue m_queue;
    std::thread m_thread;

    std::mutex m_stateMutex;
    std::condition_variable m_ended;
    bool m_bStarted = false;
    bool m_bEnded = false;
};
