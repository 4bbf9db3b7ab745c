#pragma once

#include "sensor/device_catalog.h"

// The device catalog over SetupAPI: the first present interface of the biometric reader class,
// and snapshots of all present devices for the presence scan after each capture. Device paths
// and instance ids come through the narrow (A) calls; both are plain ASCII.
class SetupApiCatalog final : public IDeviceCatalog {
  public:
    ReaderLookup FirstReaderInterface(std::string& devicePath) override;
    std::unique_ptr<IPresentDeviceSet> PresentDevices() override;
};
