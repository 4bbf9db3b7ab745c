#pragma once

#include <chrono>

// The worker's fixed pauses go through this, so tests run without real waits.
class IClock {
  public:
    virtual ~IClock() = default;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public IClock {
  public:
    void Sleep(std::chrono::milliseconds duration) override;
};
