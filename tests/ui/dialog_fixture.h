#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/sim/sim_sensor_module.h"
#include "tests/core/scratch_dir.h"
#include "tests/sensor/fakes/fake_clock.h"
#include "tests/ui/fake_marker.h"
#include "tests/ui/recording_window.h"
#include "ui/veltrin_dlg.h"

// A dialog over the recording window and the simulated module, plugged in and with captures
// that wait for a finger until told otherwise. The worker's thread is held back until
// RunWorker(), so the state machine can be driven without a capture loop interleaving; a held
// worker is started before the dialog is destroyed.
class DialogHarness {
  public:
    enum class Worker { Held, Running, CannotStart };

    explicit DialogHarness(Worker worker = Worker::Held);
    ~DialogHarness();

    CVeltrinDlg& Dialog() { return *m_dialog; }
    void RunWorker();
    // The device flags as the state machine left them.
    std::pair<bool, bool> Flags();
    void Destroy();

    // The session books every test ends on: each session opened is closed once, and no capture
    // runs on, or is closed under, a closed session.
    void ExpectSessionBooksBalanced();

    RecordingWindow window;
    SimSensorModule sensor;
    FakeMarker marker;
    FakeClock clock;  // the worker's pauses cost nothing; onSleep acts inside one
    std::filesystem::path saveFolder;

  private:
    std::unique_ptr<CVeltrinDlg> m_dialog;
    std::function<void()> m_heldBody;
    std::thread m_worker;
    bool m_destroyed = false;
};

// A folder of its own for each test, removed afterwards.
std::filesystem::path FreshTestFolder(const std::string& name);

// Waits until the condition holds, for something the test has set going. The limit is only a
// safety net against a hang: false means the event never came.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::seconds safetyNet = std::chrono::seconds(60));
