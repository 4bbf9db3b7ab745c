#pragma once

#include <windows.h>

#include <dbt.h>

#include <string>
#include <vector>

// Arrivals and removals of biometric reader interfaces reach the window as WM_DEVICECHANGE.
// Null when the registration fails.
HDEVNOTIFY RegisterBiometricReaderNotification(HWND window);

// A DEV_BROADCAST_DEVICEINTERFACE_W record of an interface class, with a device name (which
// may be empty), laid out as the platform sends it with WM_DEVICECHANGE.
class DeviceInterfaceBroadcast {
  public:
    DeviceInterfaceBroadcast(const GUID& interfaceClass, const std::wstring& name);
    DEV_BROADCAST_DEVICEINTERFACE_W* Record() {
        return reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(m_bytes.data());
    }
    DEV_BROADCAST_HDR* Header() { return reinterpret_cast<DEV_BROADCAST_HDR*>(m_bytes.data()); }
    DWORD Size() const { return static_cast<DWORD>(m_bytes.size()); }

  private:
    std::vector<unsigned char> m_bytes;
};
