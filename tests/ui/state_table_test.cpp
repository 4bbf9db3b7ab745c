// The device state machine, row by row: from a state, one event, the state it ends in and
// exactly what it did to the window, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/dialog_fixture.h"
#include "ui/control_table.h"
#include "ui/texts.h"

namespace {
// The starting states Reach can build. SessionOnly is an open, then a close, then a hidden OnOpen.
enum class From { ClosedAllowed, ClosedStopped, Open, SessionOnly };
enum class Event { ButtonClick, Arrival, RemovalComplete, LoopEnd, HiddenOpen };
enum class Sensor { Ready, NoReader, OpenRefused };

// One transition. deviceOpen and capturing are the Flags() pair expected after the event,
// sessionsHeld is the open-session count the sensor reports, and effects are the window events
// after the mark, in order.
struct Row {
    const char* name;
    From from;
    Event event;
    Sensor sensor;
    bool deviceOpen;
    bool capturing;
    int sessionsHeld;
    std::vector<WindowEvent> effects;
};

// A COLORREF keeps red in its low byte and blue in its third, so this value is pure blue.
constexpr std::uint32_t kBlue = 0x00FF0000u;
const WindowEvent kCheckCleared = KindEvent(WindowEvent::Kind::Check, 0);

// The events of a visible successful open, in order. The capture caption varies by row: kStop from
// the first start, kCapture after a close.
std::vector<WindowEvent> OpenTexts(const char* captureCaption) {
    return {TextEvent(IDC_STATUS, texts::kOpenSucceeded),
            TextEvent(IDC_CAPTURE, captureCaption),
            ColourEvent(kBlue),
            TextEvent(IDC_BANNER, texts::kBannerOpen),
            ShowEvent(IDC_BANNER, true),
            TextEvent(IDC_OPEN_CLOSE, texts::kCloseDevice)};
}

std::vector<WindowEvent> ClosedTexts() {
    return {ColourEvent(0), TextEvent(IDC_BANNER, texts::kBannerClosed),
            ShowEvent(IDC_BANNER, false), TextEvent(IDC_STATUS, texts::kInsertDevice),
            TextEvent(IDC_OPEN_CLOSE, texts::kOpenDevice)};
}

std::vector<WindowEvent> Then(std::vector<WindowEvent> events, const WindowEvent& last) {
    events.push_back(last);
    return events;
}

std::vector<WindowEvent> Before(const WindowEvent& first, std::vector<WindowEvent> events) {
    events.insert(events.begin(), first);
    return events;
}

const std::vector<WindowEvent> kOpenFailed{TextEvent(IDC_STATUS, texts::kOpenFailed)};

// Each row runs on a fresh harness. sessionsHeld is checked before Destroy, so a row may still
// hold a session that destruction must then give back.
const Row kRows[] = {
    {"OpenFromFirstStart", From::ClosedAllowed, Event::ButtonClick, Sensor::Ready, true, true, 1,
     Then(OpenTexts(texts::kStop), kCheckCleared)},
    {"OpenAfterAClose", From::ClosedStopped, Event::ButtonClick, Sensor::Ready, true, true, 1,
     Then(OpenTexts(texts::kCapture), kCheckCleared)},
    {"ArrivalOpensWhenClosed", From::ClosedStopped, Event::Arrival, Sensor::Ready, true, true, 1,
     OpenTexts(texts::kCapture)},
    {"OpenWithNoReader", From::ClosedAllowed, Event::ButtonClick, Sensor::NoReader, false, true, 0,
     Then(kOpenFailed, kCheckCleared)},
    {"ArrivalRefusedSession", From::ClosedStopped, Event::Arrival, Sensor::OpenRefused, false,
     false, 0, kOpenFailed},
    {"ArrivalWhileOpen", From::Open, Event::Arrival, Sensor::Ready, true, true, 1,
     OpenTexts(texts::kStop)},
    // The session in hand stays in the link; the loop or the next close gives it back.
    {"ArrivalWhileOpenSessionRefused", From::Open, Event::Arrival, Sensor::OpenRefused, false, true,
     1, kOpenFailed},
    {"ArrivalWhileOpenReaderGone", From::Open, Event::Arrival, Sensor::NoReader, false, true, 1,
     kOpenFailed},
    {"CloseByButton", From::Open, Event::ButtonClick, Sensor::Ready, false, false, 0,
     Then(ClosedTexts(), kCheckCleared)},
    {"CloseByRemoval", From::Open, Event::RemovalComplete, Sensor::Ready, false, false, 0,
     ClosedTexts()},
    // The loop's capture fails, and the loop's end closes the device it was started for.
    {"CloseAtLoopEnd", From::Open, Event::LoopEnd, Sensor::Ready, false, false, 0,
     Before(TextEvent(IDC_STATUS, texts::kCaptureFailed), ClosedTexts())},
    {"SessionOnlyClosedByRemoval", From::SessionOnly, Event::RemovalComplete, Sensor::Ready, false,
     false, 0, ClosedTexts()},
    {"SessionOnlyClosedByButton", From::SessionOnly, Event::ButtonClick, Sensor::Ready, false,
     false, 0, Then(ClosedTexts(), kCheckCleared)},
    {"RemovalWhenNeverOpened",
     From::ClosedAllowed,
     Event::RemovalComplete,
     Sensor::Ready,
     false,
     true,
     0,
     {}},
    {"LoopEndWhenClosed", From::ClosedStopped, Event::LoopEnd, Sensor::Ready, false, false, 0, {}},
    {"HiddenOpenFromFirstStart",
     From::ClosedAllowed,
     Event::HiddenOpen,
     Sensor::Ready,
     true,
     true,
     1,
     {TextEvent(IDC_STATUS, texts::kOpenSucceeded), TextEvent(IDC_CAPTURE, texts::kStop)}},
    {"HiddenOpenAfterAClose",
     From::ClosedStopped,
     Event::HiddenOpen,
     Sensor::Ready,
     true,
     false,
     1,
     {TextEvent(IDC_STATUS, texts::kOpenSucceeded), TextEvent(IDC_CAPTURE, texts::kCapture)}},
    {"HiddenOpenFailsWhileOpen", From::Open, Event::HiddenOpen, Sensor::NoReader, false, true, 1,
     kOpenFailed},
    {"HiddenOpenFailsWhenClosed", From::ClosedStopped, Event::HiddenOpen, Sensor::OpenRefused,
     false, false, 0, kOpenFailed},
};

// Lets gtest name a failing row by its name instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class StateTable : public ::testing::TestWithParam<Row> {};

// States are reached through the dialog's own handlers with the default sensor; the row's sensor
// setting comes only afterwards.
void Reach(DialogHarness& h, From from) {
    CVeltrinDlg& dlg = h.Dialog();
    switch (from) {
        case From::ClosedAllowed:
            break;
        // Open, then close.
        case From::ClosedStopped:
            dlg.OnOpenClose();
            dlg.OnOpenClose();
            break;
        case From::Open:
            dlg.OnOpenClose();
            break;
        case From::SessionOnly:
            dlg.OnOpenClose();
            dlg.OnOpenClose();
            dlg.OnOpen();
            break;
    }
}

// The end of the capture loop the open posted, run by the real worker: its capture fails. The
// dialog's destruction waits for the loop to end; it changes no text itself.
void EndTheLoop(DialogHarness& h) {
    // The loop's capture must neither block nor take time, and it fails with a device failure, so
    // the loop ends by itself.
    h.sensor.SetCapturesBlock(false);
    h.sensor.SetCaptureTime(std::chrono::milliseconds(0));
    h.sensor.InjectCaptureFault({SimFault::DeviceFailure});
    // Flags().second is the capturing flag. Only when the loop will capture does the test wait for
    // a capture to start before it destroys the dialog.
    const bool loopWillCapture = h.Flags().second;
    h.RunWorker();
    if (loopWillCapture) {
        ASSERT_TRUE(WaitUntil([&] { return h.sensor.Stats().capturesStarted >= 1; }));
    }
    // Anything destruction prints to standard output is captured and thrown away.
    testing::internal::CaptureStdout();
    h.Destroy();
    testing::internal::GetCapturedStdout();
}

void Apply(DialogHarness& h, Event event) {
    CVeltrinDlg& dlg = h.Dialog();
    switch (event) {
        case Event::ButtonClick:
            dlg.OnOpenClose();
            break;
        case Event::Arrival:
            EXPECT_TRUE(dlg.OnDeviceChange(DBT_DEVICEARRIVAL));
            break;
        case Event::RemovalComplete:
            EXPECT_TRUE(dlg.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE));
            break;
        case Event::LoopEnd:
            EndTheLoop(h);
            break;
        case Event::HiddenOpen:
            dlg.OnOpen();
            break;
    }
}

// Order matters here: the starting state first, then the sensor setting, then the mark, so that
// EventsSince compares only what the event itself did.
TEST_P(StateTable, Transition) {
    const Row& row = GetParam();
    DialogHarness h;
    Reach(h, row.from);
    if (row.sensor == Sensor::NoReader) h.sensor.Unplug();
    h.sensor.SetOpenFails(row.sensor == Sensor::OpenRefused);
    const std::size_t mark = h.window.Mark();

    Apply(h, row.event);

    // The pair is (device open, capturing), compared with the row's expectation.
    EXPECT_EQ(h.Flags(), std::make_pair(row.deviceOpen, row.capturing));
    EXPECT_EQ(h.window.EventsSince(mark), row.effects);
    EXPECT_EQ(h.sensor.Stats().openSessions, static_cast<std::uint64_t>(row.sessionsHeld));

    // The session books are checked only after Destroy, which must give back any session the row
    // still held.
    h.Destroy();
    h.ExpectSessionBooksBalanced();
}

INSTANTIATE_TEST_SUITE_P(DeviceStates, StateTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
