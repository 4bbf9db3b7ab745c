/*
 * Builds a CVeltrinDlg over a plugged simulated sensor whose captures block, for UI tests. The
 * dialog's thread start can be held, so a test decides when the worker body runs, or made to fail.
 * Teardown destroys the dialog once, joins any worker and deletes the per-test save folder.
 */
#include "tests/ui/dialog_fixture.h"

#include <utility>

std::filesystem::path FreshTestFolder(const std::string& name) {
    return MakeUniqueTestFolder("veltrin-ui-" + name + "-");
}

// Polls every millisecond and returns false only after the deadline has passed with the condition
// still false.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds safetyNet) {
    const auto deadline = std::chrono::steady_clock::now() + safetyNet;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

DialogHarness::DialogHarness(Worker worker) : saveFolder(FreshTestFolder("frames")) {
    sensor.SetCapturesBlock(true);
    sensor.Plug();
    DialogServices services{window, sensor, sensor, marker, clock, "Veltrin", {}};
    // Held keeps the body for RunWorker, CannotStart makes starting report failure, and any other
    // choice leaves startThread empty.
    if (worker == Worker::Held) {
        services.startThread = [this](std::function<void()> body) {
            m_heldBody = std::move(body);
            return true;
        };
    } else if (worker == Worker::CannotStart) {
        services.startThread = [](std::function<void()>) { return false; };
    }
    m_dialog = std::make_unique<CVeltrinDlg>(std::move(services));
    m_dialog->SetSaveFolder(saveFolder);
    m_dialog->OnCreate();
    m_dialog->OnInitDialog();
}

// Destroy runs first, so a held body gets its thread and OnDestroy runs while the dialog still
// exists; the worker is joined only after the dialog is freed.
DialogHarness::~DialogHarness() {
    Destroy();
    m_dialog.reset();
    if (m_worker.joinable()) m_worker.join();
    std::filesystem::remove_all(saveFolder);
}

void DialogHarness::RunWorker() {
    // std::exchange empties m_heldBody, so a second call starts no second thread.
    if (m_heldBody) m_worker = std::thread(std::exchange(m_heldBody, {}));
}

std::pair<bool, bool> DialogHarness::Flags() {
    std::lock_guard lock(m_dialog->m_device.m_mutex);
    return {m_dialog->m_device.m_bDeviceOpen, m_dialog->m_device.m_bCapturing};
}

void DialogHarness::Destroy() {
    // This guard makes OnDestroy run once, whether a test or the destructor calls Destroy first.
    if (m_destroyed) return;
    m_destroyed = true;
    RunWorker();
    m_dialog->OnDestroy();
}

void DialogHarness::ExpectSessionBooksBalanced() {
    const SimStats stats = sensor.Stats();
    EXPECT_EQ(stats.openSessions, 0u);
    EXPECT_EQ(stats.sessionsOpened, stats.sessionsClosed);
    EXPECT_EQ(stats.closesOfUnknownSession, 0u);
    EXPECT_EQ(stats.capturesOnClosedSession, 0u);
    EXPECT_EQ(stats.closesDuringCapture, 0u);
}
