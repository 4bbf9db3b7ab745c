// Start-up, shutdown and the small handlers of the main dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/frame_store.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/control_table.h"
#include "ui/texts.h"

namespace {
using Kind = WindowEvent::Kind;
// The first event every harness in this file records at start-up: a Check event with value 0,
// ahead of hiding the import button.
const WindowEvent kCheckCleared = KindEvent(Kind::Check, 0);

// Start-up must not open a session even with the module plugged in, and the first paint must fall
// back to a white frame before any capture or import has filled the store.
TEST(DialogStartUp, LeavesAPluggedSensorClosedAndShowsTheWhiteFrame) {
    DialogHarness h;
    EXPECT_EQ(h.window.Events(),
              (std::vector<WindowEvent>{kCheckCleared, ShowEvent(IDC_OPEN_DATA, false),
                                        TextEvent(IDC_STATUS, texts::kInsertDevice)}));
    EXPECT_EQ(h.marker.Calls(), std::vector<std::string>{"mark Veltrin"});
    // Other tests see the first flag set after OnOpenClose; start-up leaves it clear with the
    // second set and no session opened.
    EXPECT_EQ(h.Flags(), std::make_pair(false, true));
    EXPECT_EQ(h.sensor.Stats().sessionsOpened, 0u);

    h.Dialog().OnPaint(false);
    const auto header = h.window.LastPaintHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->biWidth, 96);
    EXPECT_EQ(header->biHeight, 96);
    const auto bits = h.window.LastPaintBits();
    // Three bytes per pixel: 96 * 96 * 3 = 27648 bytes, every one 0xFF.
    ASSERT_EQ(bits.size(), 96u * 96u * 3u);
    EXPECT_TRUE(std::all_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

// With no worker, the message box takes the place of the status text the plugged start-up sets, so
// the status control is never written.
TEST(DialogStartUp, WorkerThatCannotStartWarnsAndLeavesTheStatusEmpty) {
    DialogHarness h(DialogHarness::Worker::CannotStart);
    EXPECT_EQ(h.window.Events(),
              (std::vector<WindowEvent>{kCheckCleared, ShowEvent(IDC_OPEN_DATA, false),
                                        MessageBoxEvent(texts::kThreadFailed, true)}));
    // Open and close still run and set their texts; no capture ever starts.
    h.Dialog().OnOpenClose();
    EXPECT_EQ(h.window.TextOf(IDC_OPEN_CLOSE), texts::kCloseDevice);
    h.Dialog().OnOpenClose();
    EXPECT_EQ(h.window.TextOf(IDC_STATUS), texts::kInsertDevice);
    h.Destroy();
    h.ExpectSessionBooksBalanced();
}

// OnOpen alone, with no worker running, holds one session; Destroy must hand it back, clear
// g_pFrame and unmark once.
TEST(DialogShutdown, ReleasesTheFrameStoreUnmarksAndGivesBackAHeldSession) {
    DialogHarness h;
    h.Dialog().OnOpen();
    ASSERT_EQ(h.sensor.Stats().openSessions, 1u);
    h.Destroy();
    EXPECT_EQ(g_pFrame, nullptr);
    EXPECT_EQ(h.marker.Calls(), (std::vector<std::string>{"mark Veltrin", "unmark Veltrin"}));
    // Nothing reopens the sensor once the window is going away.
    h.Dialog().OnDeviceChange(DBT_DEVICEARRIVAL);
    h.Dialog().OnOpen();
    h.ExpectSessionBooksBalanced();
}

// Captures block until told otherwise, so the worker sits inside a capture when Destroy runs;
// exactly one cancel proves Destroy ended it instead of waiting for a finger.
TEST(DialogShutdown, StopsACaptureWaitingForAFinger) {
    DialogHarness h(DialogHarness::Worker::Running);
    h.Dialog().OnOpenClose();
    ASSERT_TRUE(h.sensor.WaitForCaptureStarted(std::chrono::seconds(10)));
    h.Destroy();
    EXPECT_EQ(g_pFrame, nullptr);
    EXPECT_EQ(h.sensor.Stats().capturesCanceled, 1u);
    h.ExpectSessionBooksBalanced();
    EXPECT_EQ(h.Flags(), std::make_pair(false, false));
}

// 16, 17 and 31 fall inside the range and 15 and 32 sit just outside it, so both edges are
// checked; each command yields exactly one event, in call order.
TEST(DialogHandlers, SystemCommandsSixteenToThirtyOneOpenTheAboutBox) {
    DialogHarness h;
    const std::size_t mark = h.window.Mark();
    for (std::uint32_t command : {16u, 17u, 31u, 15u, 32u, 0xF060u, 0xF010u}) {
        h.Dialog().OnSysCommand(command, 0);
    }
    EXPECT_EQ(h.window.EventsSince(mark),
              (std::vector<WindowEvent>{
                  KindEvent(Kind::About), KindEvent(Kind::About), KindEvent(Kind::About),
                  KindEvent(Kind::SysDefault, 15), KindEvent(Kind::SysDefault, 32),
                  KindEvent(Kind::SysDefault, 0xF060), KindEvent(Kind::SysDefault, 0xF010)}));
}

// The banner style answers only the banner's Static request; its text colour is 0x00FF0000 after
// the first OnOpenClose and 0 after the second.
TEST(DialogHandlers, OnlyTheBannersStaticRequestGetsTheBannerStyle) {
    DialogHarness h;
    CVeltrinDlg& dlg = h.Dialog();
    dlg.OnOpenClose();
    const CtlColorAnswer open = dlg.OnCtlColor(IDC_BANNER, CtlColorKind::Static);
    EXPECT_TRUE(open.useBannerStyle);
    EXPECT_EQ(open.textColour, 0x00FF0000u);
    EXPECT_FALSE(dlg.OnCtlColor(IDC_BANNER, CtlColorKind::Button).useBannerStyle);
    EXPECT_FALSE(dlg.OnCtlColor(IDC_STATUS, CtlColorKind::Static).useBannerStyle);
    dlg.OnOpenClose();
    EXPECT_EQ(dlg.OnCtlColor(IDC_BANNER, CtlColorKind::Static).textColour, 0u);
}

class OtherDeviceEvent : public testing::TestWithParam<std::uint32_t> {};

// Only arrival and removal-complete move the state machine: neither a closed nor an open device
// notices any other event, and neither does Enter.
TEST_P(OtherDeviceEvent, ChangesNothingClosedOrOpen) {
    DialogHarness h;
    std::size_t mark = h.window.Mark();
    // OnDeviceChange reports true even for an event it ignores.
    EXPECT_TRUE(h.Dialog().OnDeviceChange(GetParam()));
    h.Dialog().OnOK();
    EXPECT_TRUE(h.window.EventsSince(mark).empty());
    EXPECT_EQ(h.sensor.Stats().sessionsOpened, 0u);

    // The same event is sent again with the device open: the flags and the single open session
    // must survive it.
    h.Dialog().OnOpenClose();
    mark = h.window.Mark();
    EXPECT_TRUE(h.Dialog().OnDeviceChange(GetParam()));
    h.Dialog().OnOK();
    EXPECT_TRUE(h.window.EventsSince(mark).empty());
    EXPECT_EQ(h.Flags(), std::make_pair(true, true));
    EXPECT_EQ(h.sensor.Stats().sessionsOpened, 1u);
    EXPECT_EQ(h.sensor.Stats().openSessions, 1u);
}

// Each case is named from its code, e.g. 0x8001 gives "x8001"; sixteen bytes leave room for any
// 32-bit value.
INSTANTIATE_TEST_SUITE_P(Events, OtherDeviceEvent,
                         testing::Values(0x0007u, 0x8001u, 0x8002u, 0x8003u, 0x8005u, 0x8006u,
                                         0x0018u),
                         [](const auto& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "x%04X", info.param);
                             return std::string(name);
                         });

// A minimised paint records the icon and nothing else, so no frame is drawn.
TEST(DialogHandlers, MinimisedPaintDrawsOnlyTheIcon) {
    DialogHarness h;
    const std::size_t mark = h.window.Mark();
    h.Dialog().OnPaint(true);
    EXPECT_EQ(h.window.EventsSince(mark), std::vector<WindowEvent>{KindEvent(Kind::Icon)});
}

// Closed, the hidden capture button only rewrites the status text; no session is opened and no
// capture starts.
TEST(DialogHandlers, HiddenCaptureButtonAsksForTheSensorWhileClosed) {
    DialogHarness h;
    const std::size_t mark = h.window.Mark();
    h.Dialog().OnCapture();
    EXPECT_EQ(h.window.EventsSince(mark),
              std::vector<WindowEvent>{TextEvent(IDC_STATUS, texts::kInsertDevice)});
}

// The value 7 is replaced by 0 when OnOpenClose exchanges data, and the checkbox shows 0; a
// checkbox set to 2 is read back as is by OnSaveImage.
TEST(DialogHandlers, DataExchangeReplacesAnOutOfRangeSaveValue) {
    DialogHarness h;
    h.Dialog().m_nSaveFile = 7;
    h.Dialog().OnOpenClose();
    EXPECT_EQ(h.Dialog().m_nSaveFile, 0);
    EXPECT_EQ(h.window.SaveFileCheck(), 0);
    h.window.SetCheckBox(2);
    h.Dialog().OnSaveImage();
    EXPECT_EQ(h.Dialog().m_nSaveFile, 2);
}

// Zero capture time and non-blocking captures let the worker paint repeatedly; three paints show
// the loop goes on past its first turn.
TEST(DialogLiveCapture, FramesFlowUntilTheOperatorCloses) {
    DialogHarness h(DialogHarness::Worker::Running);
    h.sensor.SetCaptureTime(std::chrono::milliseconds(0));
    h.sensor.SetCapturesBlock(false);
    h.Dialog().OnOpenClose();
    ASSERT_TRUE(WaitUntil([&] { return h.window.PaintCount() >= 3; }));
    EXPECT_EQ(h.window.LastPaintHeader()->biWidth, 96);
    h.Dialog().OnOpenClose();
    h.Destroy();
    EXPECT_EQ(h.window.TextOf(IDC_OPEN_CLOSE), texts::kOpenDevice);
    EXPECT_EQ(h.window.VisibilityOf(IDC_BANNER), false);
    h.ExpectSessionBooksBalanced();
}

// The injected fault makes the loop's first capture fail; the loop must then close the device,
// writing the failure text and, after it, the insert-device text.
TEST(DialogLiveCapture, AFailedCaptureEndsTheLoopWithTheDeviceClosed) {
    DialogHarness h(DialogHarness::Worker::Running);
    h.sensor.InjectCaptureFault({SimFault::BadCapture, 6});
    h.sensor.SetCaptureTime(std::chrono::milliseconds(0));
    h.sensor.SetCapturesBlock(false);
    h.Dialog().OnOpenClose();
    ASSERT_TRUE(WaitUntil([&] { return !h.Flags().first; }));
    const auto events = h.window.Events();
    const auto failed =
        std::find(events.begin(), events.end(), TextEvent(IDC_STATUS, texts::kCaptureFailed));
    ASSERT_NE(failed, events.end());
    EXPECT_NE(std::find(failed, events.end(), TextEvent(IDC_STATUS, texts::kInsertDevice)),
              events.end());
    EXPECT_EQ(h.sensor.Stats().openSessions, 0u);
}

// Only one status text may follow the mark: a late write from the cancelled capture after the
// close would add a second.
TEST(DialogLiveCapture, OperatorCloseCancelsTheCaptureAndHasTheLastWord) {
    DialogHarness h(DialogHarness::Worker::Running);
    h.Dialog().OnOpenClose();
    ASSERT_TRUE(h.sensor.WaitForCaptureStarted(std::chrono::seconds(10)));
    const std::size_t mark = h.window.Mark();
    h.Dialog().OnOpenClose();
    // The close returns with the capture cancelled and the session closed, not later.
    EXPECT_EQ(h.sensor.Stats().capturesCanceled, 1u);
    EXPECT_EQ(h.sensor.Stats().openSessions, 0u);
    EXPECT_EQ(h.Flags(), std::make_pair(false, false));
    h.Destroy();
    std::vector<WindowEvent> statusTexts;
    for (const WindowEvent& e : h.window.EventsSince(mark)) {
        if (e.kind == Kind::Text && e.id == IDC_STATUS) statusTexts.push_back(e);
    }
    EXPECT_EQ(statusTexts, std::vector<WindowEvent>{TextEvent(IDC_STATUS, texts::kInsertDevice)});
    h.ExpectSessionBooksBalanced();
}

// The silent unplug makes the arrival's reopen fail, which clears the first flag yet leaves the
// earlier session open; removal must return it without touching the window.
TEST(DialogHandlers, RemovalGivesBackASessionLeftBehindAFailedReopenWithoutATextChange) {
    DialogHarness h;
    h.Dialog().OnOpenClose();
    h.sensor.Unplug();  // no event yet: the arrival below finds no reader
    h.Dialog().OnDeviceChange(DBT_DEVICEARRIVAL);
    ASSERT_EQ(h.Flags(), std::make_pair(false, true));
    ASSERT_EQ(h.sensor.Stats().openSessions, 1u);
    const std::size_t mark = h.window.Mark();
    h.Dialog().OnDeviceChange(DBT_DEVICEREMOVECOMPLETE);
    EXPECT_TRUE(h.window.EventsSince(mark).empty());
    EXPECT_EQ(h.sensor.Stats().openSessions, 0u);
}

// The operator unplugs the module and plugs it back in while the loop pauses between captures,
// and the loop's next capture fails. The re-plug opened the device again and posted a loop of its
// own: the ending loop must leave that device open, so live pictures go on.
TEST(DialogReplug, AReplugInsideThePauseKeepsTheNewDeviceCapturing) {
    DialogHarness h(DialogHarness::Worker::Running);
    h.sensor.SetCaptureTime(std::chrono::milliseconds(0));
    h.sensor.SetCapturesBlock(false);

    // Counts the pauses between captures; it is read from the test thread while the worker writes
    // it.
    std::atomic<int> pauses{0};
    h.clock.onSleep = [&] {
        // onSleep runs on the worker inside each fake sleep; only the 300 ms sleeps are the pauses
        // this test acts in.
        if (h.clock.Sleeps().back() != std::chrono::milliseconds(300)) return;
        if (pauses.load() == 0) {
            h.sensor.Unplug();
            h.Dialog().OnDeviceChange(DBT_DEVICEREMOVECOMPLETE);
            h.sensor.Plug();
            // The fault makes the first loop's next capture fail after the re-plug, so that loop
            // ends while the re-plug's loop should keep running.
            h.sensor.InjectCaptureFault({SimFault::DeviceFailure});
            h.Dialog().OnDeviceChange(DBT_DEVICEARRIVAL);
        }
        ++pauses;
    };
    h.Dialog().OnOpenClose();

    // The first loop's failed capture is the second capture; a pause after a third one means
    // the re-plug's loop captures.
    ASSERT_TRUE(WaitUntil([&] {
        // Either a second pause shows the new loop capturing, or at least two captures started and
        // the first flag cleared, meaning the ending loop closed the device; the second case keeps
        // the wait short when the check is about to fail.
        return pauses.load() >= 2 || (h.sensor.Stats().capturesStarted >= 2 && !h.Flags().first);
    }));
    EXPECT_GE(pauses.load(), 2) << "the ending loop closed the re-plugged device";
    EXPECT_TRUE(h.Flags().first);
    EXPECT_EQ(h.window.VisibilityOf(IDC_BANNER), true);
    EXPECT_EQ(h.window.TextOf(IDC_OPEN_CLOSE), texts::kCloseDevice);

    h.Dialog().OnOpenClose();
    h.Destroy();
    h.ExpectSessionBooksBalanced();
}

// The operator closes while the loop pauses: that close ended the run. The turn still reopens
// and shows its frame, then gives that session back; the close's texts stay.
TEST(DialogReplug, ACloseInsideThePauseLeavesNoSessionOpen) {
    // The close runs from the first pause, between the first capture and the next turn.
    DialogHarness h(DialogHarness::Worker::Running);
    h.sensor.SetCaptureTime(std::chrono::milliseconds(0));
    h.sensor.SetCapturesBlock(false);
    std::atomic<bool> closed{false};
    h.clock.onSleep = [&] {
        if (h.clock.Sleeps().back() != std::chrono::milliseconds(300)) return;
        h.Dialog().OnOpenClose();
        closed = true;
    };
    h.Dialog().OnOpenClose();
    ASSERT_TRUE(WaitUntil([&] { return closed.load(); }));
    h.Destroy();  // waits for the loop's end
    // One capture but two sessions: the turn after the pause reopened once and gave the session
    // back without capturing.
    EXPECT_EQ(h.sensor.Stats().capturesStarted, 1u);
    EXPECT_EQ(h.sensor.Stats().sessionsOpened, 2u);
    EXPECT_EQ(h.window.TextOf(IDC_STATUS), texts::kInsertDevice);
    h.ExpectSessionBooksBalanced();
}
}  // namespace
