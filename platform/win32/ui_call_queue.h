#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

// Window calls made on any thread, applied on the window's thread in the order they were made.
// A call from another thread is queued and the window is sent one private message to run the
// queue; a call on the window's thread first runs whatever is queued, then itself, so a call
// never overtakes an earlier one. Nothing waits for the window thread.
class UiCallQueue {
  public:
    // On the window's thread, once the window exists.
    void Attach(HWND window, UINT runMessage);
    // On the window's thread, as the window goes: later and pending calls are dropped.
    void Detach();

    void Run(std::function<void()> call);
    // The private message's handler.
    void RunPending();
    bool OnWindowThread() const { return GetCurrentThreadId() == m_thread; }

  private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
    HWND m_window = nullptr;
    UINT m_message = 0;
    DWORD m_thread = 0;
    bool m_messagePending = false;
};
