#pragma once

#include <unistd.h>
#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/linux/local_instance_marker.h"
#include "platform/linux/picture_widget.h"
#include "platform/linux/simulated_plugging.h"
#include "platform/linux/station_host.h"
#include "platform/linux/station_icon.h"
#include "platform/linux/station_window.h"
#include "platform/sim/sim_sensor_module.h"
#include "qt_test_support.h"
#include "sensor/clock.h"

// The worker's pauses cost nothing here; the module's capture time sets the pace.
class NoWaitClock final : public IClock {
  public:
    void Sleep(std::chrono::milliseconds) override {}
};

// The whole station in this process: the Qt window hosting the real dialog, over a simulated
// module or any other biometric service and catalog.
class Station {
  public:
    Station(IBiometricService& biometrics, IDeviceCatalog& catalog)
        : window(QStringLiteral("veltrin"), StationIcon(), 96),
          host(window, biometrics, catalog, marker, clock, "veltrin") {}

    ~Station() { host.Destroy(); }

    bool Start() {
        if (!host.Create()) return false;
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QString Text(int id) const {
        QWidget* control = window.Control(id);
        if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
        return {};
    }
    bool Shown(int id) const { return window.Control(id)->isVisible(); }
    void Click(int id) { qobject_cast<QAbstractButton*>(window.Control(id))->click(); }
    const QImage& Picture() const { return window.Picture().Picture(); }

    NoWaitClock clock;
    LocalInstanceMarker marker{std::filesystem::path()};
    StationWindow window;
    StationHost host;
};

inline QString Qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}
