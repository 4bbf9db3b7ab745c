#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/fingerprint_synth.h"
#include "platform/sim/sim_models.h"
#include "sensor/biometric_service.h"
#include "sensor/device_catalog.h"

// What a host turns into OnDeviceChange: arrival 0x8000, removal-complete 0x8004.
enum class SimDeviceEvent { Arrival, Removal };

enum class SimFault {
    BadCapture,          // WINBIO_E_BAD_CAPTURE with the fault's reject detail
    DeviceFailure,       // WINBIO_E_DEVICE_FAILURE
    Canceled,            // WINBIO_E_CANCELED
    OtherFailure,        // the fault's status
    SizeFitsNoRule,      // success with a 97-byte sample, which no size rule takes
    VanishAfterCapture,  // success, then the module drops out of the presence scan
};

// One injected outcome; each applies to one capture, in the order injected.
struct SimCaptureFault {
    SimFault kind;
    std::uint32_t rejectDetail = 0;
    BioStatus status = kBioFail;
};

// What happened to sessions and captures; the counters behind the invariants the station keeps
// (every session opened is closed once, no capture on or close under a closed session).
struct SimStats {
    std::uint64_t sessionsOpened = 0;
    std::uint64_t sessionsClosed = 0;
    std::uint64_t openSessions = 0;
    std::uint64_t capturesStarted = 0;
    std::uint64_t capturesDelivered = 0;
    std::uint64_t capturesCanceled = 0;
    std::uint64_t capturesOnClosedSession = 0;  // on a handle that is not open
    std::uint64_t closesDuringCapture = 0;      // a session closed while a capture ran on it
    std::uint64_t closesOfUnknownSession = 0;   // closed twice, or never opened
    std::uint64_t presenceScans = 0;
};

// The simulated sensor module: a biometric service and a device catalog in one, for a USB
// module of vendor 0x6310 that can be plugged and unplugged. It serves synthetic fingerprints
// in the model's raw layout after a capture time (interruptible by cancel and unplug). All
// calls are safe from any thread; the event callback runs on the thread that plugs or unplugs.
class SimSensorModule final : public IBiometricService, public IDeviceCatalog {
  public:
    explicit SimSensorModule(SimModel model = SimModel::k6316, std::uint32_t seed = 1);
    ~SimSensorModule() override;
    SimSensorModule(const SimSensorModule&) = delete;
    SimSensorModule& operator=(const SimSensorModule&) = delete;

    // IBiometricService
    BioStatus OpenSession(BioSessionHandle& session) override;
    CaptureResult CaptureSample(BioSessionHandle session) override;
    void CancelCapture(BioSessionHandle session) override;
    void CloseSession(BioSessionHandle session) override;

    // IDeviceCatalog
    ReaderLookup FirstReaderInterface(std::string& devicePath) override;
    std::unique_ptr<IPresentDeviceSet> PresentDevices() override;

    // Plugging: an arrival or removal event follows each change; repeating a state does nothing.
    // Plugging in again brings back a module that vanished from the presence scan. The model
    // changes only while unplugged. Destroy the module only when none of its calls is running.
    void Plug();
    void Plug(SimModel model);
    void Unplug();
    bool Plugged() const;
    void SetEventSink(std::function<void(SimDeviceEvent)> sink);

    // How long a capture takes (120 ms unless set; 0 in tests).
    void SetCaptureTime(std::chrono::milliseconds duration);
    // While set, captures wait until cancelled, unplugged or released by clearing it.
    void SetCapturesBlock(bool block);
    void InjectCaptureFault(SimCaptureFault fault);
    // Drops the faults not yet used, injected lookup failures included.
    void ClearInjectedFaults();
    void SetOpenFails(bool fails);
    // The next reader lookup ends this way instead of finding the module (one lookup each).
    void InjectLookupFailure(ReaderLookup failure);

    // Devices besides the module in the presence scan, listed before it.
    void SetOtherDeviceCount(std::size_t count);
    void AddOtherDevice(std::string instanceId);

    SimModel Model() const;
    std::string DevicePath() const;
    std::string InstanceId() const;
    SimStats Stats() const;
    // The picture of the last delivered sample, row 0 first, before the model's layout.
    std::vector<std::uint8_t> LastImage() const;
    // Waits (really) until a capture is blocked in the module or the time is up.
    bool WaitForCaptureStarted(std::chrono::milliseconds timeout);

  private:
    struct ActiveCapture {
        BioSessionHandle session;
        bool canceled = false;
        bool sessionClosed = false;
    };

    void ChangePlugged(bool plugged, SimDeviceEvent event);
    CaptureResult Deliver(const SimCaptureFault* fault, std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    SimModel m_model;
    std::string m_serial;
    FingerprintSynth m_synth;
    bool m_plugged = false;
    bool m_vanished = false;
    bool m_block = false;
    bool m_openFails = false;
    std::chrono::milliseconds m_captureTime{120};
    std::deque<SimCaptureFault> m_faults;
    std::deque<ReaderLookup> m_lookupFailures;
    std::vector<std::string> m_otherIds;
    std::set<BioSessionHandle> m_sessions;
    BioSessionHandle m_nextSession = 1;
    std::list<ActiveCapture> m_active;
    std::vector<std::uint8_t> m_lastImage;
    SimStats m_stats;
    std::function<void(SimDeviceEvent)> m_sink;
};
