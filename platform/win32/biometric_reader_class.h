#pragma once

#include <windows.h>

// GUID_DEVINTERFACE_BIOMETRIC_READER {E2B5183A-99EA-4CC3-AD6B-80CA8D715B80}: the interface
// class the station looks the sensor up in and registers device notifications for.
inline constexpr GUID kBiometricReaderClass = {
    0xE2B5183A, 0x99EA, 0x4CC3, {0xAD, 0x6B, 0x80, 0xCA, 0x8D, 0x71, 0x5B, 0x80}};
