#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/instance_marker.h"
#include "frame/picture_surface.h"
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
//
// Locks: m_device.m_mutex guards the device flags and the link, and is held while the state
// machine sets its texts, so they reach the window in the order the state changed;
// g_frameMutex guards the frame store, the dialog's copy of the picture rectangle and the
// drawing. Neither is ever taken while the other is held.
class CVeltrinDlg final : private ICaptureHost {
  public:
    explicit CVeltrinDlg(DialogServices services);
    ~CVeltrinDlg() override;  // stops the worker if OnDestroy has not

    CVeltrinDlg(const CVeltrinDlg&) = delete;
    CVeltrinDlg& operator=(const CVeltrinDlg&) = delete;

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
    // The import behind OnOpenData once a file is chosen; also the entry for a file dropped on
    // the window, given on the command line or passed on by a second copy. UI thread.
    void ImportReportFile(const std::filesystem::path& file);
    // The click entries of the message map: routes a button's click to its handler. False for a
    // control without one (the check box), which then keeps its default handling.
    bool OnClicked(int controlId);
    CtlColorAnswer OnCtlColor(int controlId, CtlColorKind kind) const;

    bool OpenSensorSession();
    void OpenDevice();
    void CloseDevice();         // UI thread or worker
    void ShowFrame() override;  // worker after a capture, UI thread after an import

    // Saving: m_nSaveFile mirrors the hidden check box; files go to the save folder, which
    // starts as DefaultSaveFolder() (ui/frame_file_names.h).
    void SetSaveFolder(std::filesystem::path folder);
    const std::filesystem::path& SaveFolder() const { return m_saveFolder; }

    DeviceState m_device;  // m_bDeviceOpen, m_bCapturing and m_link under one mutex
    // Read by the display step on the worker, written by the data exchange on the UI thread.
    std::atomic<int> m_nSaveFile = 0;
    // Written by the open and close operations (either thread), read by OnCtlColor.
    std::atomic<std::uint32_t> m_crBanner = 0;

  private:
    void SetStatusText(std::string_view text) override;
    void EndCaptureLoop(std::uint64_t closesAtLoopStart) override;
    void DoDataExchangeToControls();
    void DoDataExchangeFromControls();

    // The state machine's steps; the caller holds m_device.m_mutex through `lock`.
    bool OpenSensorSessionLocked(std::unique_lock<std::mutex>& lock);
    void OpenDeviceLocked(std::unique_lock<std::mutex>& lock);
    void CloseDeviceLocked(std::unique_lock<std::mutex>& lock);
    void OnCaptureLocked();

    // The display step with g_frameMutex held.
    void ShowFrameLocked();
    void SaveShownFrame();

    void CloseLeftoverSession();

    struct Impl;
    DialogServices m_services;
    std::filesystem::path m_saveFolder;
    // The picture control's rectangle as the last fit left it; under g_frameMutex.
    ControlRect m_pictureRect;
    std::atomic<bool> m_bDestroyed = false;
    std::unique_ptr<Impl> m_impl;
};
