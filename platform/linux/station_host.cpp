/*
 * Owns the CVeltrinDlg and turns the window's IDialogCommands callbacks into its handlers. The
 * m_created and m_destroyed flags silence click, command and paint handlers before Create and
 * after Destroy, and events queued on m_events are discarded along with that object when the host
 * is destroyed.
 */
#include "platform/linux/station_host.h"

#include <QMetaObject>

#include "platform/linux/station_trace.h"
#include "ui/control_table.h"

StationHost::StationHost(StationWindow& window, IBiometricService& biometrics,
                         IDeviceCatalog& catalog, IInstanceMarker& marker, IClock& clock,
                         std::string markerName)
    : m_window(window),
      m_dialog(std::make_unique<CVeltrinDlg>(
          DialogServices{window, biometrics, catalog, marker, clock, std::move(markerName), {}})) {}

StationHost::~StationHost() {
    Destroy();
    m_window.SetCommands(nullptr);
}

bool StationHost::Create() {
    // An OnCreate result of -1 means failure; the window is then never given this host as its
    // command target.
    if (m_dialog->OnCreate() == -1) return false;
    m_created = true;
    m_window.SetCommands(this);
    m_dialog->OnInitDialog();
    return true;
}

void StationHost::Destroy() {
    // Does nothing if the host was never created or has already been destroyed.
    if (!m_created || m_destroyed) return;
    m_destroyed = true;
    m_dialog->OnDestroy();
}

void StationHost::PostDeviceChange(std::uint32_t eventType) {
    QMetaObject::invokeMethod(
        &m_events,
        [this, eventType] {
            if (m_created && !m_destroyed) m_dialog->OnDeviceChange(eventType);
        },
        Qt::QueuedConnection);
}

void StationHost::PostImport(std::filesystem::path file) {
    QMetaObject::invokeMethod(
        &m_events,
        [this, file = std::move(file)] {
            if (!m_created || m_destroyed) return;
            Trace("import " + file.string());
            m_dialog->ImportReportFile(file);
        },
        Qt::QueuedConnection);
}

// Queued like any other import, so a refusal box opens after the drop event has finished.
void StationHost::FileDropped(const std::filesystem::path& file) {
    PostImport(file);
}

void StationHost::ControlClicked(int id) {
    if (m_created && !m_destroyed) m_dialog->OnClicked(id);
}

void StationHost::SysCommand(std::uint32_t command) {
    if (m_created && !m_destroyed) m_dialog->OnSysCommand(command, 0);
}

void StationHost::Paint(bool iconic) {
    if (m_created && !m_destroyed) m_dialog->OnPaint(iconic);
}

CtlColorAnswer StationHost::CtlColor(int id, CtlColorKind kind) {
    return m_dialog->OnCtlColor(id, kind);
}
