/*
 * Registers and removes reader modules in SetupAPI so that, under Wine, they look like plugged
 * hardware, and sends a window the matching WM_DEVICECHANGE. PlugReader creates a device in the
 * biometric setup class using the instance id from ReaderInstanceId, adds a reader-class interface
 * to it, reads the interface path back through InterfacePath, and then marks that path Linked in
 * the registry. ReaderDevicePath derives the same path from the reader alone, so unplugging and
 * notifying need only a PluggedReader. UnplugInterface finds an interface by its path, ignoring
 * case, and removes both the interface and its device. The two listing functions enumerate what is
 * registered in each class, present or not.
 */
#include "tests/win32/reader_bus.h"

#include <dbt.h>
#include <setupapi.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <optional>

#include "platform/win32/biometric_reader_class.h"
#include "platform/win32/device_notification.h"
#include "platform/win32/text_convert.h"
#include "sensor/presence_scan.h"

namespace {

// GUID_DEVCLASS_BIOMETRIC {53D29EF7-377C-4D14-864B-EB3A85769359}: the setup class of readers.
constexpr GUID kBiometricDeviceClass = {
    0x53D29EF7, 0x377C, 0x4D14, {0x86, 0x4B, 0xEB, 0x3A, 0x85, 0x76, 0x93, 0x59}};

// Registry root for the interfaces of one class. SetLinked appends an escaped device path to it,
// and its GUID is the same text ReaderDevicePath puts at the end of every path.
constexpr wchar_t kDeviceClassesKey[] =
    L"System\\CurrentControlSet\\Control\\DeviceClasses\\"
    L"{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}\\";

// Lowers the string one character at a time through towlower; both path comparisons and derived
// paths rely on it to ignore letter case.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Must be called straight after the failing call, because any API call in between could replace
// GetLastError. The code is printed as eight hex digits, for example "SetupDiRegisterDeviceInfo
// failed with error 0x00000005".
std::string LastError(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", GetLastError());
    return std::string(step) + " failed with error " + code;
}

std::optional<std::wstring> InterfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data,
                                          SP_DEVINFO_DATA* device) {
    // This first call only asks for the size: with no buffer it fails and sets required. A size
    // smaller than the fixed header means there is no detail to read, so the function returns
    // nullopt.
    DWORD required = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return std::nullopt;
    std::vector<std::uint8_t> buffer(required);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // cbSize must be the size of the fixed structure, not of the buffer; the path is written past
    // the header into the rest of the buffer.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    // The second call fills in the path and, when device is not null, the owning device, which
    // UnplugInterface needs in order to remove it.
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, required, nullptr, device)) {
        return std::nullopt;
    }
    return std::wstring(detail->DevicePath);
}

// Wine counts an interface as present only while Linked under its key's #\Control is non-zero.
bool SetLinked(const std::wstring& devicePath, std::string& error) {
    // The key is the device path with its leading \\?\ written as ##?#.
    const std::wstring key =
        std::wstring(kDeviceClassesKey) + L"##?#" + devicePath.substr(4) + L"\\#\\Control";
    HKEY control = nullptr;
    LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &control, nullptr);
    if (status == ERROR_SUCCESS) {
        const DWORD linked = 1;
        status = RegSetValueExW(control, L"Linked", 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&linked), sizeof(linked));
        RegCloseKey(control);
    }
    // status holds either the create failure or the set failure, so this one message covers both;
    // the key has already been closed.
    if (status != ERROR_SUCCESS)
        error = "setting Linked failed with error " + std::to_string(status);
    return status == ERROR_SUCCESS;
}

}  // namespace

std::string ReaderInstanceId(const PluggedReader& reader) {
    const auto entry =
        std::find_if(g_sensorIds.begin(), g_sensorIds.end(),
                     [&](const SensorId& id) { return id.productId == reader.productId; });
    // A product id not found in g_sensorIds still yields an instance id, using vendor 0x6310.
    const SensorId id = entry != g_sensorIds.end() ? *entry : SensorId{0x6310, reader.productId};
    return InstanceIdPattern(id) + reader.serial;
}

std::wstring ReaderDevicePath(const PluggedReader& reader) {
    std::wstring path = Lower(Utf8ToWide(ReaderInstanceId(reader)));
    std::replace(path.begin(), path.end(), L'\\', L'#');
    return L"\\\\?\\" + path + L"#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}";
}

bool PlugReader(const PluggedReader& reader, std::string& error) {
    // An empty list tied to the biometric setup class. The device created below belongs to this
    // list and is freed with it at the end.
    HDEVINFO set = SetupDiCreateDeviceInfoList(&kBiometricDeviceClass, nullptr);
    if (set == INVALID_HANDLE_VALUE) {
        error = LastError("SetupDiCreateDeviceInfoList");
        return false;
    }
    const std::wstring instanceId = Utf8ToWide(ReaderInstanceId(reader));
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof(data);
    bool plugged = false;
    // Each step runs only if the one before it succeeded; the first failure writes error and
    // leaves plugged false.
    if (!SetupDiCreateDeviceInfoW(set, instanceId.c_str(), &kBiometricDeviceClass,
                                  L"Veltrin sensor module", nullptr, 0, &device)) {
        error = LastError("SetupDiCreateDeviceInfo");
    } else if (!SetupDiRegisterDeviceInfo(set, &device, 0, nullptr, nullptr, nullptr)) {
        error = LastError("SetupDiRegisterDeviceInfo");
    } else if (!SetupDiCreateDeviceInterfaceW(set, &device, &kBiometricReaderClass, nullptr, 0,
                                              &data)) {
        error = LastError("SetupDiCreateDeviceInterface");
    } else if (const auto path = InterfacePath(set, data, nullptr); !path) {
        error = LastError("SetupDiGetDeviceInterfaceDetail");
    } else {
        // The reader counts as plugged only when the Linked write succeeds.
        plugged = SetLinked(*path, error);
    }
    // A device left half registered would make the next plug of the same module fail.
    if (!plugged && device.DevInst != 0) SetupDiRemoveDevice(set, &device);
    SetupDiDestroyDeviceInfoList(set);
    return plugged;
}

// The path is derived from the reader, so this removes what PlugReader registered for the same
// product id and serial.
bool UnplugReader(const PluggedReader& reader, std::string& error) {
    return UnplugInterface(ReaderDevicePath(reader), error);
}

// Without DIGCF_PRESENT, the enumeration covers every registered interface of the reader class,
// linked or not.
bool UnplugInterface(const std::wstring& devicePath, std::string& error) {
    HDEVINFO set =
        SetupDiGetClassDevsW(&kBiometricReaderClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        error = LastError("SetupDiGetClassDevs");
        return false;
    }
    const std::wstring wanted = Lower(devicePath);
    bool removed = false;
    // error is preset to the not-found message, so an empty class or no match returns false with
    // that text; a successful removal clears it.
    error = "no reader interface " + WideToUtf8(wanted);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof(data);
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kBiometricReaderClass, i, &data);
         ++i) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof(device);
        const auto path = InterfacePath(set, data, &device);
        if (!path || Lower(*path) != wanted) continue;
        // Clearing Linked alone would leave the device listed as present.
        if (!SetupDiRemoveDeviceInterface(set, &data)) {
            error = LastError("SetupDiRemoveDeviceInterface");
        } else if (!SetupDiRemoveDevice(set, &device)) {
            error = LastError("SetupDiRemoveDevice");
        } else {
            removed = true;
            error.clear();
        }
        // Stops at the first matching path whether or not removal succeeded, so later entries with
        // the same path are never tried.
        break;
    }
    SetupDiDestroyDeviceInfoList(set);
    return removed;
}

// Sends synchronously; SMTO_ABORTIFHUNG and the 5000 ms limit keep a hung window from blocking the
// caller. Success needs both delivery and a result of TRUE from the window procedure.
bool NotifyReader(HWND window, UINT event, const PluggedReader& reader) {
    DeviceInterfaceBroadcast record(kBiometricReaderClass, ReaderDevicePath(reader));
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_DEVICECHANGE, event,
                               reinterpret_cast<LPARAM>(record.Header()), SMTO_ABORTIFHUNG, 5000,
                               &result) != 0 &&
           result == TRUE;
}

std::vector<std::wstring> RegisteredReaderInterfaces() {
    std::vector<std::wstring> paths;
    HDEVINFO set =
        SetupDiGetClassDevsW(&kBiometricReaderClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return paths;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof(data);
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kBiometricReaderClass, i, &data);
         ++i) {
        // Interfaces whose detail cannot be read are left out of the list.
        if (const auto path = InterfacePath(set, data, nullptr)) paths.push_back(*path);
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

std::vector<std::string> RegisteredBiometricDevices() {
    std::vector<std::string> ids;
    // Flags of 0 list the devices of the class whether or not they are present.
    HDEVINFO set = SetupDiGetClassDevsW(&kBiometricDeviceClass, nullptr, nullptr, 0);
    if (set == INVALID_HANDLE_VALUE) return ids;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        // An id longer than the 511 characters this buffer holds makes the call fail, so that
        // device is left out.
        char id[512] = {};
        if (SetupDiGetDeviceInstanceIdA(set, &device, id, sizeof id, nullptr)) ids.push_back(id);
    }
    SetupDiDestroyDeviceInfoList(set);
    return ids;
}
