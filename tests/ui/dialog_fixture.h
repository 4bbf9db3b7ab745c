#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "tests/ui/fake_marker.h"
#include "tests/ui/fake_sensor.h"
#include "tests/ui/recording_window.h"
#include "ui/veltrin_dlg.h"

// A dialog over the recording window and the fake sensor. The worker's thread is held back
// until RunWorker(), so the state machine can be driven without a capture loop interleaving;
// a held worker is started before the dialog is destroyed.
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

    RecordingWindow window;
    FakeBiometrics biometrics;
    FakeCatalog catalog;
    FakeMarker marker;
    NoWaitClock clock;
    std::filesystem::path saveFolder;

  private:
    std::unique_ptr<CVeltrinDlg> m_dialog;
    std::function<void()> m_heldBody;
    std::thread m_worker;
    bool m_destroyed = false;
};

// A folder of its own for each test, removed afterwards.
std::filesystem::path FreshTestFolder(const std::string& name);
