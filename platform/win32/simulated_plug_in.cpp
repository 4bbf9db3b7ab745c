/*
 * Plugs the simulated module in after a delay on a thread of its own, and forwards the module's
 * arrival and removal events to the dialog host as device-change codes with the module's device
 * path. The destructor joins the thread before it clears the sink, so the host is not reached
 * after destruction.
 */
#include "platform/win32/simulated_plug_in.h"

#include "platform/win32/dialog_host.h"
#include "platform/win32/text_convert.h"

namespace {
constexpr std::uint32_t kDeviceArrival = 0x8000;
constexpr std::uint32_t kDeviceRemoveComplete = 0x8004;
}  // namespace

SimulatedPlugIn::SimulatedPlugIn(SimSensorModule& module, Win32DialogHost& host,
                                 std::chrono::milliseconds delay)
    : m_module(module) {
    m_module.SetEventSink([&host, path = Utf8ToWide(module.DevicePath())](SimDeviceEvent event) {
        host.DeliverDeviceEvent(
            event == SimDeviceEvent::Arrival ? kDeviceArrival : kDeviceRemoveComplete, path);
    });
    m_thread = std::thread([this, delay] {
        std::unique_lock lock(m_mutex);
        // Returns without plugging when the destructor sets m_stop before the delay ends.
        if (m_stopped.wait_for(lock, delay, [this] { return m_stop; })) return;
        lock.unlock();
        m_module.Plug();
    });
}

SimulatedPlugIn::~SimulatedPlugIn() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    m_thread.join();
    m_module.SetEventSink({});
}
