#pragma once

#include <chrono>

#include "platform/linux/station_host.h"
#include "platform/sim/sim_sensor_module.h"

// The simulated module's plug and unplug events, delivered to the hosted dialog as the device
// notifications a real module would cause: arrival 0x8000, removal-complete 0x8004.
class SimulatedPlugging {
  public:
    SimulatedPlugging(SimSensorModule& module, StationHost& host, QObject& context);
    ~SimulatedPlugging();
    SimulatedPlugging(const SimulatedPlugging&) = delete;
    SimulatedPlugging& operator=(const SimulatedPlugging&) = delete;

    // Plugs the module in once the event loop has run for this long.
    void PlugAfter(std::chrono::milliseconds delay);

  private:
    SimSensorModule& m_module;
    QObject& m_context;
};
