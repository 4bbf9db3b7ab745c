/*
 * Simulates the sensor module behind both the biometric-service and the device-catalog interfaces,
 * with every member guarded by one mutex. A capture registers itself in the active list and waits
 * on the condition variable. Cancel, close, unplug and the block switch flag or wake it, and it
 * then reports how it ended. Injected capture faults and lookup failures sit in FIFO queues, and
 * each use takes the front entry. Frames are synthesised with the lock released, and plugging
 * changes the presence scan and fires the event sink outside the lock.
 */
#include "platform/sim/sim_sensor_module.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "platform/sim/sim_present_devices.h"

namespace {
constexpr BioStatus kInvalidHandle = static_cast<BioStatus>(0x80070006u);  // E_HANDLE
constexpr std::size_t kSizeFittingNoRule = 97;

// Owns the delivered bytes; VendorData is a view into them and is valid while the sample lives.
class SimSample final : public IRawSample {
  public:
    explicit SimSample(std::vector<std::uint8_t> data) : m_data(std::move(data)) {}
    std::span<const std::uint8_t> VendorData() const override { return m_data; }

  private:
    std::vector<std::uint8_t> m_data;
};

// The sample stays empty, so callers see only the status and, for bad captures, the reject detail.
CaptureResult Failure(BioStatus status, std::uint32_t rejectDetail = 0) {
    CaptureResult result;
    result.status = status;
    result.rejectDetail = rejectDetail;
    return result;
}

CaptureResult Success(std::vector<std::uint8_t> data) {
    CaptureResult result;
    result.status = kBioOk;
    result.sample = std::make_unique<SimSample>(std::move(data));
    return result;
}

// The multiplier is odd, so the product taken modulo 2^32 differs for every seed. The text is
// "VLT" and eight hex digits, 11 characters plus the NUL, which fits the 16-byte buffer.
std::string SerialFromSeed(std::uint32_t seed) {
    char text[16];
    std::snprintf(text, sizeof text, "VLT%08X", seed * 2654435761u);
    return text;
}
}  // namespace

// Odd seeds draw loops and even seeds draw whorls; the default seed 1 gives a loop.
SimSensorModule::SimSensorModule(SimModel model, std::uint32_t seed)
    : m_model(model),
      m_serial(SerialFromSeed(seed)),
      m_synth(seed % 2 != 0 ? FingerprintSynth::Pattern::Loop : FingerprintSynth::Pattern::Whorl,
              seed) {}

SimSensorModule::~SimSensorModule() = default;

BioStatus SimSensorModule::OpenSession(BioSessionHandle& session) {
    std::lock_guard lock(m_mutex);
    if (m_openFails || !m_plugged) return kBioFail;
    // Handle 0 is never issued: once the counter wraps to 0 it is stepped to 1.
    if (m_nextSession == 0) ++m_nextSession;
    const BioSessionHandle handle = m_nextSession++;
    m_sessions.insert(handle);
    ++m_stats.sessionsOpened;
    session = handle;
    return kBioOk;
}

CaptureResult SimSensorModule::CaptureSample(BioSessionHandle session) {
    std::unique_lock lock(m_mutex);
    if (m_sessions.count(session) == 0) {
        ++m_stats.capturesOnClosedSession;
        return Failure(kInvalidHandle);
    }
    if (!m_plugged) return Failure(WINBIO_E_DEVICE_FAILURE);
    ++m_stats.capturesStarted;
    // A list keeps this iterator valid while other captures are added and erased. The notify wakes
    // WaitForCaptureStarted.
    const auto capture = m_active.insert(m_active.end(), ActiveCapture{session});
    m_changed.notify_all();

    const auto deadline = std::chrono::steady_clock::now() + m_captureTime;
    const auto interrupted = [&] {
        return capture->canceled || capture->sessionClosed || !m_plugged;
    };
    // With the block switch set, the loop waits only for a notification. Otherwise it waits until
    // the deadline, and a timeout ends the capture unless the switch was set meanwhile. A capture
    // time of 0 gives a deadline already past, so the first wait times out at once.
    while (!interrupted()) {
        if (m_block) {
            m_changed.wait(lock);
        } else if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            if (!m_block) break;
        }
    }
    // Copied before erasing, because the flags are read after the list entry is gone.
    const ActiveCapture done = *capture;
    m_active.erase(capture);

    if (done.canceled) {
        ++m_stats.capturesCanceled;
        return Failure(WINBIO_E_CANCELED);
    }
    if (done.sessionClosed) return Failure(kInvalidHandle);
    if (!m_plugged) return Failure(WINBIO_E_DEVICE_FAILURE);

    // Faults are consumed only by captures that ran to the end; a cancelled, closed or unplugged
    // capture leaves the queue as it was.
    std::optional<SimCaptureFault> fault;
    if (!m_faults.empty()) {
        fault = m_faults.front();
        m_faults.pop_front();
    }
    if (fault) {
        switch (fault->kind) {
            case SimFault::BadCapture:
                return Failure(WINBIO_E_BAD_CAPTURE, fault->rejectDetail);
            case SimFault::DeviceFailure:
                return Failure(WINBIO_E_DEVICE_FAILURE);
            case SimFault::Canceled:
                return Failure(WINBIO_E_CANCELED);
            case SimFault::OtherFailure:
                return Failure(fault->status);
            case SimFault::SizeFitsNoRule:
                ++m_stats.capturesDelivered;
                return Success(std::vector<std::uint8_t>(kSizeFittingNoRule, 0x80));
            // Breaks out to deliver an ordinary frame, with the module already left out of the
            // presence scan.
            case SimFault::VanishAfterCapture:
                m_vanished = true;
                break;
        }
    }

    // The layout is read under the lock, but synthesis and layout conversion run unlocked, so
    // cancels, closes and plugging are not held up by a frame.
    const SimLayout layout = LayoutOf(m_model);
    lock.unlock();
    std::vector<std::uint8_t> image = m_synth.NextFrame(layout.width, layout.height);
    std::vector<std::uint8_t> raw = InLayout(image, layout);
    lock.lock();
    m_lastImage = std::move(image);
    ++m_stats.capturesDelivered;
    return Success(std::move(raw));
}

// Only captures already running are flagged. A cancel with none running is not remembered for a
// later capture.
void SimSensorModule::CancelCapture(BioSessionHandle session) {
    std::lock_guard lock(m_mutex);
    for (ActiveCapture& capture : m_active) {
        if (capture.session == session) capture.canceled = true;
    }
    m_changed.notify_all();
}

void SimSensorModule::CloseSession(BioSessionHandle session) {
    std::lock_guard lock(m_mutex);
    // An unknown or already closed handle is only counted, and no waiting capture is woken.
    if (m_sessions.erase(session) == 0) {
        ++m_stats.closesOfUnknownSession;
        return;
    }
    ++m_stats.sessionsClosed;
    // Each capture on this session ends with the invalid-handle status once it is woken.
    for (ActiveCapture& capture : m_active) {
        if (capture.session == session) {
            capture.sessionClosed = true;
            ++m_stats.closesDuringCapture;
        }
    }
    m_changed.notify_all();
}

ReaderLookup SimSensorModule::FirstReaderInterface(std::string& devicePath) {
    std::lock_guard lock(m_mutex);
    // Injected failures come first, even when the module is unplugged; devicePath is written only
    // on Found.
    if (!m_lookupFailures.empty()) {
        const ReaderLookup failure = m_lookupFailures.front();
        m_lookupFailures.pop_front();
        return failure;
    }
    if (!m_plugged) return ReaderLookup::NoInterface;
    devicePath = SimDevicePath(m_model, m_serial);
    return ReaderLookup::Found;
}

std::unique_ptr<IPresentDeviceSet> SimSensorModule::PresentDevices() {
    std::vector<std::string> ids;
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.presenceScans;
        // The other devices come first and the module last. The vector is a snapshot, so a later
        // plug or unplug does not change a set already handed out.
        ids.reserve(m_otherIds.size() + 1);
        ids = m_otherIds;
        if (m_plugged && !m_vanished) ids.push_back(SimInstanceId(m_model, m_serial));
    }
    return std::make_unique<SimPresentDeviceSet>(std::move(ids));
}

void SimSensorModule::ChangePlugged(bool plugged, SimDeviceEvent event) {
    std::function<void(SimDeviceEvent)> sink;
    {
        std::lock_guard lock(m_mutex);
        // Repeating the current state returns before any event. The sink is copied under the lock
        // and called after it is released, so it may call back into the module without deadlock. A
        // change also clears the vanished flag and wakes waiting captures, which end with a device
        // failure on an unplug.
        if (m_plugged == plugged) return;
        m_plugged = plugged;
        m_vanished = false;
        sink = m_sink;
        m_changed.notify_all();
    }
    if (sink) sink(event);
}

void SimSensorModule::Plug() {
    ChangePlugged(true, SimDeviceEvent::Arrival);
}

void SimSensorModule::Plug(SimModel model) {
    {
        std::lock_guard lock(m_mutex);
        // While the module is plugged, the model is kept and the following Plug does nothing.
        if (!m_plugged) m_model = model;
    }
    Plug();
}

void SimSensorModule::Unplug() {
    ChangePlugged(false, SimDeviceEvent::Removal);
}

bool SimSensorModule::Plugged() const {
    std::lock_guard lock(m_mutex);
    return m_plugged;
}

void SimSensorModule::SetEventSink(std::function<void(SimDeviceEvent)> sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void SimSensorModule::SetCaptureTime(std::chrono::milliseconds duration) {
    std::lock_guard lock(m_mutex);
    m_captureTime = duration;
}

void SimSensorModule::SetCapturesBlock(bool block) {
    std::lock_guard lock(m_mutex);
    m_block = block;
    // Wakes blocked captures. Once the switch is cleared, each capture waits for its original
    // deadline again and ends at once if that has passed.
    m_changed.notify_all();
}

void SimSensorModule::InjectCaptureFault(SimCaptureFault fault) {
    std::lock_guard lock(m_mutex);
    m_faults.push_back(fault);
}

void SimSensorModule::ClearInjectedFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    m_lookupFailures.clear();
}

void SimSensorModule::SetOpenFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_openFails = fails;
}

void SimSensorModule::InjectLookupFailure(ReaderLookup failure) {
    std::lock_guard lock(m_mutex);
    m_lookupFailures.push_back(failure);
}

void SimSensorModule::SetOtherDeviceCount(std::size_t count) {
    std::lock_guard lock(m_mutex);
    m_otherIds = OtherDeviceIds(count);
}

void SimSensorModule::AddOtherDevice(std::string instanceId) {
    std::lock_guard lock(m_mutex);
    m_otherIds.push_back(std::move(instanceId));
}

SimModel SimSensorModule::Model() const {
    std::lock_guard lock(m_mutex);
    return m_model;
}

std::string SimSensorModule::DevicePath() const {
    std::lock_guard lock(m_mutex);
    return SimDevicePath(m_model, m_serial);
}

std::string SimSensorModule::InstanceId() const {
    std::lock_guard lock(m_mutex);
    return SimInstanceId(m_model, m_serial);
}

SimStats SimSensorModule::Stats() const {
    std::lock_guard lock(m_mutex);
    SimStats stats = m_stats;
    // The open-session count is taken from the live set at read time, not kept as a counter.
    stats.openSessions = m_sessions.size();
    return stats;
}

std::vector<std::uint8_t> SimSensorModule::LastImage() const {
    std::lock_guard lock(m_mutex);
    return m_lastImage;
}

bool SimSensorModule::WaitForCaptureStarted(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // Returns true at once if a capture is already active; otherwise the notify in CaptureSample
    // ends the wait.
    return m_changed.wait_for(lock, timeout, [this] { return !m_active.empty(); });
}
