/*
 * Real pauses for the worker: blocks the calling thread for the duration.
 */
#include "sensor/clock.h"

#include <thread>

void SystemClock::Sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}
