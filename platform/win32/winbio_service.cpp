/*
 * Binds the station's biometric service to the Windows Biometric Framework. The constructor loads
 * winbio.dll from the system folder only and looks up five functions. If the load or any lookup
 * fails, it keeps a diagnostic line and m_module stays null, so every method then does nothing or
 * fails. CaptureSample checks the returned record's vendor block against the record's size and
 * hands the record out as a WinBioSample, which frees it through WinBioFree when destroyed.
 */
#include "platform/win32/winbio_service.h"

#include <memory>
#include <string>
#include <utility>

#include "sensor/diagnostics.h"

namespace {

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
    // GetProcAddress hands back a generic function pointer; the declared type is ours.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Gives the sample back to the framework when the station is done with its pixels.
class WinBioSample final : public IRawSample {
  public:
    // vendorData points into the record, so it stays valid only while this object holds the
    // record.
    WinBioSample(WINBIO_BIR* sample, std::span<const std::uint8_t> vendorData, WinBioFreeFn free)
        : m_sample(sample), m_vendorData(vendorData), m_free(free) {}
    // The record is freed exactly once, which is why copying is deleted.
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
    // The check never adds Offset and Size, which could overflow: for example, a sampleSize of 100
    // accepts Offset 40 with Size 60 but refuses Size 61.
    if (block.Offset > sampleSize || block.Size > sampleSize - block.Offset) return false;
    data = {reinterpret_cast<const std::uint8_t*>(sample) + block.Offset, block.Size};
    return true;
}

bool SystemFolderSearchSupported() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // The presence of AddDllDirectory stands for support of the search flag.
    return kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
}

HMODULE LoadFromSystemFolder(const wchar_t* name, bool searchFlagSupported) {
    if (searchFlagSupported) return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    // When the buffer is too small, the call returns the size needed including the terminator, for
    // example 301 for a 300-character folder; the second call then returns 300.
    if (length >= folder.size()) {
        folder.resize(length);
        length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    }
    // Zero means failure, and a size still too large means the folder could not be read whole.
    if (length == 0 || length >= folder.size()) return nullptr;
    folder.resize(length);
    // The DLL's own imports are then looked for beside it first, as the flag would have done.
    return LoadLibraryExW((folder + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

WinBioService::WinBioService() {
    HMODULE module = LoadFromSystemFolder(L"winbio.dll", SystemFolderSearchSupported());
    if (module == nullptr) {
        // GetLastError here still holds the load failure.
        m_loadFailure =
            "Biometric framework not loaded: winbio.dll could not be loaded from the system "
            "folder (error " +
            std::to_string(GetLastError()) + ")\n";
        return;
    }
    m_open = Lookup<WinBioOpenSessionFn>(module, "WinBioOpenSession");
    m_capture = Lookup<WinBioCaptureSampleFn>(module, "WinBioCaptureSample");
    m_close = Lookup<WinBioCloseSessionFn>(module, "WinBioCloseSession");
    m_cancel = Lookup<WinBioCancelFn>(module, "WinBioCancel");
    m_free = Lookup<WinBioFreeFn>(module, "WinBioFree");
    const std::pair<bool, const char*> functions[] = {{m_open != nullptr, "WinBioOpenSession"},
                                                      {m_capture != nullptr, "WinBioCaptureSample"},
                                                      {m_close != nullptr, "WinBioCloseSession"},
                                                      {m_cancel != nullptr, "WinBioCancel"},
                                                      {m_free != nullptr, "WinBioFree"}};
    for (const auto& [found, name] : functions) {
        if (!found) {
            m_loadFailure =
                std::string("Biometric framework not loaded: winbio.dll has no ") + name + "\n";
            // Without all five functions the module is released and m_module stays null, so
            // Loaded() reports false.
            FreeLibrary(module);
            return;
        }
    }
    m_module = module;
}

WinBioService::~WinBioService() {
    if (m_module != nullptr) FreeLibrary(m_module);
}

BioStatus WinBioService::OpenSession(BioSessionHandle& session) {
    if (m_module == nullptr) {
        // The reason is printed on each attempt to open.
        PrintDiagnostic("%s", m_loadFailure.c_str());
        return kBioFail;
    }
    WINBIO_SESSION_HANDLE handle = 0;
    const HRESULT result = m_open(WINBIO_TYPE_FINGERPRINT, WINBIO_POOL_SYSTEM, WINBIO_FLAG_RAW,
                                  nullptr, 0, WinBioDbDefault(), &handle);
    // session is written only on success; a failed open leaves the caller's value untouched.
    if (result >= 0) session = handle;
    return result;
}

CaptureResult WinBioService::CaptureSample(BioSessionHandle session) {
    CaptureResult outcome;
    // When the framework is not loaded, status stays kBioFail and there is no sample.
    if (m_module == nullptr) return outcome;
    WINBIO_UNIT_ID unit = 0;
    WINBIO_BIR* sample = nullptr;
    SIZE_T sampleSize = 0;
    WINBIO_REJECT_DETAIL reject = 0;
    outcome.status = m_capture(session, WINBIO_NO_PURPOSE_AVAILABLE, WINBIO_DATA_FLAG_RAW, &unit,
                               &sample, &sampleSize, &reject);
    // The reject detail is passed on whatever the status.
    outcome.rejectDetail = reject;
    if (outcome.status < 0) {
        // A record returned along with a failure is still freed.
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
    // Ownership of the record moves to the WinBioSample; from here on only its destruction frees
    // the record.
    outcome.sample = std::make_unique<WinBioSample>(sample, vendorData, m_free);
    return outcome;
}

void WinBioService::CancelCapture(BioSessionHandle session) {
    if (m_module != nullptr) m_cancel(session);
}

void WinBioService::CloseSession(BioSessionHandle session) {
    if (m_module != nullptr) m_close(session);
}
