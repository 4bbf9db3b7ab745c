/*
 * Finds the biometric reader and lists present devices through SetupAPI. FirstReaderInterface
 * builds a device set for the reader class, takes its first interface, sizes and fetches that
 * interface's detail record, and copies out the device path, destroying the set on every exit.
 * PresentDevices builds a set of all present devices and hands it to SetupApiDeviceSet. From then
 * on SetupApiDeviceSet owns the set and keeps the last device it enumerated, so an instance id
 * query for that index needs no second enumeration.
 */
#include "platform/win32/setupapi_catalog.h"

#include <windows.h>

#include <setupapi.h>

#include <cstddef>

#include "platform/win32/biometric_reader_class.h"

// Each record's size field is set from these sizes, and SetupAPI refuses a record whose size
// field is not the one it expects for the build's word size.
#ifdef _WIN64
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == 8);
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 32);
static_assert(sizeof(SP_DEVINFO_DATA) == 32);
#endif
// pathRoom below subtracts this offset from the allocation size to bound the path.
static_assert(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) == sizeof(DWORD));

namespace {

class SetupApiDeviceSet final : public IPresentDeviceSet {
  public:
    explicit SetupApiDeviceSet(HDEVINFO set) : m_set(set) {}
    // The set is destroyed once, with this object, so copying is deleted.
    ~SetupApiDeviceSet() override { SetupDiDestroyDeviceInfoList(m_set); }
    SetupApiDeviceSet(const SetupApiDeviceSet&) = delete;
    SetupApiDeviceSet& operator=(const SetupApiDeviceSet&) = delete;

    bool EnumDevice(std::uint32_t index) override {
        // SetupAPI reads cbSize, so the record is reset and its size set before every enumeration.
        m_device = {};
        m_device.cbSize = sizeof(m_device);
        // A failed enumeration leaves m_valid false, so the next GetInstanceId enumerates again.
        m_valid = SetupDiEnumDeviceInfo(m_set, index, &m_device) != FALSE;
        m_index = index;
        return m_valid;
    }

    InstanceIdStatus GetInstanceId(std::uint32_t index, char* buffer, std::uint32_t bufferSize,
                                   std::uint32_t& required) override {
        // Enumerates again only for an index other than the cached one; a failure there is
        // reported as OtherError.
        if ((!m_valid || m_index != index) && !EnumDevice(index))
            return InstanceIdStatus::OtherError;
        DWORD needed = 0;
        if (SetupDiGetDeviceInstanceIdA(m_set, &m_device, buffer, bufferSize, &needed)) {
            required = needed;
            return InstanceIdStatus::Ok;
        }
        const DWORD error = GetLastError();
        // required carries the size the call reported even on failure, so a caller can retry with
        // a buffer that large.
        required = needed;
        return error == ERROR_INSUFFICIENT_BUFFER ? InstanceIdStatus::InsufficientBuffer
                                                  : InstanceIdStatus::OtherError;
    }

  private:
    HDEVINFO m_set;
    SP_DEVINFO_DATA m_device{};
    std::uint32_t m_index = 0;
    bool m_valid = false;
};

}  // namespace

ReaderLookup SetupApiCatalog::FirstReaderInterface(std::string& devicePath) {
    HDEVINFO set = SetupDiGetClassDevsA(&kBiometricReaderClass, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return ReaderLookup::ClassSetFailed;

    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof(data);
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &kBiometricReaderClass, 0, &data)) {
        SetupDiDestroyDeviceInfoList(set);
        return ReaderLookup::NoInterface;
    }

    // The size query fails by design; only the size it reports matters.
    DWORD required = 0;
    SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &required, nullptr);
    // The allocation must hold at least the fixed part, because cbSize is written into it before
    // the fetch.
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
        required = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    }
    auto* detail =
        static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(LocalAlloc(LMEM_FIXED, required));
    if (detail == nullptr) {
        SetupDiDestroyDeviceInfoList(set);
        return ReaderLookup::OutOfMemory;
    }
    // cbSize is the fixed record size, not the allocation size.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    // A failed fetch leaves no path to read: the reader counts as not there.
    const bool fetched =
        SetupDiGetDeviceInterfaceDetailA(set, &data, detail, required, nullptr, nullptr) != FALSE;
    if (fetched) {
        // These are the bytes after the fixed part: for example, a required size of 100 leaves 96
        // for the path, and strnlen keeps the copy within them even without a terminator.
        const std::size_t pathRoom =
            required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
        devicePath.assign(detail->DevicePath, strnlen(detail->DevicePath, pathRoom));
    }
    LocalFree(detail);
    SetupDiDestroyDeviceInfoList(set);
    // After a failed fetch, devicePath is left as it was.
    return fetched ? ReaderLookup::Found : ReaderLookup::NoInterface;
}

std::unique_ptr<IPresentDeviceSet> SetupApiCatalog::PresentDevices() {
    HDEVINFO set =
        SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    // nullptr tells the caller no snapshot could be made.
    if (set == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<SetupApiDeviceSet>(set);
}
