/*
 * Turns the simulated module's plug events into device-change notifications posted to the host,
 * and schedules the first plug on the given context's event loop.
 */
#include "platform/linux/simulated_plugging.h"

#include <QTimer>

SimulatedPlugging::SimulatedPlugging(SimSensorModule& module, StationHost& host, QObject& context)
    : m_module(module), m_context(context) {
    m_module.SetEventSink([&host](SimDeviceEvent event) {
        host.PostDeviceChange(event == SimDeviceEvent::Arrival ? DBT_DEVICEARRIVAL
                                                               : DBT_DEVICEREMOVECOMPLETE);
    });
}

SimulatedPlugging::~SimulatedPlugging() {
    // The sink captured the host; clearing it stops the module from reaching a host that may be
    // gone.
    m_module.SetEventSink({});
}

void SimulatedPlugging::PlugAfter(std::chrono::milliseconds delay) {
    // The timer is tied to the context object, so the plug is dropped if that object is destroyed
    // first.
    QTimer::singleShot(delay, &m_context, [this] { m_module.Plug(); });
}
