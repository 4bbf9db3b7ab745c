#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The outcome of looking up the first present biometric reader interface; each failure has
// its own diagnostic.
enum class ReaderLookup {
    Found,
    ClassSetFailed,  // "SetupDiGetClassDevs failed!"
    NoInterface,     // "SetupDiEnumDeviceInterfaces failed."
    OutOfMemory,     // "Failed to allocate memory."
};

enum class InstanceIdStatus { Ok, InsufficientBuffer, OtherError };

// A snapshot of all present devices of every class (SetupDiGetClassDevs with DIGCF_ALLCLASSES).
// Destroying it releases the set.
class IPresentDeviceSet {
  public:
    virtual ~IPresentDeviceSet() = default;
    // True while a device exists at this index.
    virtual bool EnumDevice(std::uint32_t index) = 0;
    // Copies the instance id (NUL-terminated) into buffer when it fits in bufferSize
    // characters; reports the required size (with the NUL) in required either way.
    virtual InstanceIdStatus GetInstanceId(std::uint32_t index, char* buffer,
                                           std::uint32_t bufferSize, std::uint32_t& required) = 0;
};

// Instance ids have the Windows form USB\VID_6310&PID_6316\<serial or port> on every platform,
// and reader device paths contain vid_xxxx&pid_xxxx the same way.
class IDeviceCatalog {
  public:
    virtual ~IDeviceCatalog() = default;
    virtual ReaderLookup FirstReaderInterface(std::string& devicePath) = 0;
    // Null when the set cannot be created.
    virtual std::unique_ptr<IPresentDeviceSet> PresentDevices() = 0;
};
