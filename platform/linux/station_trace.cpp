/*
 * Writes timestamped trace lines to standard error when VELTRIN_TRACE is exactly "1".
 */
#include "platform/linux/station_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

bool TraceEnabled() {
    // The variable is read once; changing it later has no effect.
    static const bool enabled = [] {
        const char* value = std::getenv("VELTRIN_TRACE");
        return value != nullptr && std::string(value) == "1";
    }();
    return enabled;
}

void Trace(std::string_view event) {
    if (!TraceEnabled()) return;
    // Steady-clock microseconds, printed as milliseconds to three decimals, so 1234567 µs appears
    // as 1234.567.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::fprintf(stderr, "veltrin-trace %.3f %.*s\n", static_cast<double>(now.count()) / 1000.0,
                 static_cast<int>(event.size()), event.data());
    std::fflush(stderr);
}
