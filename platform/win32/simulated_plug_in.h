#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sim/sim_sensor_module.h"

class Win32DialogHost;

// The demo and test set-up of Veltrin.exe /simulate: the simulated module is plugged in a
// moment after start, as an operator would, and its arrival and removal reach the dialog as
// WM_DEVICECHANGE does.
class SimulatedPlugIn {
  public:
    SimulatedPlugIn(SimSensorModule& module, Win32DialogHost& host,
                    std::chrono::milliseconds delay);
    ~SimulatedPlugIn();  // a plug still pending is dropped
    SimulatedPlugIn(const SimulatedPlugIn&) = delete;
    SimulatedPlugIn& operator=(const SimulatedPlugIn&) = delete;

  private:
    SimSensorModule& m_module;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_thread;
};
