#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/instance_marker.h"
#include "app/veltrin_app.h"
#include "platform/linux/command_line.h"
#include "platform/linux/local_instance_marker.h"
#include "platform/linux/no_reader_services.h"
#include "platform/linux/station_fonts.h"
#include "platform/linux/station_host.h"
#include "platform/linux/station_icon.h"
#include "platform/linux/station_window.h"
#include "platform/linux/termination_signals.h"
#include "sensor/clock.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "veltrin: %s\n%s", parsed.error.c_str(), UsageText("veltrin").c_str());
        return 2;
    }
    const StationOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(UsageText("veltrin").c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("veltrin %s\n", VELTRIN_VERSION);
        return 0;
    }
    if (options.saveDir) {
        std::error_code error;
        std::filesystem::create_directories(*options.saveDir, error);
        if (!std::filesystem::is_directory(*options.saveDir, error)) {
            std::fprintf(stderr, "veltrin: cannot use %s as the save folder\n",
                         options.saveDir->c_str());
            return 2;
        }
    }

    QApplication application(argc, argv);
    const std::string markerName = MarkerNameFromPath(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
    QApplication::setApplicationName(QString::fromStdString(markerName));
    const QIcon icon = StationIcon();
    QApplication::setWindowIcon(icon);

    LocalInstanceMarker marker(DefaultRuntimeDir());
    NoReaderCatalog catalog;
    NoBiometricService biometrics;
    SystemClock clock;

    CVeltrinApp app(marker, markerName, [&] {
        StationWindow window(QString::fromStdString(markerName), icon, ScreenDpi());
        StationHost host(window, biometrics, catalog, marker, clock, markerName);
        marker.SetRaiseHandler([&window] { window.BringToFront(); });
        if (options.saveDir) {
            host.Dialog().SetSaveFolder(*options.saveDir);
            host.Dialog().m_nSaveFile = 1;
        }
        if (!host.Create()) return;
        TerminationSignals signals([&window] { window.reject(); });
        QObject::connect(&window, &QDialog::finished, &application, &QApplication::quit);
        window.show();
        QApplication::exec();
        host.Destroy();
        marker.SetRaiseHandler({});
    });
    app.InitInstance();
    return 0;
}
