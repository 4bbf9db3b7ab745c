// The capture path fed an arbitrary sample record: the service answers with a status and a record
// whose vendor block offset and size come from the input. Whatever comes, every sample goes back
// to the service, no pixel is written past the frame store, a taken frame has no more pixels than
// the block has bytes, and a refused sample leaves the pixels as they were.
//
// Input: byte 0 picks the device path, byte 1 the status, bytes 2-5 and 6-9 the block's offset
// and size (little-endian), the rest is the record.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "frame/frame_store.h"
#include "sensor/sensor_link.h"
#include "tests/fuzz/fuzz_contract.h"

namespace {
constexpr std::uint8_t kUntouched = 0x5A;

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

int g_samplesOut = 0;

class Sample final : public IRawSample {
  public:
    explicit Sample(std::span<const std::uint8_t> block) : m_block(block) { ++g_samplesOut; }
    ~Sample() override { --g_samplesOut; }
    std::span<const std::uint8_t> VendorData() const override { return m_block; }

  private:
    std::span<const std::uint8_t> m_block;
};

// Hands out the record as the platform service does: a block that does not lie inside the
// record is a failed capture, not pixels.
class RecordService final : public IBiometricService {
  public:
    BioStatus OpenSession(BioSessionHandle& session) override {
        session = 1;
        return kBioOk;
    }
    CaptureResult CaptureSample(BioSessionHandle) override {
        CaptureResult result;
        result.status = status;
        result.rejectDetail = 3;
        if (status < 0) return result;
        if (offset > record.size() || size > record.size() - offset) {
            result.status = WINBIO_E_DEVICE_FAILURE;
            return result;
        }
        result.sample = std::make_unique<Sample>(std::span(record).subspan(offset, size));
        return result;
    }
    void CancelCapture(BioSessionHandle) override {}
    void CloseSession(BioSessionHandle) override {}

    BioStatus status = kBioOk;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::vector<std::uint8_t> record;
};

class OneReader final : public IDeviceCatalog {
  public:
    ReaderLookup FirstReaderInterface(std::string& devicePath) override {
        devicePath = path;
        return ReaderLookup::Found;
    }
    std::unique_ptr<IPresentDeviceSet> PresentDevices() override { return nullptr; }
    std::string path;
};

constexpr std::array<const char*, 4> kPaths = {
    "\\\\?\\usb#vid_6310&pid_6316#vlt01#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}",
    "\\\\?\\usb#vid_6310&pid_6317#vlt01#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}",
    "\\\\?\\usb#vid_6310&pid_6318#vlt01#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}",
    "\\\\?\\usb#vid_1234&pid_0001#other#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}"};

constexpr std::array<BioStatus, 4> kStatuses = {kBioOk, WINBIO_E_BAD_CAPTURE,
                                                WINBIO_E_DEVICE_FAILURE, WINBIO_E_CANCELED};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The capture diagnostics would flood the fuzzer's output.
    return std::freopen("/dev/null", "w", stdout) != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) return 0;
    static const bool ready = SetUpFrameStore();
    FUZZ_CONTRACT(ready);

    RecordService service;
    OneReader catalog;
    catalog.path = kPaths[data[0] % kPaths.size()];
    service.status = kStatuses[data[1] % kStatuses.size()];
    service.offset = Le32(data + 2);
    service.size = Le32(data + 6);
    service.record.assign(data + 10, data + size);

    {
        std::lock_guard frameLock(g_frameMutex);
        std::memset(g_pFrame, kUntouched, kFrameCapacity);
    }
    bool stored = false;
    {
        DeviceState device(service, catalog);
        std::unique_lock lock(device.m_mutex);
        FUZZ_CONTRACT(device.m_link.FindSensorInterface());
        FUZZ_CONTRACT(device.m_link.OpenSession() >= 0);
        stored = device.m_link.CaptureFrame(lock, g_pFrame, g_nFrameWidth, g_nFrameHeight);
        device.m_link.CloseSession(lock);
    }
    FUZZ_CONTRACT(g_samplesOut == 0);

    std::lock_guard frameLock(g_frameMutex);
    const auto pixels = static_cast<std::size_t>(g_nFrameWidth) * g_nFrameHeight;
    FUZZ_CONTRACT(g_nFrameWidth >= 0 && g_nFrameHeight >= 0 && pixels <= kFrameCapacity);
    const std::size_t firstUntouched = stored ? pixels : 0;
    if (stored) FUZZ_CONTRACT(pixels <= service.size);
    FUZZ_CONTRACT(
        AllBytesAre(g_pFrame + firstUntouched, kFrameCapacity - firstUntouched, kUntouched));
    return 0;
}
