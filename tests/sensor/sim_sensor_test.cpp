/*
 * Tests the simulated sensor module both on its own and through the station's SensorLink and
 * presence scan. It covers model layouts and device paths, the synthetic fingerprint's ridge
 * spacing, injected capture faults, plug events, session misuse counters and the ways a blocked
 * capture ends. PluggedModule supplies a ready module whose captures take no time, and
 * SimCaptureTest adds the frame store so a capture can land in g_pFrame. Several tests end by
 * checking the module's SimStats, where opened and closed session counts must match.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "frame/frame_store.h"
#include "platform/sim/sim_sensor_module.h"
#include "sensor/presence_scan.h"
#include "sensor/sensor_link.h"

namespace {
using namespace std::chrono_literals;

// Returns a heap-allocated module that is already plugged, with zero capture time; seed is passed
// straight to the module's constructor.
std::unique_ptr<SimSensorModule> PluggedModule(SimModel model, std::uint32_t seed = 1) {
    auto module = std::make_unique<SimSensorModule>(model, seed);
    module->SetCaptureTime(0ms);
    module->Plug();
    return module;
}

class SimCaptureTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(SetUpFrameStore()); }
    void TearDown() override { ReleaseFrameStore(); }

    // Opens the module through the station's own link and captures one frame into the store.
    bool CaptureThroughLink(SimSensorModule& module) {
        // A fresh DeviceState serves each call, with the module acting as both service and
        // catalog, so no session or detail carries over between captures.
        DeviceState device(module, module);
        std::unique_lock lock(device.m_mutex);
        // A failed lookup or open returns before any session exists, so there is nothing to close
        // on that path.
        if (!device.m_link.FindSensorInterface() || device.m_link.OpenSession() < 0) return false;
        const bool captured =
            device.m_link.CaptureFrame(lock, g_pFrame, g_nFrameWidth, g_nFrameHeight);
        // The session is closed whatever the capture returned, keeping the module's opened and
        // closed counts equal.
        device.m_link.CloseSession(lock);
        return captured;
    }
};

// For each model: a substring its device path must contain, the entry the presence scan reports,
// and the upright frame size the store must end up with.
struct ModelCase {
    SimModel model;
    const char* pathIds;
    std::size_t scanEntry;
    int width;
    int height;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.pathIds;
}

class SimModelTest : public SimCaptureTest, public testing::WithParamInterface<ModelCase> {};

// For the 6318 this is the transpose: the module sends 88 runs of 112, the store must hold the
// upright picture the module drew.
TEST_P(SimModelTest, DeliversItsLayoutIntoTheFrameStoreUpright) {
    const auto module = PluggedModule(GetParam().model);
    EXPECT_NE(module->DevicePath().find(GetParam().pathIds), std::string::npos);
    EXPECT_EQ(FindPresentSensor(*module), GetParam().scanEntry);

    ASSERT_TRUE(CaptureThroughLink(*module));
    EXPECT_EQ(g_nFrameWidth, GetParam().width);
    EXPECT_EQ(g_nFrameHeight, GetParam().height);
    // The image size is checked first, so std::equal compares exactly one frame's worth of
    // g_pFrame.
    const std::vector<std::uint8_t> image = module->LastImage();
    ASSERT_EQ(image.size(), static_cast<std::size_t>(GetParam().width * GetParam().height));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), g_pFrame));
    const SimStats stats = module->Stats();
    EXPECT_EQ(stats.sessionsOpened, stats.sessionsClosed);
}

// Test names are built as scanEntry plus 6316 (entry 2 gives Model6318), which matches only
// because the three models sit at entries 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Models, SimModelTest,
    testing::Values(ModelCase{SimModel::k6316, "vid_6310&pid_6316", 0, 96, 96},
                    ModelCase{SimModel::k6317, "vid_6310&pid_6317", 1, 68, 118},
                    ModelCase{SimModel::k6318, "vid_6310&pid_6318", 2, 88, 112}),
    [](const auto& info) { return "Model" + std::to_string(info.param.scanEntry + 6316); });

TEST(SimModels, RawLayoutSizes) {
    // Each byte count is the product of the model's two sides: 96*96 = 9216, 68*118 = 8024 and
    // 88*112 = 9856.
    EXPECT_EQ(LayoutOf(SimModel::k6316).Bytes(), 9216);
    EXPECT_EQ(LayoutOf(SimModel::k6317).Bytes(), 8024);
    EXPECT_EQ(LayoutOf(SimModel::k6318).Bytes(), 9856);
    EXPECT_EQ(SimInstanceId(SimModel::k6318, "S1"), "USB\\VID_6310&PID_6318\\S1");
    EXPECT_EQ(SimModelFromText("6317"), SimModel::k6317);
    EXPECT_EQ(SimModelFromText("6319"), std::nullopt);
}

// Strength of the picture's ridge pattern at one spatial period, in all directions, over a
// centred 80 x 80 square with a Hann window.
double SpectralPower(const std::vector<std::uint8_t>& image, int width, double period) {
    constexpr int kSide = 80;
    // The square is centred. For a 96 by 96 image, x0 = (96 - 80) / 2 = 8 and y0 = 96 / 2 - 40 =
    // 8; the height is recovered as size / width.
    const int x0 = (width - kSide) / 2;
    const int y0 = static_cast<int>(image.size()) / width / 2 - kSide / 2;
    const auto pixel = [&](int x, int y) { return image[(y0 + y) * width + x0 + x]; };
    // The Hann weights taper both axes toward zero at the square's edges, so its borders add no
    // false frequencies; i + 0.5 samples each weight at a pixel centre.
    std::array<double, kSide> hann;
    for (int i = 0; i < kSide; ++i)
        hann[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / kSide);
    // The mean is subtracted so overall brightness, the zero-frequency term, does not swamp the
    // ridge term.
    double mean = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) mean += pixel(x, y);
    mean /= kSide * kSide;
    double power = 0;
    // Sweeps 32 directions over half a turn in steps of pi/32; the opposite directions would give
    // conjugate sums of the same power for a real image.
    for (int angle = 0; angle < 32; ++angle) {
        // The frequency vector has length 1/period cycles per pixel, so period 10 gives 0.1.
        const double fx = std::cos(std::numbers::pi * angle / 32) / period;
        const double fy = std::sin(std::numbers::pi * angle / 32) / period;
        // phase is multiplied by step once per pixel along x, so each term carries
        // exp(-2*pi*i*(fx*x + fy*y)) without calling polar for every pixel.
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * fx);
        std::complex<double> sum = 0;
        for (int y = 0; y < kSide; ++y) {
            std::complex<double> phase = std::polar(1.0, -2 * std::numbers::pi * fy * y);
            for (int x = 0; x < kSide; ++x, phase *= step) {
                sum += hann[x] * hann[y] * (pixel(x, y) - mean) * phase;
            }
        }
        // Summing the power over all directions makes the result independent of ridge orientation.
        power += std::norm(sum);
    }
    return power;
}

// Pearson correlation of two images: b must be at least as long as a, and if either image is
// constant the denominator is zero.
double Correlation(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= a.size();
    mb /= b.size();
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// For each pattern, the strongest period between 5 and 20 pixels must lie between 8 and 11 and be
// four times the power at 5 and at 16, showing one dominant ridge spacing. Two successive frames
// must differ yet still correlate above 0.5.
TEST(SimFingerprint, RidgesAreSpacedLikeA500DpiSensorsAndDriftSlowly) {
    for (std::uint32_t seed : {1u, 2u}) {  // a loop and a whorl
        FingerprintSynth synth(
            seed == 1 ? FingerprintSynth::Pattern::Loop : FingerprintSynth::Pattern::Whorl, seed);
        const auto first = synth.NextFrame(96, 96);
        const auto second = synth.NextFrame(96, 96);
        double strongest = 0;
        int strongestPeriod = 0;
        for (int period = 5; period <= 20; ++period) {
            const double power = SpectralPower(first, 96, period);
            if (power > strongest) strongest = power, strongestPeriod = period;
        }
        EXPECT_GE(strongestPeriod, 8) << "seed " << seed;
        EXPECT_LE(strongestPeriod, 11) << "seed " << seed;
        EXPECT_GT(strongest, 4 * SpectralPower(first, 96, 5)) << "no clear ridges";
        EXPECT_GT(strongest, 4 * SpectralPower(first, 96, 16)) << "no clear ridges";
        EXPECT_NE(first, second);
        EXPECT_GT(Correlation(first, second), 0.5) << "moves too fast";
    }
}

// One injected fault and what that capture must return: status, reject detail, and the sample's
// vendor-data size, which counts as 0 when no sample comes back.
struct FaultCase {
    const char* name;
    SimCaptureFault fault;
    BioStatus status;
    std::uint32_t rejectDetail;
    std::size_t sampleSize;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class SimFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(SimFaultTest, InjectedFaultShapesOneCapture) {
    const auto module = PluggedModule(SimModel::k6316);
    BioSessionHandle session = 0;
    ASSERT_GE(module->OpenSession(session), 0);
    module->InjectCaptureFault(GetParam().fault);
    const CaptureResult faulted = module->CaptureSample(session);
    EXPECT_EQ(faulted.status, GetParam().status);
    EXPECT_EQ(faulted.rejectDetail, GetParam().rejectDetail);
    EXPECT_EQ(faulted.sample ? faulted.sample->VendorData().size() : 0, GetParam().sampleSize);
    // The capture after the faulted one succeeds, showing that an injected fault shapes only one
    // capture.
    const CaptureResult next = module->CaptureSample(session);
    EXPECT_EQ(next.status, kBioOk);
    module->CloseSession(session);
}

// BadCapture passes its reject detail of 9 through, Other returns exactly the status it was given,
// and SizeFitsNoRule succeeds but delivers 97 bytes of vendor data.
INSTANTIATE_TEST_SUITE_P(
    Faults, SimFaultTest,
    testing::Values(FaultCase{"BadCapture", {SimFault::BadCapture, 9}, WINBIO_E_BAD_CAPTURE, 9, 0},
                    FaultCase{
                        "DeviceFailure", {SimFault::DeviceFailure}, WINBIO_E_DEVICE_FAILURE, 0, 0},
                    FaultCase{"Canceled", {SimFault::Canceled}, WINBIO_E_CANCELED, 0, 0},
                    FaultCase{"Other",
                              {SimFault::OtherFailure, 0, static_cast<BioStatus>(0x8009800Fu)},
                              static_cast<BioStatus>(0x8009800Fu),
                              0,
                              0},
                    FaultCase{"SizeFitsNoRule", {SimFault::SizeFitsNoRule}, kBioOk, 0, 97}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan finds the 6317 at entry 1 before the capture and nothing after it, then finds it at
// entry 1 again after an unplug and replug; the session stays open until the end.
TEST(SimModule, VanishesFromThePresenceScanAfterACaptureUntilPluggedAgain) {
    const auto module = PluggedModule(SimModel::k6317);
    BioSessionHandle session = 0;
    ASSERT_GE(module->OpenSession(session), 0);
    module->InjectCaptureFault({SimFault::VanishAfterCapture});
    EXPECT_EQ(FindPresentSensor(*module), 1u);
    EXPECT_EQ(module->CaptureSample(session).status, kBioOk);
    EXPECT_EQ(FindPresentSensor(*module), std::nullopt);
    module->Unplug();
    module->Plug();
    EXPECT_EQ(FindPresentSensor(*module), 1u);
    module->CloseSession(session);
}

// EnumDevice is called with rising indexes until it fails, giving 100 others, the added device and
// the module, 102 in all. While plugged the scan gives entry 0; once unplugged it gives nothing,
// so nothing left in the list counts as the sensor.
TEST(SimModule, PresenceScanListsOtherDevicesBeforeTheModule) {
    const auto module = PluggedModule(SimModel::k6316);
    module->SetOtherDeviceCount(100);
    module->AddOtherDevice("USB\\VID_6310&PID_6316&MI_00\\7&1&0");
    auto devices = module->PresentDevices();
    std::uint32_t count = 0;
    while (devices->EnumDevice(count)) ++count;
    EXPECT_EQ(count, 102u);
    EXPECT_EQ(FindPresentSensor(*module), 0u);
    module->Unplug();
    EXPECT_EQ(FindPresentSensor(*module), std::nullopt);
}

// Plugging an already plugged module, or unplugging an unplugged one, sends nothing, so four calls
// yield only one arrival and one removal.
TEST(SimModule, PluggingSendsOneEventPerChange) {
    SimSensorModule module;
    std::vector<SimDeviceEvent> events;
    module.SetEventSink([&](SimDeviceEvent event) { events.push_back(event); });
    module.Plug();
    module.Plug();
    module.Unplug();
    module.Unplug();
    EXPECT_EQ(events, (std::vector{SimDeviceEvent::Arrival, SimDeviceEvent::Removal}));
}

// Unplugged, the lookup finds no interface and opening fails. An injected lookup failure affects
// only the next lookup. With SetOpenFails, the open fails and leaves the handle at 0.
TEST(SimModule, OpeningNeedsThePluggedModuleAndCanBeMadeToFail) {
    SimSensorModule module;
    std::string path;
    BioSessionHandle session = 0;
    EXPECT_EQ(module.FirstReaderInterface(path), ReaderLookup::NoInterface);
    EXPECT_LT(module.OpenSession(session), 0);
    module.Plug();
    module.InjectLookupFailure(ReaderLookup::OutOfMemory);
    EXPECT_EQ(module.FirstReaderInterface(path), ReaderLookup::OutOfMemory);
    EXPECT_EQ(module.FirstReaderInterface(path), ReaderLookup::Found);
    module.SetOpenFails(true);
    EXPECT_LT(module.OpenSession(session), 0);
    EXPECT_EQ(session, 0u);
}

// The second close of the same handle counts once as a close of an unknown session; capturing on
// it fails and counts once as a capture on a closed session.
TEST(SimModule, CountsMisuseOfSessions) {
    const auto module = PluggedModule(SimModel::k6316);
    BioSessionHandle session = 0;
    ASSERT_GE(module->OpenSession(session), 0);
    module->CloseSession(session);
    module->CloseSession(session);
    EXPECT_LT(module->CaptureSample(session).status, 0);
    const SimStats stats = module->Stats();
    EXPECT_EQ(stats.closesOfUnknownSession, 1u);
    EXPECT_EQ(stats.capturesOnClosedSession, 1u);
}

// A way to end a blocked capture from another thread, and the status that capture must then
// return.
struct InterruptCase {
    const char* name;
    std::function<void(SimSensorModule&, BioSessionHandle)> interrupt;
    BioStatus status;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

class SimBlockedCaptureTest : public testing::TestWithParam<InterruptCase> {};

TEST_P(SimBlockedCaptureTest, EndsWhenInterrupted) {
    const auto module = PluggedModule(SimModel::k6316);
    module->SetCapturesBlock(true);
    BioSessionHandle session = 0;
    ASSERT_GE(module->OpenSession(session), 0);
    BioStatus status = kBioOk;
    std::thread capture([&] { status = module->CaptureSample(session).status; });
    // Waiting until the capture has started makes the interrupt hit a capture that is already
    // blocked instead of racing its start; 10s is only an upper limit.
    ASSERT_TRUE(module->WaitForCaptureStarted(10s));
    GetParam().interrupt(*module, session);
    capture.join();
    EXPECT_EQ(status, GetParam().status);
    module->CloseSession(session);
}

// Cancelling ends the capture with WINBIO_E_CANCELED and unplugging with WINBIO_E_DEVICE_FAILURE,
// while lifting the block lets it succeed.
INSTANTIATE_TEST_SUITE_P(
    Interrupts, SimBlockedCaptureTest,
    testing::Values(
        InterruptCase{"Cancel", [](auto& m, auto s) { m.CancelCapture(s); }, WINBIO_E_CANCELED},
        InterruptCase{"Unplug", [](auto& m, auto) { m.Unplug(); }, WINBIO_E_DEVICE_FAILURE},
        InterruptCase{"Release", [](auto& m, auto) { m.SetCapturesBlock(false); }, kBioOk}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
