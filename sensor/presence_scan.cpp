#include "sensor/presence_scan.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {
// Instance ids are at most 200 characters on Windows; a platform claiming far more than this
// is broken, and the scan treats it like any other failure to read the id.
constexpr std::uint32_t kMaxInstanceIdSize = 32768;

const std::array<std::string, g_sensorIds.size()>& Patterns() {
    static const std::array<std::string, g_sensorIds.size()> patterns = [] {
        std::array<std::string, g_sensorIds.size()> texts;
        for (std::size_t i = 0; i < g_sensorIds.size(); ++i) {
            texts[i] = InstanceIdPattern(g_sensorIds[i]);
        }
        return texts;
    }();
    return patterns;
}

// Reads one device's instance id into buffer, growing it for as long as the platform reports
// the buffer short. False on any other failure.
bool ReadInstanceId(IPresentDeviceSet& devices, std::uint32_t index, std::vector<char>& buffer,
                    std::string_view& id) {
    for (;;) {
        const auto size = static_cast<std::uint32_t>(buffer.size());
        std::uint32_t required = 0;
        const InstanceIdStatus status =
            devices.GetInstanceId(index, buffer.empty() ? nullptr : buffer.data(), size, required);
        if (status == InstanceIdStatus::Ok) {
            const auto end = std::find(buffer.begin(), buffer.end(), '\0');
            id = std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.begin()));
            return true;
        }
        // A short buffer must report a larger need, or asking again would never end.
        if (status != InstanceIdStatus::InsufficientBuffer || required <= size ||
            required > kMaxInstanceIdSize) {
            return false;
        }
        buffer.assign(required, '\0');
    }
}
}  // namespace

std::string InstanceIdPattern(const SensorId& id) {
    char text[256] = {};
    std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X\\", id.vendorId, id.productId);
    return text;
}

std::optional<std::size_t> FindPresentSensor(IDeviceCatalog& catalog) {
    const auto& patterns = Patterns();
    const std::unique_ptr<IPresentDeviceSet> devices = catalog.PresentDevices();
    if (!devices) return std::nullopt;

    std::optional<std::size_t> best;
    std::vector<char> buffer;
    std::string_view id;
    for (std::uint32_t index = 0; devices->EnumDevice(index); ++index) {
        if (!ReadInstanceId(*devices, index, buffer, id)) break;
        const std::size_t limit = best.value_or(patterns.size());
        for (std::size_t entry = 0; entry < limit; ++entry) {
            if (id.find(patterns[entry]) != std::string_view::npos) {
                best = entry;
                break;
            }
        }
        if (best == 0u) break;
    }
    return best;
}
