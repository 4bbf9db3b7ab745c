/*
 * Backs the sensor tests with an IBiometricService whose results come from deques, each consumed
 * front first, and fall back to defaults when empty. Each successful open hands out the next
 * handle from 100 upward and records it as open. CaptureSample and CancelCapture meet through the
 * capturing set and a condition variable, so a blocked capture returns only when a cancel names
 * its session. The counters and log let tests check how sessions were used after the code under
 * test has run.
 */
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sensor/biometric_service.h"

// A scripted biometric service. Opens succeed and captures deliver a 96 x 96 sample unless
// scripted otherwise; every call is logged, and the session bookkeeping tells whether each
// session was closed exactly once and never under a capture.
class FakeBiometricService : public IBiometricService {
  public:
    // The default data is 9216 bytes, which is 96 x 96.
    struct Capture {
        BioStatus status = kBioOk;
        std::uint32_t rejectDetail = 0;
        std::vector<std::uint8_t> data = std::vector<std::uint8_t>(9216, 0x40);
    };

    // A negative scripted status is a failure; the handle is then left as passed in and nothing is
    // counted as opened.
    BioStatus OpenSession(BioSessionHandle& session) override {
        std::lock_guard lock(m_mutex);
        BioStatus status = kBioOk;
        if (!openResults.empty()) {
            status = openResults.front();
            openResults.pop_front();
        }
        log.push_back(status < 0 ? "open-failed" : "open");
        if (status < 0) return status;
        session = m_next++;
        m_open.insert(session);
        ++opened;
        return status;
    }

    // A capture on an unknown or closed session is only counted, never refused.
    CaptureResult CaptureSample(BioSessionHandle session) override {
        std::unique_lock lock(m_mutex);
        log.push_back("capture");
        if (m_open.count(session) == 0) ++capturesOnClosedSession;
        m_capturing.insert(session);
        ++captures;
        m_changed.notify_all();
        // The hook is copied and run with the fake's own mutex released, so it may call back into
        // the fake, for example OpenSession.
        if (onCapture) {
            const auto hook = onCapture;
            lock.unlock();
            hook();
            lock.lock();
        }
        bool canceled = false;
        // Waits until CancelCapture records this session, then consumes that cancel so a later
        // capture blocks again.
        if (blockCaptures) {
            m_changed.wait(lock, [&] { return m_cancels.count(session) != 0; });
            m_cancels.erase(session);
            canceled = true;
        }
        m_capturing.erase(session);
        log.push_back("capture-end");
        CaptureResult result;
        // A canceled capture returns no sample and leaves the capture script untouched.
        if (canceled) {
            result.status = WINBIO_E_CANCELED;
            return result;
        }
        Capture next;
        if (!captureResults.empty()) {
            next = captureResults.front();
            captureResults.pop_front();
        }
        result.status = next.status;
        result.rejectDetail = next.rejectDetail;
        // A sample is attached only for a non-negative status, as real success includes positive
        // values.
        if (next.status >= 0) result.sample = std::make_unique<Sample>(std::move(next.data));
        return result;
    }

    // A cancel is recorded only while the session is capturing; one that arrives earlier has no
    // effect.
    void CancelCapture(BioSessionHandle session) override {
        std::lock_guard lock(m_mutex);
        log.push_back("cancel");
        if (m_capturing.count(session) != 0) m_cancels.insert(session);
        m_changed.notify_all();
    }

    // A close is counted even for an unknown session, so opened equals closed only if no such
    // close happened.
    void CloseSession(BioSessionHandle session) override {
        std::lock_guard lock(m_mutex);
        log.push_back("close");
        if (m_capturing.count(session) != 0) ++closesDuringCapture;
        if (m_open.erase(session) == 0) ++closesOfUnknownSession;
        ++closed;
    }

    void WaitUntilCapturing() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_capturing.empty(); });
    }

    std::size_t OpenSessions() {
        std::lock_guard lock(m_mutex);
        return m_open.size();
    }

    // Script and counters; set them before the code under test runs on another thread.
    std::deque<BioStatus> openResults;
    std::deque<Capture> captureResults;
    bool blockCaptures = false;       // captures wait for a cancel
    std::function<void()> onCapture;  // runs inside the capture, device lock released
    std::vector<std::string> log;
    int opened = 0;
    int closed = 0;
    int captures = 0;
    int capturesOnClosedSession = 0;
    int closesDuringCapture = 0;
    int closesOfUnknownSession = 0;

  private:
    class Sample : public IRawSample {
      public:
        explicit Sample(std::vector<std::uint8_t> data) : m_data(std::move(data)) {}
        std::span<const std::uint8_t> VendorData() const override { return m_data; }

      private:
        std::vector<std::uint8_t> m_data;
    };

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Handles start at 100, so a valid session is never 0, the value tests take to mean "no
    // session".
    BioSessionHandle m_next = 100;
    std::set<BioSessionHandle> m_open;
    // A multiset, so overlapping captures on one session each add and remove their own entry.
    std::multiset<BioSessionHandle> m_capturing;
    std::set<BioSessionHandle> m_cancels;
};
