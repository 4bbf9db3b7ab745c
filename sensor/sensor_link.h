#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "sensor/biometric_service.h"
#include "sensor/device_catalog.h"

// The sensor's interface detail: the device path names the USB vendor and product ids.
struct InterfaceDetail {
    std::string DevicePath;
};

// The open biometric session and the sensor's interface detail. The catalog is also used by the
// worker's presence scan without the device mutex, so it must be safe to call from two threads.
// Every member is guarded by the device mutex of the DeviceState that holds the link; the functions
// taking a unique_lock expect it held on entry and hold it again on return.
class SensorLink {
  public:
    SensorLink(IBiometricService& service, IDeviceCatalog& catalog);
    ~SensorLink();
    SensorLink(const SensorLink&) = delete;
    SensorLink& operator=(const SensorLink&) = delete;

    // Looks up the first present reader interface and keeps its detail (one record at a time).
    // Prints the lookup's diagnostic on failure.
    bool FindSensorInterface();

    // Opens a raw fingerprint session into m_hSession. A session held before is closed once the
    // new one is open (by a capture still running on it, when it returns), so replacing the
    // handle never loses a session; on failure m_hSession is left as it was.
    BioStatus OpenSession();

    // One sample into frame/width/height (the frame store's, normally). The device lock is
    // released during the blocking capture; the frame store's own mutex guards the writes, and
    // the two mutexes are never held together. Prints the capture's diagnostic on failure.
    bool CaptureFrame(std::unique_lock<std::mutex>& deviceLock, std::uint8_t* frame,
                      std::int32_t& width, std::int32_t& height);

    // Closes the session if there is one: a capture running on it is cancelled and waited for
    // first, so a session is never closed under a capture. Sets m_hSession to 0. The lock is
    // released while waiting.
    void CloseSession(std::unique_lock<std::mutex>& deviceLock);

    // Cancels a capture that is blocked on the current session, if any; does not wait.
    void CancelCapture();

    IDeviceCatalog& Catalog() { return m_catalog; }

    BioSessionHandle m_hSession = 0;
    std::unique_ptr<InterfaceDetail> m_pDetail;

  private:
    IBiometricService& m_service;
    IDeviceCatalog& m_catalog;
    bool m_bCaptureRunning = false;
    BioSessionHandle m_captureSession = 0;  // the session the running capture uses
    std::condition_variable m_captureIdle;
};

// The device flags and the link under one mutex: CloseDevice is one critical section, so a
// session is closed exactly once.
struct DeviceState {
    DeviceState(IBiometricService& service, IDeviceCatalog& catalog) : m_link(service, catalog) {}
    std::mutex m_mutex;
    bool m_bDeviceOpen = false;
    bool m_bCapturing = true;
    SensorLink m_link;
};
