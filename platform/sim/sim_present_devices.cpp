/*
 * Answers device enumeration by index from a fixed list of instance ids: EnumDevice says whether
 * an index exists and GetInstanceId copies its id. OtherDeviceIds builds ids of other devices to
 * fill such a list.
 */
#include "platform/sim/sim_present_devices.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

SimPresentDeviceSet::SimPresentDeviceSet(std::vector<std::string> instanceIds)
    : m_ids(std::move(instanceIds)) {}

bool SimPresentDeviceSet::EnumDevice(std::uint32_t index) {
    return index < m_ids.size();
}

InstanceIdStatus SimPresentDeviceSet::GetInstanceId(std::uint32_t index, char* buffer,
                                                    std::uint32_t bufferSize,
                                                    std::uint32_t& required) {
    if (index >= m_ids.size()) return InstanceIdStatus::OtherError;
    const std::string& id = m_ids[index];
    // required counts the terminating NUL and is set before the size check, so a null or short
    // buffer returns InsufficientBuffer with the size to retry with; an out-of-range index leaves
    // it untouched.
    required = static_cast<std::uint32_t>(id.size() + 1);
    if (buffer == nullptr || bufferSize < required) return InstanceIdStatus::InsufficientBuffer;
    std::memcpy(buffer, id.c_str(), required);
    return InstanceIdStatus::Ok;
}

std::vector<std::string> OtherDeviceIds(std::size_t count) {
    static constexpr std::array<const char*, 8> kForms{{
        "PCI\\VEN_8086&DEV_%04X&SUBSYS_00000000&REV_10\\3&11583659&0&%02X",
        "USB\\ROOT_HUB30\\4&%08X&0&%u",
        "USB\\VID_046D&PID_C52B\\5&%08X&0&%u",
        "HID\\VID_046D&PID_C52B&MI_00\\7&%08X&0&%04u",
        "ACPI\\PNP0C0A\\%X%u",
        "USB\\VID_8087&PID_0026\\5&%08X&0&%u",
        "SWD\\MMDEVAPI\\{0.0.0.00000000}.{%08X-%04u}",
        "ROOT\\SYSTEM\\%04X%u",
    }};
    std::vector<std::string> ids;
    ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char text[160];
        const auto index = static_cast<unsigned>(i);
        // Forms cycle every eight ids, so id 8 reuses the first form with new numbers; the hex
        // field steps by 7919 per id, wrapping in 32 bits.
        std::snprintf(text, sizeof text, kForms[i % kForms.size()], 0x2C3F1D3Au + index * 7919u,
                      index);
        ids.emplace_back(text);
    }
    return ids;
}
