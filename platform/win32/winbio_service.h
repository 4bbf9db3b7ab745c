#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "platform/win32/winbio_api.h"
#include "sensor/biometric_service.h"

// The biometric service over the Windows Biometric Framework, loaded at run time from the
// system folder. Where winbio.dll is absent or lacks a function we use, every session fails to
// open (kBioFail) with one diagnostic line saying why, and nothing else is called.
class WinBioService final : public IBiometricService {
  public:
    WinBioService();
    ~WinBioService() override;
    WinBioService(const WinBioService&) = delete;
    WinBioService& operator=(const WinBioService&) = delete;

    bool Loaded() const { return m_module != nullptr; }

    BioStatus OpenSession(BioSessionHandle& session) override;
    CaptureResult CaptureSample(BioSessionHandle session) override;
    void CancelCapture(BioSessionHandle session) override;
    void CloseSession(BioSessionHandle session) override;

  private:
    HMODULE m_module = nullptr;
    std::string m_loadFailure;  // the diagnostic line when the framework is not loaded
    WinBioOpenSessionFn m_open = nullptr;
    WinBioCaptureSampleFn m_capture = nullptr;
    WinBioCloseSessionFn m_close = nullptr;
    WinBioCancelFn m_cancel = nullptr;
    WinBioFreeFn m_free = nullptr;
};

// The vendor data block of a sample the framework returned, checked against the sample's
// reported size: a block that reaches past the record is refused (empty result, false).
bool VendorDataOf(const WINBIO_BIR* sample, SIZE_T sampleSize, std::span<const std::uint8_t>& data);

// Whether LoadLibraryExW understands LOAD_LIBRARY_SEARCH_SYSTEM32: Windows 7 has it only with
// the update that also brings AddDllDirectory, and refuses the flag outright without it.
bool SystemFolderSearchSupported();

// Loads a DLL from the system folder and from nowhere else (not from beside the program, not
// from the working folder): by the search flag where it is supported, else by its full path.
HMODULE LoadFromSystemFolder(const wchar_t* name, bool searchFlagSupported);
