#pragma once

#include <cstdint>
#include <string_view>

#include "sensor/clock.h"
#include "sensor/sensor_link.h"

inline constexpr std::uint32_t WM_START_CAPTURE = 2029;  // WM_USER + 1005
inline constexpr std::uint32_t kWorkerQuit = 0x0012;     // WM_QUIT

// What the capture loop asks of the dialog that runs it.
class ICaptureHost {
public:
    virtual ~ICaptureHost() = default;
    virtual void SetStatusText(std::string_view text) = 0;  // IDC_STATUS
    virtual void ShowFrame() = 0;
    virtual void CloseDevice() = 0;
};
