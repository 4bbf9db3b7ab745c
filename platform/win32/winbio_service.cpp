#include "platform/win32/winbio_service.h"

#include <memory>

namespace {

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
    // GetProcAddress hands back a generic function pointer; the declared type is ours.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Gives the sample back to the framework when the station is done with its pixels.
class WinBioSample final : public IRawSample {
  public:
    WinBioSample(WINBIO_BIR* sample, std::span<const std::uint8_t> vendorData, WinBioFreeFn free)
        : m_sample(sample), m_vendorData(vendorData), m_free(free) {}
    ~WinBioSample() override { m_free(m_sample); }
    WinBioSample(const WinBioSample&) = delete;
    WinBioSample& operator=(const WinBioSample&) = delete;

    std::span<const std::uint8_t> VendorData() const override { return m_vendorData; }

  private:
    WINBIO_BIR* m_sample;
    std::span<const std::uint8_t> m_vendorData;
    WinBioFreeFn m_free;
};

}  // namespace

bool VendorDataOf(const WINBIO_BIR* sample, SIZE_T sampleSize,
                  std::span<const std::uint8_t>& data) {
    data = {};
    if (sample == nullptr || sampleSize < sizeof(WINBIO_BIR)) return false;
    const WINBIO_BIR_DATA block = sample->VendorDataBlock;
    if (block.Offset > sampleSize || block.Size > sampleSize - block.Offset) return false;
    data = {reinterpret_cast<const std::uint8_t*>(sample) + block.Offset, block.Size};
    return true;
}

WinBioService::WinBioService() {
    // Only the system folder: a winbio.dll beside the program or in the working folder is not
    // the framework.
    HMODULE module = LoadLibraryExW(L"winbio.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return;
    m_open = Lookup<WinBioOpenSessionFn>(module, "WinBioOpenSession");
    m_capture = Lookup<WinBioCaptureSampleFn>(module, "WinBioCaptureSample");
    m_close = Lookup<WinBioCloseSessionFn>(module, "WinBioCloseSession");
    m_cancel = Lookup<WinBioCancelFn>(module, "WinBioCancel");
    m_free = Lookup<WinBioFreeFn>(module, "WinBioFree");
    if (m_open && m_capture && m_close && m_cancel && m_free) {
        m_module = module;
    } else {
        FreeLibrary(module);
    }
}

WinBioService::~WinBioService() {
    if (m_module != nullptr) FreeLibrary(m_module);
}

BioStatus WinBioService::OpenSession(BioSessionHandle& session) {
    if (m_module == nullptr) return kBioFail;
    WINBIO_SESSION_HANDLE handle = 0;
    const HRESULT result = m_open(WINBIO_TYPE_FINGERPRINT, WINBIO_POOL_SYSTEM, WINBIO_FLAG_RAW,
                                  nullptr, 0, WinBioDbDefault(), &handle);
    if (result >= 0) session = handle;
    return result;
}

CaptureResult WinBioService::CaptureSample(BioSessionHandle session) {
    CaptureResult outcome;
    if (m_module == nullptr) return outcome;
    WINBIO_UNIT_ID unit = 0;
    WINBIO_BIR* sample = nullptr;
    SIZE_T sampleSize = 0;
    WINBIO_REJECT_DETAIL reject = 0;
    outcome.status = m_capture(session, WINBIO_NO_PURPOSE_AVAILABLE, WINBIO_DATA_FLAG_RAW, &unit,
                               &sample, &sampleSize, &reject);
    outcome.rejectDetail = reject;
    if (outcome.status < 0) {
        if (sample != nullptr) m_free(sample);
        return outcome;
    }
    std::span<const std::uint8_t> vendorData;
    if (!VendorDataOf(sample, sampleSize, vendorData)) {
        // A record whose blocks do not fit in it is a failed capture, not pixels.
        if (sample != nullptr) m_free(sample);
        outcome.status = WINBIO_E_DEVICE_FAILURE;
        return outcome;
    }
    outcome.sample = std::make_unique<WinBioSample>(sample, vendorData, m_free);
    return outcome;
}

void WinBioService::CancelCapture(BioSessionHandle session) {
    if (m_module != nullptr) m_cancel(session);
}

void WinBioService::CloseSession(BioSessionHandle session) {
    if (m_module != nullptr) m_close(session);
}
