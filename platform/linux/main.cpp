// veltrin: the Linux station. With --simulate a simulated module is plugged in about a second
// after start; otherwise the real biometric service is asked, which Linux does not have yet.
// A report file given as argument is imported once the window is up, or passed on to the copy
// that already runs.
#include <QApplication>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/instance_marker.h"
#include "app/veltrin_app.h"
#include "platform/linux/command_line.h"
#include "platform/linux/local_instance_marker.h"
#include "platform/linux/no_reader_services.h"
#include "platform/linux/simulated_plugging.h"
#include "platform/linux/station_fonts.h"
#include "platform/linux/station_host.h"
#include "platform/linux/station_icon.h"
#include "platform/linux/station_window.h"
#include "platform/linux/termination_signals.h"
#include "platform/sim/sim_sensor_module.h"
#include "sensor/clock.h"
#include "ui/save_folder_check.h"

namespace {
// Counted from the PlugAfter call, which is made only after the host has been created, so the
// first arrival event reaches a dialog that already exists.
constexpr std::chrono::milliseconds kSimulatedPlugDelay{1000};
constexpr const char* kNoSensorService =
    "veltrin: this system has no sensor service; --simulate plugs in the simulated module\n";

}  // namespace

int main(int argc, char** argv) {
    // argv[0] is skipped, so the parser sees only the arguments.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(args);
    // A parse failure prints the error and then the usage text, and exits 2 before any Qt object
    // exists.
    if (!parsed.options) {
        std::fprintf(stderr, "veltrin: %s\n%s", parsed.error.c_str(), UsageText("veltrin").c_str());
        return 2;
    }
    const StationOptions& options = *parsed.options;
    // Help and version are answered with exit 0, before the save folder or the report file is
    // checked.
    if (options.help) {
        std::fputs(UsageText("veltrin").c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("veltrin %s\n", VELTRIN_VERSION);
        return 0;
    }
    if (options.saveDir) {
        // An empty string means the folder can be used; any other string is the reason, which is
        // printed before exiting 2.
        if (const std::string refusal = PrepareSaveFolder(*options.saveDir); !refusal.empty()) {
            std::fprintf(stderr, "veltrin: cannot save frames in %s: %s\n",
                         options.saveDir->c_str(), refusal.c_str());
            return 2;
        }
    }

    // A second copy runs in another working folder than the copy it passes the file to.
    std::optional<std::filesystem::path> reportFile;
    if (options.reportFile) {
        std::error_code error;
        reportFile = std::filesystem::absolute(*options.reportFile, error);
        // A path that cannot be made absolute ends the program with 2 before any copy is
        // contacted.
        if (error) {
            std::fprintf(stderr, "veltrin: cannot locate %s: %s\n", options.reportFile->c_str(),
                         error.message().c_str());
            return 2;
        }
    }

    // Created only after every check that can end the program, so those early exits never start
    // Qt.
    QApplication application(argc, argv);
    // The marker name comes from the executable's own file name and also becomes the application
    // name and the window title.
    const std::string markerName = MarkerNameFromPath(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
    QApplication::setApplicationName(QString::fromStdString(markerName));
    const QIcon icon = StationIcon();
    QApplication::setWindowIcon(icon);

    // The marker lives for all of main, longer than the window and host made inside the dialog
    // callback.
    LocalInstanceMarker marker(DefaultRuntimeDir());
    // Only a second copy uses this file, carrying it in its raise request to the copy that already
    // runs.
    if (reportFile) marker.SetFileToPass(*reportFile);
    NoReaderCatalog noReaders;
    NoBiometricService noBiometrics;
    std::optional<SimSensorModule> simulated;
    // With --simulate, the one simulated module serves as both the biometric service and the
    // device catalog; without it, the no-reader classes are used.
    if (options.simulatedModel) simulated.emplace(*options.simulatedModel);
    IBiometricService& biometrics =
        simulated ? static_cast<IBiometricService&>(*simulated) : noBiometrics;
    IDeviceCatalog& catalog = simulated ? static_cast<IDeviceCatalog&>(*simulated) : noReaders;
    SystemClock clock;

    // Set by the callback, so after InitInstance it tells whether this copy ran its own window.
    bool ranDialog = false;
    CVeltrinApp app(marker, markerName, [&] {
        ranDialog = true;
        if (!simulated) std::fputs(kNoSensorService, stderr);
        StationWindow window(QString::fromStdString(markerName), icon, ScreenDpi());
        StationHost host(window, biometrics, catalog, marker, clock, markerName);
        // Both handlers capture locals of this callback, and the marker outlives them, so they are
        // cleared below before the window and host go out of scope.
        marker.SetRaiseHandler([&window] { window.BringToFront(); });
        marker.SetImportHandler(
            [&host](const std::filesystem::path& file) { host.PostImport(file); });
        if (options.saveDir) {
            host.Dialog().SetSaveFolder(*options.saveDir);
            host.Dialog().m_nSaveFile = 1;  // the hidden check box starts set
        }
        // If creation fails, the callback returns without showing the window or running the event
        // loop.
        if (!host.Create()) return;
        std::optional<SimulatedPlugging> plugging;
        if (simulated) {
            // Built after Create, so device events reach a created host; its destruction at the
            // end of the callback detaches it from the module.
            plugging.emplace(*simulated, host, window);
            plugging->PlugAfter(kSimulatedPlugDelay);
        }
        // A signal ends the station the way the close box does.
        TerminationSignals terminationSignals([&window] { window.reject(); });
        // The close box, Esc, a system close and a termination signal all end in finished, which
        // stops the event loop.
        QObject::connect(&window, &QDialog::finished, &application, &QApplication::quit);
        window.show();
        // The command-line file is queued for import only once the window has painted; reportFile
        // belongs to main and outlives the loop.
        if (reportFile)
            window.AfterFirstPaint([&host, &reportFile] { host.PostImport(*reportFile); });
        QApplication::exec();
        // Destroy runs while the window still exists; the host's destructor calls it again, and
        // that second call does nothing.
        host.Destroy();
        marker.SetRaiseHandler({});
        marker.SetImportHandler({});
    });
    app.InitInstance();
    // Exits 1 only when a file was given, this copy never ran its own window, and no running copy
    // answered the request that carried the file.
    if (reportFile && !ranDialog && !marker.FilePassed()) {
        std::fprintf(stderr, "veltrin: the running copy did not answer; %s was not imported\n",
                     reportFile->c_str());
        return 1;
    }
    return 0;
}
