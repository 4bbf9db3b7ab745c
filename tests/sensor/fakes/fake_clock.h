#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "sensor/clock.h"

// Records the pauses instead of taking them; onSleep lets a test act "during" a pause.
class FakeClock : public IClock {
  public:
    void Sleep(std::chrono::milliseconds duration) override {
        std::function<void()> hook;
        {
            std::lock_guard lock(m_mutex);
            sleeps.push_back(duration);
            hook = onSleep;
        }
        if (hook) hook();
    }

    std::vector<std::chrono::milliseconds> Sleeps() {
        std::lock_guard lock(m_mutex);
        return sleeps;
    }

    std::function<void()> onSleep;
    std::vector<std::chrono::milliseconds> sleeps;

  private:
    std::mutex m_mutex;
};
