/*
 * A mutex-guarded FIFO of message ids: Post appends and wakes one waiter, and Wait sleeps until
 * the deque is non-empty, then pops the front.
 */
#include "sensor/thread_message_queue.h"

void ThreadMessageQueue::Post(std::uint32_t message) {
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(message);
    }
    m_posted.notify_one();
}

std::uint32_t ThreadMessageQueue::Wait() {
    std::unique_lock lock(m_mutex);
    m_posted.wait(lock, [this] { return !m_messages.empty(); });
    const std::uint32_t message = m_messages.front();
    m_messages.pop_front();
    return message;
}
