/*
 * Builds device-interface broadcast records in a zeroed byte buffer and registers the window for
 * biometric-reader interface notifications, with such a record as the filter.
 */
#include "platform/win32/device_notification.h"

#include <cstddef>
#include <cstring>

#include "platform/win32/biometric_reader_class.h"

DeviceInterfaceBroadcast::DeviceInterfaceBroadcast(const GUID& interfaceClass,
                                                   const std::wstring& name) {
    // The record ends in the NUL-terminated name; it is never smaller than the declared
    // structure (32 bytes with an empty name).
    const std::size_t nameBytes = (name.size() + 1) * sizeof(wchar_t);
    // For a two-character name this is the offset of the name plus 6 bytes. An empty name adds
    // only 2 bytes, which falls short of the structure and is rounded up.
    std::size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + nameBytes;
    if (size < sizeof(DEV_BROADCAST_DEVICEINTERFACE_W))
        size = sizeof(DEV_BROADCAST_DEVICEINTERFACE_W);
    m_bytes.assign(size, 0);
    auto* record = Record();
    record->dbcc_size = static_cast<DWORD>(size);
    record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    record->dbcc_reserved = 0;
    record->dbcc_classguid = interfaceClass;
    std::memcpy(record->dbcc_name, name.c_str(), nameBytes);
}

HDEVNOTIFY RegisterBiometricReaderNotification(HWND window) {
    DeviceInterfaceBroadcast filter(kBiometricReaderClass, L"");
    return RegisterDeviceNotificationW(window, filter.Record(), DEVICE_NOTIFY_WINDOW_HANDLE);
}
