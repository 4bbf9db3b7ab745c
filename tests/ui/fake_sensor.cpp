/*
 * Implements the fake biometric service and the fake device catalog used by the UI tests.
 * FakeBiometrics hands out increasing session handles and keeps the sets of open and of cancelled
 * sessions. It counts opens, closes, bad closes and captures on sessions that are not open, all
 * under one mutex. A condition variable wakes blocked captures when a cancel or a mode change
 * arrives. FakeCatalog reports one fixed reader path, and a device set that holds the reader's
 * instance id only while plugged.
 */
#include "tests/ui/fake_sensor.h"

#include <cstring>

BioStatus FakeBiometrics::OpenSession(BioSessionHandle& session) {
    std::lock_guard lock(m_mutex);
    if (m_openFails) return kBioFail;
    // Handles start at 1 and only grow, so a closed handle is never issued again, and a second
    // close of it counts as a bad close.
    session = m_next++;
    m_open.insert(session);
    ++m_opened;
    return kBioOk;
}

CaptureResult FakeBiometrics::CaptureSample(BioSessionHandle session) {
    std::unique_lock lock(m_mutex);
    CaptureResult result;
    // A capture on a handle that is not open is counted and fails at once as a device failure,
    // without waiting.
    if (m_open.count(session) == 0) {
        ++m_capturesOnClosed;
        result.status = WINBIO_E_DEVICE_FAILURE;
        return result;
    }
    ++m_running;
    // The predicate keeps the mode from the start of the call, so a SetCaptureMode to any other
    // mode ends the wait, just as a cancel of this session does.
    const auto cancelledOrChanged = [&, mode = m_mode] {
        return m_cancelled.count(session) != 0 || m_mode != mode;
    };
    if (m_mode == CaptureMode::BlockUntilCancelled) {
        m_changed.wait(lock, cancelledOrChanged);
    } else if (m_mode == CaptureMode::Paced) {
        // Paced waits at most 300 microseconds. On a timeout it falls through and delivers a
        // sample, unless a cancel or a switch to Fail came in meanwhile.
        m_changed.wait_for(lock, std::chrono::microseconds(300), cancelledOrChanged);
    }
    --m_running;
    // A pending cancel wins over the mode and is consumed here, so one cancel stops exactly one
    // capture.
    if (m_cancelled.erase(session) != 0) {
        result.status = WINBIO_E_CANCELED;
    } else if (m_mode == CaptureMode::Fail) {
        result.status = WINBIO_E_BAD_CAPTURE;
        result.rejectDetail = 6;
    } else {
        struct Sample final : IRawSample {
            std::vector<std::uint8_t> data;
            std::span<const std::uint8_t> VendorData() const override { return data; }
        };
        auto sample = std::make_unique<Sample>();
        // Each result owns its own copy of the current sample, so a later SetSample leaves samples
        // already handed out unchanged.
        sample->data = m_sample;
        result.status = kBioOk;
        result.sample = std::move(sample);
    }
    // This is checked again after the wait, so a session closed while its capture was blocked also
    // counts as a capture on a closed session.
    if (m_open.count(session) == 0) ++m_capturesOnClosed;
    return result;
}

void FakeBiometrics::CancelCapture(BioSessionHandle session) {
    // Like the platform's cancel of a session's pending operation, it also stops a capture
    // that is about to start on that session, so a cancel can never fall into the gap.
    std::lock_guard lock(m_mutex);
    // Cancels for handles that are not open are dropped, so they cannot linger and cut short a
    // later capture.
    if (m_open.count(session) != 0) m_cancelled.insert(session);
    m_changed.notify_all();
}

void FakeBiometrics::CloseSession(BioSessionHandle session) {
    std::lock_guard lock(m_mutex);
    if (m_open.erase(session) == 0) {
        ++m_badCloses;
        return;
    }
    // Dropping the session's pending cancel keeps m_cancelled limited to open handles.
    m_cancelled.erase(session);
    ++m_closed;
}

void FakeBiometrics::SetOpenFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_openFails = fails;
}

void FakeBiometrics::SetCaptureMode(CaptureMode mode) {
    std::lock_guard lock(m_mutex);
    m_mode = mode;
    // Wakes blocked captures, so switching away from BlockUntilCancelled ends them.
    m_changed.notify_all();
}

void FakeBiometrics::SetSample(std::vector<std::uint8_t> vendorData) {
    std::lock_guard lock(m_mutex);
    m_sample = std::move(vendorData);
}

int FakeBiometrics::Opened() const {
    std::lock_guard lock(m_mutex);
    return m_opened;
}

int FakeBiometrics::Closed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

int FakeBiometrics::OpenNow() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_open.size());
}

int FakeBiometrics::CapturesOnClosedSessions() const {
    std::lock_guard lock(m_mutex);
    return m_capturesOnClosed;
}

int FakeBiometrics::BadCloses() const {
    std::lock_guard lock(m_mutex);
    return m_badCloses;
}

int FakeBiometrics::CapturesRunning() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

namespace {
constexpr const char* kReaderPath =
    R"(\\?\usb#vid_6310&pid_6316#5&1a2b3c4d&0&2#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80})";
constexpr const char* kReaderInstance = R"(USB\VID_6310&PID_6316\5&1A2B3C4D&0&2)";
constexpr const char* kOtherInstance = R"(USB\VID_046D&PID_C52B\6&2&0&1)";

class FakeDeviceSet final : public IPresentDeviceSet {
  public:
    explicit FakeDeviceSet(bool plugged) {
        m_ids.emplace_back(kOtherInstance);
        if (plugged) m_ids.emplace_back(kReaderInstance);
    }
    // Index 0 is always the other device, and the reader sits at index 1 only when plugged, so
    // enumeration stops at index 1 or 2.
    bool EnumDevice(std::uint32_t index) override { return index < m_ids.size(); }
    InstanceIdStatus GetInstanceId(std::uint32_t index, char* buffer, std::uint32_t bufferSize,
                                   std::uint32_t& required) override {
        const std::string& id = m_ids.at(index);
        // required counts the terminating null, the same number of bytes the copy writes. A null
        // buffer, or one a byte short, gets InsufficientBuffer with required already set.
        required = static_cast<std::uint32_t>(id.size() + 1);
        if (buffer == nullptr || bufferSize < required) return InstanceIdStatus::InsufficientBuffer;
        std::memcpy(buffer, id.c_str(), required);
        return InstanceIdStatus::Ok;
    }

  private:
    std::vector<std::string> m_ids;
};
}  // namespace

ReaderLookup FakeCatalog::FirstReaderInterface(std::string& devicePath) {
    std::lock_guard lock(m_mutex);
    // When unplugged there is no reader interface, and devicePath is left untouched.
    if (!m_plugged) return ReaderLookup::NoInterface;
    devicePath = kReaderPath;
    return ReaderLookup::Found;
}

std::unique_ptr<IPresentDeviceSet> FakeCatalog::PresentDevices() {
    std::lock_guard lock(m_mutex);
    // The set is a snapshot: a SetPlugged after this call does not change a set already handed
    // out.
    return std::make_unique<FakeDeviceSet>(m_plugged);
}

void FakeCatalog::SetPlugged(bool plugged) {
    std::lock_guard lock(m_mutex);
    m_plugged = plugged;
}

bool FakeCatalog::Plugged() const {
    std::lock_guard lock(m_mutex);
    return m_plugged;
}
