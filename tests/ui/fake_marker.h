/*
 * A test double for the instance marker that logs each call as a verb and the marker name, such as
 * "claim X", in call order. A single mutex guards the log, so tests can read it with Calls() while
 * other threads call in. Claim succeeds only when the fake was built with held false, and
 * RaiseRunningCopy always reports true.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/instance_marker.h"

// Records what start-up and the dialog do with the instance marker.
class FakeMarker final : public IInstanceMarker {
  public:
    explicit FakeMarker(bool held = false) : m_held(held) {}
    bool Claim(const std::string& markerName) override {
        std::lock_guard lock(m_mutex);
        m_calls.push_back("claim " + markerName);
        return !m_held;
    }
    bool RaiseRunningCopy(const std::string& markerName) override {
        std::lock_guard lock(m_mutex);
        m_calls.push_back("raise " + markerName);
        return true;
    }
    void MarkMainWindow(const std::string& markerName) override {
        std::lock_guard lock(m_mutex);
        m_calls.push_back("mark " + markerName);
    }
    void UnmarkMainWindow(const std::string& markerName) override {
        std::lock_guard lock(m_mutex);
        m_calls.push_back("unmark " + markerName);
    }
    std::vector<std::string> Calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

  private:
    mutable std::mutex m_mutex;
    bool m_held;
    std::vector<std::string> m_calls;
};
