#pragma once

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sensor/device_catalog.h"

// A scripted device catalog: one reader with a settable path, and a present-device list whose
// devices can answer with extra short-buffer replies or fail outright.
class FakeDeviceCatalog : public IDeviceCatalog {
  public:
    struct Device {
        std::string instanceId;
        int extraShortReplies = 0;  // "buffer too small" this often more, each asking for more
        bool fails = false;         // any call fails with an error other than a short buffer
        bool shortWithoutGrowing = false;  // claims a short buffer but never asks for more
    };

    ReaderLookup FirstReaderInterface(std::string& devicePath) override {
        ++lookups;
        ReaderLookup result = ReaderLookup::Found;
        if (!lookupResults.empty()) {
            result = lookupResults.front();
            lookupResults.pop_front();
        }
        if (result == ReaderLookup::Found) devicePath = readerPath;
        return result;
    }

    std::unique_ptr<IPresentDeviceSet> PresentDevices() override {
        ++enumerations;
        if (setFails) return nullptr;
        return std::make_unique<Set>(*this);
    }

    std::string readerPath =
        R"(\\?\usb#vid_6310&pid_6316#vlt0001#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80})";
    std::deque<ReaderLookup> lookupResults;
    std::vector<Device> devices;
    bool setFails = false;
    int lookups = 0;
    int enumerations = 0;
    int idCalls = 0;

  private:
    class Set : public IPresentDeviceSet {
      public:
        explicit Set(FakeDeviceCatalog& owner) : m_owner(owner), m_shortLeft(owner.devices.size()) {
            for (std::size_t i = 0; i < owner.devices.size(); ++i) {
                m_shortLeft[i] = owner.devices[i].extraShortReplies;
            }
        }
        bool EnumDevice(std::uint32_t index) override { return index < m_owner.devices.size(); }
        InstanceIdStatus GetInstanceId(std::uint32_t index, char* buffer, std::uint32_t size,
                                       std::uint32_t& required) override {
            ++m_owner.idCalls;
            const Device& device = m_owner.devices.at(index);
            if (device.fails) return InstanceIdStatus::OtherError;
            if (device.shortWithoutGrowing) {
                required = size;
                return InstanceIdStatus::InsufficientBuffer;
            }
            required = static_cast<std::uint32_t>(device.instanceId.size() + 1);
            if (buffer == nullptr || size < required) return InstanceIdStatus::InsufficientBuffer;
            if (m_shortLeft[index] > 0) {
                // The id changed between calls (a device re-enumerating): more is needed again.
                --m_shortLeft[index];
                required = size + 5;
                return InstanceIdStatus::InsufficientBuffer;
            }
            std::memcpy(buffer, device.instanceId.c_str(), required);
            return InstanceIdStatus::Ok;
        }

      private:
        FakeDeviceCatalog& m_owner;
        std::vector<int> m_shortLeft;
    };
};
