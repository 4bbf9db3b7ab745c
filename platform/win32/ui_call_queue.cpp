/*
 * Run either applies a call on the window thread after draining the queue, or appends it under the
 * mutex and posts the run message only when none is outstanding. RunPending drains the queue one
 * call at a time.
 */
#include "platform/win32/ui_call_queue.h"

#include <utility>

void UiCallQueue::Attach(HWND window, UINT runMessage) {
    std::lock_guard lock(m_mutex);
    m_window = window;
    m_message = runMessage;
    m_thread = GetCurrentThreadId();
}

void UiCallQueue::Detach() {
    std::lock_guard lock(m_mutex);
    m_window = nullptr;
    m_calls.clear();
}

void UiCallQueue::Run(std::function<void()> call) {
    if (OnWindowThread()) {
        RunPending();
        bool attached = false;
        {
            std::lock_guard lock(m_mutex);
            attached = m_window != nullptr;
        }
        if (attached) call();
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_window == nullptr) return;
    m_calls.push_back(std::move(call));
    if (!m_messagePending) {
        // A failed post leaves m_messagePending false, so the next Run posts again.
        m_messagePending = PostMessageW(m_window, m_message, 0, 0) != FALSE;
    }
}

void UiCallQueue::RunPending() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_mutex);
            m_messagePending = false;
            if (m_calls.empty() || m_window == nullptr) return;
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        // The call runs outside the lock, so it may itself call Run.
        call();
    }
}
