// Storms of plug, unplug, click, import, paint and destroy events against a live capture
// worker and the simulated module. Built under ThreadSanitizer as well; the checks are the
// threading invariants.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "frame/frame_store.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/control_table.h"
#include "ui/texts.h"

namespace {
enum class Action {
    Plug,
    Unplug,
    Click,
    HiddenOpen,
    HiddenCapture,
    Import,
    BadImport,
    Paint,
    StrayArrival,
    ForeignEvent,
    SensorMood,
    Fault,
};

// How often each event comes: plugging and clicking most, the sensor's moods and faults
// seldom enough that the device stays open long enough to capture.
constexpr std::pair<Action, int> kWeights[] = {
    {Action::Plug, 10},        {Action::Unplug, 6},        {Action::Click, 10},
    {Action::HiddenOpen, 2},   {Action::HiddenCapture, 2}, {Action::Import, 4},
    {Action::BadImport, 1},    {Action::Paint, 4},         {Action::StrayArrival, 3},
    {Action::ForeignEvent, 2}, {Action::SensorMood, 2},    {Action::Fault, 2},
};

Action PickAction(std::mt19937& rng) {
    int total = 0;
    for (const auto& [action, weight] : kWeights) total += weight;
    int roll = static_cast<int>(rng() % static_cast<unsigned>(total));
    for (const auto& [action, weight] : kWeights) {
        if (roll < weight) return action;
        roll -= weight;
    }
    return Action::Paint;
}

std::filesystem::path WriteDump(const std::filesystem::path& folder, const char* name,
                                std::size_t size) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return path;
}

SimCaptureFault RandomFault(std::mt19937& rng) {
    switch (rng() % 4) {
        case 0:
            return {SimFault::BadCapture, 6};
        case 1:
            return {SimFault::DeviceFailure};
        case 2:
            return {SimFault::SizeFitsNoRule};
        default:
            return {SimFault::VanishAfterCapture};
    }
}

struct StormFigures {
    std::uint64_t sessions = 0;
    std::uint64_t captures = 0;
    std::uint64_t cancels = 0;
};

StormFigures RunStorm(unsigned seed, int events) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pause(0, 1000);
    DialogHarness h(DialogHarness::Worker::Running);
    CVeltrinDlg& dlg = h.Dialog();
    // The module's plug events reach the dialog the way a host delivers them.
    h.sensor.SetEventSink([&dlg](SimDeviceEvent event) {
        dlg.OnDeviceChange(event == SimDeviceEvent::Arrival ? DBT_DEVICEARRIVAL
                                                            : DBT_DEVICEREMOVECOMPLETE);
    });
    h.sensor.SetCapturesBlock(false);
    h.sensor.SetCaptureTime(std::chrono::milliseconds(1));
    const auto good = WriteDump(h.saveFolder, "good.bin", 9856);
    const auto bad = WriteDump(h.saveFolder, "bad.bin", 100);

    for (int i = 0; i < events; ++i) {
        switch (PickAction(rng)) {
            case Action::Plug:
                h.sensor.Plug(static_cast<SimModel>(0x6316 + rng() % 3));
                break;
            case Action::Unplug:
                h.sensor.Unplug();
                break;
            case Action::Click:
                dlg.OnOpenClose();
                break;
            case Action::HiddenOpen:
                dlg.OnOpen();
                break;
            case Action::HiddenCapture:
                dlg.OnCapture();
                break;
            case Action::Import:
                h.window.SetChooserAnswer(good);
                dlg.OnOpenData();
                break;
            case Action::BadImport:
                h.window.SetChooserAnswer(bad);
                dlg.OnOpenData();
                break;
            case Action::Paint:
                dlg.OnPaint(false);
                break;
            case Action::StrayArrival:
                dlg.OnDeviceChange(DBT_DEVICEARRIVAL);
                break;
            case Action::ForeignEvent:
                dlg.OnDeviceChange(0x0007);
                break;
            case Action::SensorMood:
                h.sensor.SetOpenFails(rng() % 5 == 0);
                h.sensor.SetCapturesBlock(rng() % 8 == 0);
                h.sensor.SetCaptureTime(std::chrono::milliseconds(rng() % 2));
                break;
            case Action::Fault:
                h.sensor.InjectCaptureFault(RandomFault(rng));
                break;
        }
        // Uneven gaps let the worker reach every step of its turn between the events.
        std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
    }

    h.Destroy();
    const std::size_t afterDestroy = h.window.Mark();
    // The window is gone: late notifications and clicks must neither open nor draw.
    h.sensor.SetOpenFails(false);
    h.sensor.Unplug();
    h.sensor.Plug();
    dlg.OnOpen();
    dlg.OnPaint(false);
    dlg.ShowFrame();

    EXPECT_EQ(g_pFrame, nullptr);
    EXPECT_EQ(h.Flags(), std::make_pair(false, false));
    h.ExpectSessionBooksBalanced();
    for (const WindowEvent& e : h.window.EventsSince(afterDestroy)) {
        EXPECT_NE(e.kind, WindowEvent::Kind::Paint);
        EXPECT_NE(e.kind, WindowEvent::Kind::Move);
    }
    // The banner and the button are always changed together, so they end in step.
    const auto banner = h.window.VisibilityOf(IDC_BANNER);
    const auto button = h.window.TextOf(IDC_OPEN_CLOSE);
    if (banner.has_value()) {
        EXPECT_EQ(*button, *banner ? texts::kCloseDevice : texts::kOpenDevice);
    }
    const SimStats stats = h.sensor.Stats();
    return {stats.sessionsOpened, stats.capturesDelivered, stats.capturesCanceled};
}

TEST(DialogStress, RandomStormsKeepTheSessionBooksAndEndConsistent) {
    StormFigures total;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const StormFigures storm = RunStorm(seed, 500);
        total.sessions += storm.sessions;
        total.captures += storm.captures;
        total.cancels += storm.cancels;
    }
    // The storms must have exercised the live path, not only the closed dialog.
    EXPECT_GT(total.sessions, 100u);
    EXPECT_GT(total.captures, 100u);
    EXPECT_GT(total.cancels, 0u);
    RecordProperty("sessions", static_cast<int>(total.sessions));
    RecordProperty("captures", static_cast<int>(total.captures));
    RecordProperty("cancels", static_cast<int>(total.cancels));
}
}  // namespace
