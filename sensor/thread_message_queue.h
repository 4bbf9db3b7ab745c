#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

// The worker thread's message queue. It exists before the thread first waits on it, so a
// message posted early is held until it is taken, never lost.
class ThreadMessageQueue {
  public:
    // Any thread. Both message parameters of the original are always 0, so only the id travels.
    void Post(std::uint32_t message);

    // The owning thread: blocks until a message is there and takes the oldest.
    std::uint32_t Wait();

  private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::uint32_t> m_messages;
};
