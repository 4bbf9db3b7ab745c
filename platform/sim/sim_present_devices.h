#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sensor/device_catalog.h"

// A snapshot of instance ids, served the way SetupAPI serves them: a short buffer gets the
// size it needs.
class SimPresentDeviceSet final : public IPresentDeviceSet {
  public:
    explicit SimPresentDeviceSet(std::vector<std::string> instanceIds);
    bool EnumDevice(std::uint32_t index) override;
    InstanceIdStatus GetInstanceId(std::uint32_t index, char* buffer, std::uint32_t bufferSize,
                                   std::uint32_t& required) override;

  private:
    std::vector<std::string> m_ids;
};

// Instance ids of ordinary devices a workstation has (PCI, hubs, mice, HID collections, ACPI),
// none of them the sensor, different for each index.
std::vector<std::string> OtherDeviceIds(std::size_t count);
