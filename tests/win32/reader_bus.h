#pragma once

// Plugs and unplugs sensor modules in Wine's SetupAPI the way Windows lists a real one: a
// device of the biometric class with the module's USB instance id, and a present interface of
// the biometric reader class on it. Plugging sends no notification by itself; Notify sends
// what the platform would send to the station's window.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct PluggedReader {
    std::uint32_t productId = 0x6316;  // one of the station's sensor ids (vendor 0x6310)
    std::string serial = "0001";
};

// USB\VID_6310&PID_6316\0001
std::string ReaderInstanceId(const PluggedReader& reader);
// \\?\usb#vid_6310&pid_6316#0001#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}, as Wine names it.
std::wstring ReaderDevicePath(const PluggedReader& reader);

// Each reports why it failed in error.
bool PlugReader(const PluggedReader& reader, std::string& error);
bool UnplugReader(const PluggedReader& reader, std::string& error);
// Unplugs the reader whose interface has this device path (any letter case).
bool UnplugInterface(const std::wstring& devicePath, std::string& error);

// WM_DEVICECHANGE with DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE and the reader's
// interface record, sent (the platform does not post it) to the window; true when delivered.
bool NotifyReader(HWND window, UINT event, const PluggedReader& reader);

// Device paths of every reader interface registered, present or not.
std::vector<std::wstring> RegisteredReaderInterfaces();
// Instance ids of every device registered in the biometric class, present or not.
std::vector<std::string> RegisteredBiometricDevices();
