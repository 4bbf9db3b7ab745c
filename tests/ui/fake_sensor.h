#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sensor/biometric_service.h"
#include "sensor/clock.h"
#include "sensor/device_catalog.h"

// A biometric service that keeps the books the dialog's invariants are checked against:
// sessions opened and closed, captures on sessions that are not open, double closes.
class FakeBiometrics final : public IBiometricService {
  public:
    // BlockUntilCancelled waits for a finger that never comes; Paced delivers a sample after a
    // short wait unless cancelled; Sample delivers at once; Fail reports a bad capture.
    enum class CaptureMode { BlockUntilCancelled, Paced, Sample, Fail };

    BioStatus OpenSession(BioSessionHandle& session) override;
    CaptureResult CaptureSample(BioSessionHandle session) override;
    void CancelCapture(BioSessionHandle session) override;
    void CloseSession(BioSessionHandle session) override;

    void SetOpenFails(bool fails);
    void SetCaptureMode(CaptureMode mode);
    void SetSample(std::vector<std::uint8_t> vendorData);

    int Opened() const;
    int Closed() const;
    int OpenNow() const;
    int CapturesOnClosedSessions() const;
    int BadCloses() const;
    int CapturesRunning() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    BioSessionHandle m_next = 1;
    std::set<BioSessionHandle> m_open;
    std::set<BioSessionHandle> m_cancelled;
    int m_opened = 0;
    int m_closed = 0;
    int m_capturesOnClosed = 0;
    int m_badCloses = 0;
    int m_running = 0;
    bool m_openFails = false;
    CaptureMode m_mode = CaptureMode::BlockUntilCancelled;
    std::vector<std::uint8_t> m_sample = std::vector<std::uint8_t>(96 * 96, 0x80);
};

// One reader that is plugged in or not, and a few other present devices.
class FakeCatalog final : public IDeviceCatalog {
  public:
    ReaderLookup FirstReaderInterface(std::string& devicePath) override;
    std::unique_ptr<IPresentDeviceSet> PresentDevices() override;

    void SetPlugged(bool plugged);
    bool Plugged() const;

  private:
    mutable std::mutex m_mutex;
    bool m_plugged = true;
};

class NoWaitClock final : public IClock {
  public:
    void Sleep(std::chrono::milliseconds) override {}
};
