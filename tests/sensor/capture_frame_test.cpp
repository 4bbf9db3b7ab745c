/*
 * Checks SensorLink::CaptureFrame against a scripted service and catalog. Before capturing, it
 * sets the frame geometry from the vendor and product ids in the reader's device path. It captures
 * with the device lock handed in. On failure it prints a diagnostic and leaves the frame buffer
 * alone. On success it sizes the frame from the sample length and copies the sample in. The
 * fixture fills the shared frame store with 0x5A and sets a 10 x 10 geometry, so any write or
 * preset shows up in the frame globals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "frame/frame_store.h"
#include "sensor/geometry_preset.h"
#include "sensor/sensor_link.h"
#include "tests/sensor/fakes/fake_biometric_service.h"
#include "tests/sensor/fakes/fake_device_catalog.h"

namespace {
// The reader path whose ids select the 96 x 96 preset; SetUp sets it explicitly, so each test
// starts from that preset.
constexpr const char* kPath6316 =
    R"(\\?\usb#vid_6310&pid_6316#vlt0001#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80})";

// A frame store holding a known picture under a known geometry, and an open session.
class CaptureFrameTest : public testing::Test {
  protected:
    // The 10 x 10 size matches no preset, and the 0x5A fill lets FrameUntouched detect any write.
    // The session has to be open, or CaptureFrame refuses before doing anything.
    void SetUp() override {
        ASSERT_TRUE(SetUpFrameStore());
        std::memset(g_pFrame, 0x5A, kFrameCapacity);
        g_nFrameWidth = 10;
        g_nFrameHeight = 10;
        catalog.readerPath = kPath6316;
        ASSERT_TRUE(link.FindSensorInterface());
        ASSERT_GE(link.OpenSession(), 0);
    }
    // The frame store and geometry are globals shared by every test, so they go back to their
    // start values here.
    void TearDown() override {
        ReleaseFrameStore();
        g_nFrameWidth = kStartFrameWidth;
        g_nFrameHeight = kStartFrameHeight;
    }

    // CaptureFrame receives the held lock and must return with it held again, whatever it released
    // in between; the expectation checks that.
    bool Capture() {
        std::unique_lock lock(device.m_mutex);
        const bool captured = link.CaptureFrame(lock, g_pFrame, g_nFrameWidth, g_nFrameHeight);
        EXPECT_TRUE(lock.owns_lock());
        return captured;
    }

    // True only if every byte of the store still holds the SetUp fill.
    bool FrameUntouched() const {
        return std::all_of(g_pFrame, g_pFrame + kFrameCapacity, [](auto b) { return b == 0x5A; });
    }

    // The capture then fails after the preset has been applied, which leaves the preset visible in
    // the geometry globals.
    void FailNextCapture() { service.captureResults.push_back({WINBIO_E_BAD_CAPTURE, 1, {}}); }

    FakeBiometricService service;
    FakeDeviceCatalog catalog;
    DeviceState device{service, catalog};
    SensorLink& link = device.m_link;
};

// The lock is released before Capture, which takes it again. The 10 x 10 geometry afterwards shows
// that the session check comes before any preset.
TEST_F(CaptureFrameTest, NoSessionMeansNoPresetNoCaptureNoMessage) {
    std::unique_lock lock(device.m_mutex);
    link.CloseSession(lock);
    lock.unlock();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Capture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(service.captures, 0);
    EXPECT_EQ(g_nFrameWidth, 10);
    EXPECT_EQ(g_nFrameHeight, 10);
}

// A null frame buffer is refused before the service is asked for anything.
TEST_F(CaptureFrameTest, NoFrameStoreMeansNoCapture) {
    std::unique_lock lock(device.m_mutex);
    EXPECT_FALSE(link.CaptureFrame(lock, nullptr, g_nFrameWidth, g_nFrameHeight));
    EXPECT_EQ(service.captures, 0);
}

struct PresetCase {
    const char* name;
    std::string path;
    std::optional<FrameSize> preset;
};

void PrintTo(const PresetCase& c, std::ostream* os) {
    *os << c.name;
}

class PresetTest : public CaptureFrameTest, public testing::WithParamInterface<PresetCase> {};

// The preset shows only when the capture then fails, which is how it is observed here.
TEST_P(PresetTest, FailedCaptureLeavesThePresetGeometry) {
    // FindSensorInterface runs again so the link reads the new path; SetUp had already looked up
    // the default one.
    catalog.readerPath = GetParam().path;
    ASSERT_TRUE(link.FindSensorInterface());
    FailNextCapture();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Capture());
    testing::internal::GetCapturedStdout();
    // No preset means the geometry stays at the 10 x 10 set in SetUp.
    const FrameSize expected = GetParam().preset.value_or(FrameSize{10, 10});
    EXPECT_EQ(g_nFrameWidth, expected.width);
    EXPECT_EQ(g_nFrameHeight, expected.height);
    EXPECT_TRUE(FrameUntouched());
}

// Prefixes x characters so that the tail ends exactly at character length. For example,
// Padded(255, "vid_6310&pid_6316") puts 238 x's before the 17-character tail.
std::string Padded(std::size_t length, const std::string& tail) {
    return std::string(length - tail.size(), 'x') + tail;
}

// Only ids within the first 255 characters are read. At length 256 the product text is cut to
// "631", which, like ShortProductText, selects no preset. Keys are matched in lower case only, and
// only the first vendor key in the path counts.
INSTANTIATE_TEST_SUITE_P(
    DevicePaths, PresetTest,
    testing::Values(
        PresetCase{"Model6316", kPath6316, FrameSize{96, 96}},
        PresetCase{"Model6317", R"(\\?\usb#vid_6310&pid_6317#1)", FrameSize{68, 118}},
        PresetCase{"Model0417", R"(\\?\usb#vid_6310&pid_0417#1)", FrameSize{68, 118}},
        PresetCase{"Model6318HasNone", R"(\\?\usb#vid_6310&pid_6318#1)", std::nullopt},
        PresetCase{"UpperCaseKeys", R"(\\?\USB#VID_6310&PID_6316#1)", std::nullopt},
        PresetCase{"ProductBeforeVendor", "pid_6316&vid_6310", FrameSize{96, 96}},
        PresetCase{"VendorWithoutProduct", R"(\\?\usb#vid_6310#1)", std::nullopt},
        PresetCase{"PathEndsAtVendorKey", "usb#vid", std::nullopt},
        PresetCase{"ShortProductText", "usb#vid_6310&pid_631", std::nullopt},
        PresetCase{"FirstVendorKeyCounts", "hidvid9999#usb#vid_6310&pid_6316", std::nullopt},
        PresetCase{"IdsEndAtCharacter255", Padded(255, "vid_6310&pid_6316"), FrameSize{96, 96}},
        PresetCase{"ProductCutAt255", Padded(256, "vid_6310&pid_6316"), std::nullopt},
        PresetCase{"IdsBeyond255", Padded(600, "vid_6310&pid_6316#1"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Four characters are taken after each key, or fewer when the path ends first, as with "63".
// Without a vendor key the product stays empty even when its own key is present.
TEST(IdTexts, CutFourCharactersAfterEachKeyOrFewerAtTheEnd) {
    const SensorIdTexts ids = IdTextsFromDevicePath("usb#vid_6310&pid_63");
    EXPECT_EQ(ids.vendor, "6310");
    EXPECT_EQ(ids.product, "63");
    EXPECT_EQ(IdTextsFromDevicePath("pid_6316").product, "") << "no vendor key, no product";
}

struct DiagnosticCase {
    const char* name;
    BioStatus status;
    std::uint32_t rejectDetail;
    const char* line;
};

void PrintTo(const DiagnosticCase& c, std::ostream* os) {
    *os << c.name;
}

class CaptureDiagnosticTest : public CaptureFrameTest,
                              public testing::WithParamInterface<DiagnosticCase> {};

// A scripted failure prints exactly one diagnostic line and never writes to the frame.
TEST_P(CaptureDiagnosticTest, FailedCapturePrintsItsLineAndLeavesTheFrame) {
    service.captureResults.push_back({GetParam().status, GetParam().rejectDetail, {}});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Capture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().line);
    EXPECT_TRUE(FrameUntouched());
}

// The reject detail is printed as a signed number, so 0xFFFFFFFF appears as -1. Statuses without
// their own line print in lower-case hex.
INSTANTIATE_TEST_SUITE_P(
    Failures, CaptureDiagnosticTest,
    testing::Values(DiagnosticCase{"BadCapture", WINBIO_E_BAD_CAPTURE, 12,
                                   "\n Bad capture; reason: 12\n"},
                    DiagnosticCase{"BadCaptureDetailIsSigned", WINBIO_E_BAD_CAPTURE, 0xFFFFFFFFu,
                                   "\n Bad capture; reason: -1\n"},
                    DiagnosticCase{"DeviceFailure", WINBIO_E_DEVICE_FAILURE, 0,
                                   "\n 生物识别传感器失败; reason:0x80098036\n"},
                    DiagnosticCase{"Canceled", WINBIO_E_CANCELED, 0,
                                   "\n 生物识别操作在可以完成之前被取消; reason:0x80098004\n"},
                    DiagnosticCase{"OtherLowerCaseHex", static_cast<BioStatus>(0x8009800Fu), 0,
                                   "\n WinBioCaptureSample failed. hr = 0x8009800f\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// 8024 bytes is 68 x 118, so the sample size replaces the 96 x 96 preset that the fixture's path
// selected, and all 8024 bytes are copied.
TEST_F(CaptureFrameTest, SampleSizeOverridesThePreset) {
    std::vector<std::uint8_t> sample(8024);
    for (std::size_t i = 0; i < sample.size(); ++i) sample[i] = static_cast<std::uint8_t>(i);
    service.captureResults.push_back({kBioOk, 0, sample});
    EXPECT_TRUE(Capture());
    EXPECT_EQ(g_nFrameWidth, 68);
    EXPECT_EQ(g_nFrameHeight, 118);
    EXPECT_EQ(std::memcmp(g_pFrame, sample.data(), sample.size()), 0);
}

// Status 1 is positive and still counts as success. 9216 bytes is 96 x 96, so index 9215, the last
// byte, must have been copied.
TEST_F(CaptureFrameTest, PositiveStatusIsSuccess) {
    service.captureResults.push_back({1, 0, std::vector<std::uint8_t>(9216, 7)});
    EXPECT_TRUE(Capture());
    EXPECT_EQ(g_pFrame[9215], 7);
}

// 97 bytes matches no known frame size, so the capture fails without a message. The preset 96 x 96
// stays set and the buffer stays unwritten.
TEST_F(CaptureFrameTest, SizeFittingNoRuleIsRefusedSilentlyUnderThePreset) {
    service.captureResults.push_back({kBioOk, 0, std::vector<std::uint8_t>(97, 1)});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Capture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_nFrameWidth, 96);
    EXPECT_EQ(g_nFrameHeight, 96);
    EXPECT_TRUE(FrameUntouched());
}
}  // namespace
