#include "sensor/sensor_link.h"

#include <chrono>
#include <new>
#include <utility>

#include "sensor/diagnostics.h"

namespace {
// A cancel that reaches the service just before the capture call blocks can be missed, so it is
// sent again at this pace until the capture has returned.
constexpr std::chrono::milliseconds kCancelRepeat{20};
}  // namespace

SensorLink::SensorLink(IBiometricService& service, IDeviceCatalog& catalog)
    : m_service(service), m_catalog(catalog) {}

SensorLink::~SensorLink() {
    if (m_hSession != 0 && !m_bCaptureRunning) m_service.CloseSession(m_hSession);
}

bool SensorLink::FindSensorInterface() {
    std::string path;
    switch (m_catalog.FirstReaderInterface(path)) {
        case ReaderLookup::Found:
            break;
        case ReaderLookup::ClassSetFailed:
            PrintDiagnostic("SetupDiGetClassDevs failed!\n");
            return false;
        case ReaderLookup::NoInterface:
            PrintDiagnostic("SetupDiEnumDeviceInterfaces failed.\n");
            return false;
        case ReaderLookup::OutOfMemory:
            m_pDetail.reset();
            PrintDiagnostic("Failed to allocate memory.\n");
            return false;
    }
    // The old record goes before the new one is made: one record at a time.
    m_pDetail.reset();
    m_pDetail.reset(new (std::nothrow) InterfaceDetail);
    if (!m_pDetail) {
        PrintDiagnostic("Failed to allocate memory.\n");
        return false;
    }
    m_pDetail->DevicePath = std::move(path);
    return true;
}

BioStatus SensorLink::OpenSession() {
    BioSessionHandle fresh = 0;
    const BioStatus status = m_service.OpenSession(fresh);
    if (status < 0) return status;
    const bool heldByCapture = m_bCaptureRunning && m_captureSession == m_hSession;
    if (m_hSession != 0 && !heldByCapture) m_service.CloseSession(m_hSession);
    m_hSession = fresh;
    return status;
}

void SensorLink::CloseSession(std::unique_lock<std::mutex>& deviceLock) {
    while (m_bCaptureRunning) {
        m_service.CancelCapture(m_captureSession);
        m_captureIdle.wait_for(deviceLock, kCancelRepeat);
    }
    if (m_hSession != 0) {
        m_service.CloseSession(m_hSession);
        m_hSession = 0;
    }
}

void SensorLink::CancelCapture() {
    if (m_bCaptureRunning) m_service.CancelCapture(m_captureSession);
}
