#include "tests/ui/dialog_fixture.h"

#include <utility>

std::filesystem::path FreshTestFolder(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = name;
    if (info != nullptr) unique += std::string("-") + info->test_suite_name() + "-" + info->name();
    for (char& c : unique) {
        if (c == '/') c = '_';
    }
    const auto folder = std::filesystem::temp_directory_path() / "veltrin-ui-tests" / unique;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

DialogHarness::DialogHarness(Worker worker) : saveFolder(FreshTestFolder("frames")) {
    sensor.SetCapturesBlock(true);
    sensor.Plug();
    DialogServices services{window, sensor, sensor, marker, clock, "Veltrin", {}};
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

DialogHarness::~DialogHarness() {
    Destroy();
    m_dialog.reset();
    if (m_worker.joinable()) m_worker.join();
    std::filesystem::remove_all(saveFolder);
}

void DialogHarness::RunWorker() {
    if (m_heldBody) m_worker = std::thread(std::exchange(m_heldBody, {}));
}

std::pair<bool, bool> DialogHarness::Flags() {
    std::lock_guard lock(m_dialog->m_device.m_mutex);
    return {m_dialog->m_device.m_bDeviceOpen, m_dialog->m_device.m_bCapturing};
}

void DialogHarness::Destroy() {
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
