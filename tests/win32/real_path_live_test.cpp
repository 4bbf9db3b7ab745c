// The live path: a module plugged in is opened through SetupAPI and the framework and its
// frames are drawn; an unplug or a removal closes the device.
#include "tests/win32/real_path_fixture.h"

#include <windows.h>

#include <dbt.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A live fingerprint on screen: dark ridges and light valleys.
bool LooksLikeAFingerprint(const std::vector<std::uint32_t>& pixels) {
    std::size_t dark = 0, light = 0;
    for (std::uint32_t p : pixels) {
        if ((p & 0xFF) < 64) ++dark;
        if ((p & 0xFF) > 192) ++light;
    }
    return !pixels.empty() && dark > pixels.size() / 10 && light > pixels.size() / 10;
}

// The grey levels across the middle row of a control on the screen.
std::vector<int> MiddleRowGrey(HWND control) {
    RECT rect = ScreenRectOf(control);
    rect.top = (rect.top + rect.bottom) / 2;
    rect.bottom = rect.top + 1;
    std::vector<int> row;
    for (std::uint32_t pixel : ScreenPixels(rect)) row.push_back(static_cast<int>(pixel & 0xFF));
    return row;
}

// From black to white, never darker than a step before (scaling may blur a level or two).
bool RisesLeftToRight(const std::vector<int>& row) {
    if (row.size() < 2 || row.front() > 32 || row.back() < 224) return false;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] + 4 < row[i - 1]) return false;
    }
    return true;
}

struct ModelCase {
    const char* name;
    std::uint32_t productId;
    int frameWidth;
    int frameHeight;
};

void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << c.name;
}

class RealPathModel : public RealPath, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(RealPathModel, ArrivalOpensThroughSetupApiAndTheFrameworkAndDrawsLiveFrames) {
    const ModelCase& model = GetParam();
    StandInControl control;
    control.model = model.productId;
    Control(control);
    StartStation();
    const PluggedReader reader{model.productId, "0001"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);

    ASSERT_TRUE(WaitFor([&] { return IsOpen(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    ASSERT_TRUE(WaitFor([&] { return StatusIs(texts::kCaptureSucceeded); }, 10s))
        << WideToUtf8(Text(IDC_STATUS)) << "\n"
        << CallLogText();

    HWND picture = GetDlgItem(m_dialog, IDC_PICTURE);
    // The picture takes the frame's proportions: its height stays, its width follows.
    ASSERT_TRUE(WaitFor(
        [&] {
            const RECT r = ScreenRectOf(picture);
            const double want = double(r.bottom - r.top) * model.frameWidth / model.frameHeight;
            return std::abs((r.right - r.left) - want) <= 1.0;
        },
        10s))
        << "picture " << ScreenRectOf(picture).right - ScreenRectOf(picture).left << " x "
        << ScreenRectOf(picture).bottom - ScreenRectOf(picture).top;

    std::vector<std::uint32_t> first;
    ASSERT_TRUE(WaitFor(
        [&] { return LooksLikeAFingerprint(first = ScreenPixels(ScreenRectOf(picture))); }, 10s));
    std::vector<std::uint32_t> later;
    EXPECT_TRUE(WaitFor(
        [&] {
            later = ScreenPixels(ScreenRectOf(picture));
            return later != first && LooksLikeAFingerprint(later);
        },
        10s));
    EXPECT_GE(CallsStartingWith("open "), 2) << "the loop reopens the session after a capture";

    // Upright: an image dark on the left and light on the right is drawn so.
    control.gradient = true;
    Control(control);
    std::vector<int> row;
    EXPECT_TRUE(WaitFor(
        [&] {
            row = MiddleRowGrey(picture);
            return RisesLeftToRight(row);
        },
        10s))
        << "middle row from " << (row.empty() ? -1 : row.front()) << " to "
        << (row.empty() ? -1 : row.back());

    Unplug(reader);
    Notify(DBT_DEVICEREMOVECOMPLETE, reader);
    EXPECT_TRUE(WaitFor([&] { return IsClosed(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    EXPECT_TRUE(WaitFor([&] { return SessionsBalanced(); }, 10s)) << CallLogText();
    // The removal may land while a capture runs; the close cancels it, which the capture
    // reports like any other failed capture. Nothing else is said on a clean run.
    const std::string output = m_station->Output();
    EXPECT_TRUE(output.empty() ||
                output == "\n 生物识别操作在可以完成之前被取消; reason:0x80098004\n")
        << output;
}

INSTANTIATE_TEST_SUITE_P(Models, RealPathModel,
                         ::testing::Values(ModelCase{"Model6316", 0x6316, 96, 96},
                                           ModelCase{"Model6317", 0x6317, 68, 118},
                                           ModelCase{"Model6318Transposed", 0x6318, 88, 112}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RealPath, UnplugWithoutNotificationEndsTheLoopAtThePresenceScan) {
    StartStation();
    const PluggedReader reader{0x6316, "0002"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);
    // A second capture: the scan after the first one found the module present.
    ASSERT_TRUE(WaitFor([&] { return CallsStartingWith("capture ") >= 2; }, 10s)) << CallLogText();

    Unplug(reader);
    EXPECT_TRUE(WaitFor([&] { return IsClosed(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    EXPECT_TRUE(WaitFor([&] { return SessionsBalanced(); }, 10s)) << CallLogText();
    // Ended by the scan, not by the interface lookup after it (which would say why).
    EXPECT_EQ(m_station->Output(), "") << CallLogText();
    // The station keeps running and opens again on the next arrival.
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);
    EXPECT_TRUE(WaitFor([&] { return IsOpen(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    Unplug(reader);
    Notify(DBT_DEVICEREMOVECOMPLETE, reader);
    EXPECT_TRUE(WaitFor([&] { return IsClosed() && SessionsBalanced(); }, 10s)) << CallLogText();
}

TEST_F(RealPath, RemovalDuringABlockedCaptureCancelsItAndClosesWithinASecond) {
    StandInControl control;
    control.captureMs = -1;
    Control(control);
    StartStation();
    const PluggedReader reader{0x6317, "0003"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);
    ASSERT_TRUE(WaitFor([&] { return IsOpen() && CallsStartingWith("wait ") == 1; }, 10s))
        << CallLogText();

    Unplug(reader);
    const auto removed = std::chrono::steady_clock::now();
    Notify(DBT_DEVICEREMOVECOMPLETE, reader);
    ASSERT_TRUE(WaitFor([&] { return IsClosed(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    EXPECT_LT(std::chrono::steady_clock::now() - removed, 1s);
    EXPECT_GE(CallsStartingWith("cancel "), 1) << CallLogText();
    EXPECT_EQ(CallsStartingWith("capture 1 0x80098004"), 1) << CallLogText();
    EXPECT_TRUE(WaitFor([&] { return SessionsBalanced(); }, 10s)) << CallLogText();
}

}  // namespace
