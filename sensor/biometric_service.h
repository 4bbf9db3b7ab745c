#pragma once

#include <cstdint>
#include <memory>
#include <span>

// Status codes of the biometric service: WinBio HRESULT values on every platform; negative is
// failure. Each platform maps its own errors onto these.
using BioStatus = std::int32_t;
using BioSessionHandle = std::uint32_t;  // 0 means no session

inline constexpr BioStatus kBioOk = 0;
inline constexpr BioStatus WINBIO_E_BAD_CAPTURE = static_cast<BioStatus>(0x80098008u);
inline constexpr BioStatus WINBIO_E_DEVICE_FAILURE = static_cast<BioStatus>(0x80098036u);
inline constexpr BioStatus WINBIO_E_CANCELED = static_cast<BioStatus>(0x80098004u);
inline constexpr BioStatus kBioFail = static_cast<BioStatus>(0x80004005u);  // E_FAIL

// One raw sample handed out by the service; its vendor data block stays valid until the
// object is destroyed, which gives the sample back to the service.
class IRawSample {
  public:
    virtual ~IRawSample() = default;
    virtual std::span<const std::uint8_t> VendorData() const = 0;
};

struct CaptureResult {
    BioStatus status = kBioFail;
    std::uint32_t rejectDetail = 0;
    std::unique_ptr<IRawSample> sample;  // set when status is not negative
};

// The platform's biometric service: raw fingerprint sessions on the system sensor pool.
// CaptureSample blocks until the sensor delivers or fails; CancelCapture, from another thread,
// makes a blocked CaptureSample on that session return WINBIO_E_CANCELED soon.
class IBiometricService {
  public:
    virtual ~IBiometricService() = default;
    virtual BioStatus OpenSession(BioSessionHandle& session) = 0;
    virtual CaptureResult CaptureSample(BioSessionHandle session) = 0;
    virtual void CancelCapture(BioSessionHandle session) = 0;
    virtual void CloseSession(BioSessionHandle session) = 0;
};
