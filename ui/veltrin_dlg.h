#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/instance_marker.h"
#include "sensor/capture_worker.h"
#include "sensor/sensor_link.h"
#include "ui/dialog_window.h"

inline constexpr std::uint32_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr std::uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
enum class CtlColorKind { Static, Button, Edit, Dialog, Other };

// What the banner's colour request gets: the host applies it (transparent background, the
// text colour, the 20-point Arial font, no brush) only when useBannerStyle is set; otherwise
// the control keeps the base's brush and colours.
struct CtlColorAnswer {
    bool useBannerStyle = false;
    std::uint32_t textColour = 0;
};

// Everything the dialog needs from the platform.
struct DialogServices {
    IDialogWindow& window;
    IBiometricService& biometrics;
    IDeviceCatalog& catalog;
    IInstanceMarker& marker;
    IClock& clock;
    std::string markerName;
    // Starts the capture worker's thread; tests swap it to make thread creation fail.
    std::function<bool(std::function<void()>)> startThread;  // empty: a std::thread
};

// The station's main dialog: device state machine, display step, report import, saving.
// Handlers run on the UI thread unless said; the host routes window messages to them.
class CVeltrinDlg final : private ICaptureHost {
public:
    explicit CVeltrinDlg(DialogServices services);
    ~CVeltrinDlg() override;  // stops the worker if OnDestroy has not

    int OnCreate();
    bool OnInitDialog();
    void OnDestroy();
    void OnSysCommand(std::uint32_t command, std::intptr_t param);
    void OnPaint(bool iconic);
    bool OnDeviceChange(std::uint32_t eventType);
    void OnOpenClose();
    void OnOpen();
    void OnCapture();
    void OnOK() {}
    void OnSaveImage();
    void OnOpenData();
    CtlColorAnswer OnCtlColor(int controlId, CtlColorKind kind) const;

    bool OpenSensorSession();
    void OpenDevice();
    void CloseDevice() override;  // UI thread or worker
    void ShowFrame() override;    // worker after a capture, UI thread after an import

    // Saving: m_nSaveFile mirrors the hidden check box; files go to the save folder.
    void SetSaveFolder(std::filesystem::path folder);
    const std::filesystem::path& SaveFolder() const { return m_saveFolder; }

    DeviceState m_device;  // m_bDeviceOpen, m_bCapturing and m_link under one mutex
    int m_nSaveFile = 0;
    std::uint32_t m_crBanner = 0;

private:
    void SetStatusText(std::string_view text) override;
    void DoDataExchangeToControls();
    void DoDataExchangeFromControls();

    struct Impl;
    DialogServices m_services;
    std::filesystem::path m_saveFolder;
    std::unique_ptr<Impl> m_impl;
};
