#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sensor/device_catalog.h"

struct SensorId {
    std::uint32_t vendorId;
    std::uint32_t productId;
};

// The sensor models looked for on the USB bus after each capture, in the order they are tried.
inline constexpr std::array<SensorId, 3> g_sensorIds{{
    {0x6310, 0x6316},
    {0x6310, 0x6317},
    {0x6310, 0x6318},
}};

// "USB\VID_%04X&PID_%04X\" for one entry. The closing backslash keeps a composite device's
// interface (…&PID_6316&MI_00\…) from counting as the sensor itself.
std::string InstanceIdPattern(const SensorId& id);

// Looks for the sensor among the present devices of every class; the index into g_sensorIds of
// the first entry that a present device's instance id contains, or none.
//
// The present devices are enumerated once and all entries are tested against that one list,
// which gives the answer of enumerating them afresh for every entry, in a third of the time
// when the sensor is absent. An instance id that cannot be read for a reason other than a short
// buffer ends the examination of the list: the devices after it count for no entry, exactly
// as each per-entry enumeration would have stopped at that same device.
std::optional<std::size_t> FindPresentSensor(IDeviceCatalog& catalog);
