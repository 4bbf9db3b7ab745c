#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/linux/station_window.h"
#include "ui/veltrin_dlg.h"

// CVeltrinDlg hosted in the Qt window: routes the window's clicks, system commands, paints and
// colour requests to the dialog's handlers, and device events to OnDeviceChange on the GUI
// thread. Create and Destroy are the window's creation (WM_CREATE, WM_INITDIALOG) and
// destruction (WM_DESTROY).
class StationHost final : public IDialogCommands {
  public:
    StationHost(StationWindow& window, IBiometricService& biometrics, IDeviceCatalog& catalog,
                IInstanceMarker& marker, IClock& clock, std::string markerName);
    ~StationHost() override;

    // OnCreate then OnInitDialog; false when the window could not be created.
    bool Create();
    // OnDestroy: stops the worker and releases the frame store. Once only.
    void Destroy();

    // From any thread: the event reaches OnDeviceChange on the GUI thread, in order, and is
    // dropped if the host is gone by then.
    void PostDeviceChange(std::uint32_t eventType);
    // From the GUI thread: the report file is imported once the current event is done (a file
    // given on the command line, dropped on the window or passed on by a second copy), and
    // dropped if the host is gone by then. Queued, so that a refusal box does not hold up
    // whoever handed the file over.
    void PostImport(std::filesystem::path file);

    CVeltrinDlg& Dialog() { return *m_dialog; }

    // IDialogCommands
    void ControlClicked(int id) override;
    void SysCommand(std::uint32_t command) override;
    void Paint(bool iconic) override;
    CtlColorAnswer CtlColor(int id, CtlColorKind kind) override;
    void FileDropped(const std::filesystem::path& file) override;

  private:
    StationWindow& m_window;
    std::unique_ptr<CVeltrinDlg> m_dialog;
    QObject m_events;  // context of the queued device events: they die with the host
    bool m_created = false;
    bool m_destroyed = false;
};
