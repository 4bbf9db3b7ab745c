#pragma once

#include <memory>
#include <string>

#include "sensor/biometric_service.h"
#include "sensor/device_catalog.h"

// The real-hardware path until Linux has reader support: the catalog finds no biometric reader
// and no present device, and the service opens no session, so opening ends on "打开设备失败"
// exactly as on a Windows machine with no module plugged in.
class NoReaderCatalog final : public IDeviceCatalog {
  public:
    ReaderLookup FirstReaderInterface(std::string& devicePath) override;
    std::unique_ptr<IPresentDeviceSet> PresentDevices() override;
};

class NoBiometricService final : public IBiometricService {
  public:
    BioStatus OpenSession(BioSessionHandle& session) override;
    CaptureResult CaptureSample(BioSessionHandle session) override;
    void CancelCapture(BioSessionHandle session) override;
    void CloseSession(BioSessionHandle session) override;
};
