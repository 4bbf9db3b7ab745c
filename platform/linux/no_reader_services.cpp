/*
 * Implements the no-hardware path: the catalog reports no interface and clears the path, the
 * device set enumerates nothing, and the service fails every open and capture with a
 * device-failure status and empty outputs, while cancel and close do nothing.
 */
#include "platform/linux/no_reader_services.h"

namespace {
class EmptyDeviceSet final : public IPresentDeviceSet {
  public:
    // False for every index, so an enumeration stops at the first one.
    bool EnumDevice(std::uint32_t) override { return false; }
    InstanceIdStatus GetInstanceId(std::uint32_t, char*, std::uint32_t,
                                   std::uint32_t& required) override {
        // The required size is reported as 0 together with the error.
        required = 0;
        return InstanceIdStatus::OtherError;
    }
};
}  // namespace

ReaderLookup NoReaderCatalog::FirstReaderInterface(std::string& devicePath) {
    devicePath.clear();
    return ReaderLookup::NoInterface;
}

std::unique_ptr<IPresentDeviceSet> NoReaderCatalog::PresentDevices() {
    return std::make_unique<EmptyDeviceSet>();
}

BioStatus NoBiometricService::OpenSession(BioSessionHandle& session) {
    session = 0;
    return WINBIO_E_DEVICE_FAILURE;
}

CaptureResult NoBiometricService::CaptureSample(BioSessionHandle) {
    return CaptureResult{WINBIO_E_DEVICE_FAILURE, 0, nullptr};
}

void NoBiometricService::CancelCapture(BioSessionHandle) {}

void NoBiometricService::CloseSession(BioSessionHandle) {}
