// The failures of the real path: each capture fault, a session that does not open, and a
// framework that cannot be loaded.
#include "tests/win32/real_path_fixture.h"

#include <windows.h>

#include <dbt.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One row of the parameterized capture test. The fault and its two numbers go into the control
// file, and diagnostic must equal the station's output exactly, or be empty where nothing is
// printed.
struct FaultCase {
    const char* name;
    StandInFault fault;
    std::uint32_t rejectDetail;
    std::uint32_t failure;
    const char* diagnostic;  // the whole of standard output
};

// Gives each parameter its name in gtest's messages, instead of a byte dump of the struct.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class RealPathFault : public RealPath, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RealPathFault, CaptureFaultIsReportedAndTheDeviceClosed) {
    const FaultCase& c = GetParam();
    StandInControl control;
    control.fault = c.fault;
    control.rejectDetail = c.rejectDetail;
    control.failure = c.failure;
    // Set before the station starts, so the close that follows the fault waits for the second
    // Control call below.
    control.holdClose = true;
    Control(control);
    StartStation();
    const PluggedReader reader{0x6316, "0004"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);

    // The close waits in the stand-in until let go, so the failure text can be read first.
    ASSERT_TRUE(WaitFor([&] { return StatusIs(texts::kCaptureFailed); }, 10s))
        << WideToUtf8(Text(IDC_STATUS)) << "\n"
        << CallLogText();
    // Writing the control again with holdClose cleared releases the waiting close; the other
    // fields keep their values.
    control.holdClose = false;
    Control(control);
    EXPECT_TRUE(WaitFor([&] { return IsClosed(); }, 10s)) << WideToUtf8(Text(IDC_STATUS));
    EXPECT_TRUE(WaitFor([&] { return SessionsBalanced(); }, 10s)) << CallLogText();
    // Exactly one capture reaches the framework, so the fault ends the loop rather than being
    // retried.
    EXPECT_EQ(CallsStartingWith("capture "), 1) << CallLogText();
    EXPECT_TRUE(WaitFor([&] { return m_station->Output() == c.diagnostic; }, 5s))
        << m_station->Output();
    Unplug(reader);
}

// The last argument names each instance after its row, for example
// Faults/RealPathFault.CaptureFaultIsReportedAndTheDeviceClosed/BadCapture.
INSTANTIATE_TEST_SUITE_P(
    Faults, RealPathFault,
    ::testing::Values(FaultCase{"BadCapture", StandInFault::BadCapture, 7, 0,
                                "\n Bad capture; reason: 7\n"},
                      FaultCase{"DeviceFailure", StandInFault::DeviceFailure, 0, 0,
                                "\n 生物识别传感器失败; reason:0x80098036\n"},
                      FaultCase{"Canceled", StandInFault::Canceled, 0, 0,
                                "\n 生物识别操作在可以完成之前被取消; reason:0x80098004\n"},
                      FaultCase{"OtherFailure", StandInFault::OtherFailure, 0, 0x80070005u,
                                "\n WinBioCaptureSample failed. hr = 0x80070005\n"},
                      FaultCase{"SizeFitsNoRule", StandInFault::SizeFitsNoRule, 0, 0, ""},
                      FaultCase{"BlockPastRecord", StandInFault::BlockPastRecord, 0, 0,
                                "\n 生物识别传感器失败; reason:0x80098036\n"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Opening fails, so no session exists: the call log holds only the failed open with the configured
// code, and the button still offers to open.
TEST_F(RealPath, FailedOpenLeavesTheDeviceClosedWithNoSession) {
    StandInControl control;
    control.fault = StandInFault::OpenFails;
    control.failure = 0x80098003u;  // WINBIO_E_INVALID_DEVICE_STATE
    Control(control);
    StartStation();
    const PluggedReader reader{0x6316, "0005"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);
    EXPECT_TRUE(WaitFor([&] { return StatusIs(texts::kOpenFailed); }, 10s))
        << WideToUtf8(Text(IDC_STATUS));
    EXPECT_EQ(Text(IDC_OPEN_CLOSE), W(texts::kOpenDevice));
    EXPECT_FALSE(BannerVisible());
    EXPECT_EQ(CallLogText(), "open-failed 0x80098003\n");
    Unplug(reader);
}

struct FrameworkCase {
    const char* name;
    const wchar_t* installed;  // what lies in the system folder as winbio.dll; null: nothing
    const char* diagnostic;
};

void PrintTo(const FrameworkCase& c, std::ostream* out) {
    *out << c.name;
}

class RealPathFramework : public RealPath, public ::testing::WithParamInterface<FrameworkCase> {
  protected:
    // After the base teardown, the build folder's winbio.dll is copied back over the system
    // folder's copy, so the next case starts with the normal framework whatever this case
    // installed.
    void TearDown() override {
        RealPath::TearDown();
        EXPECT_TRUE(CopyFileW(ProgramBesideTests(L"winbio.dll").c_str(), InstalledStandIn().c_str(),
                              FALSE));
    }
};

TEST_P(RealPathFramework, OpenFailsAndSaysWhyTheFrameworkIsNotLoaded) {
    const FrameworkCase& c = GetParam();
    // An ASSERT, because with the file still in place the load failure under test could not
    // happen.
    ASSERT_TRUE(DeleteFileW(InstalledStandIn().c_str()));
    if (c.installed != nullptr) {
        ASSERT_TRUE(
            CopyFileW(ProgramBesideTests(c.installed).c_str(), InstalledStandIn().c_str(), FALSE));
    }
    StartStation();
    const PluggedReader reader{0x6318, "0006"};
    Plug(reader);
    Notify(DBT_DEVICEARRIVAL, reader);
    EXPECT_TRUE(WaitFor([&] { return StatusIs(texts::kOpenFailed); }, 10s))
        << WideToUtf8(Text(IDC_STATUS));
    EXPECT_EQ(m_station->Output(), c.diagnostic);
    // When the framework does not load, no call reaches it, so the log stays empty.
    EXPECT_TRUE(Calls().empty()) << CallLogText();
    Unplug(reader);
}

INSTANTIATE_TEST_SUITE_P(
    Framework, RealPathFramework,
    ::testing::Values(FrameworkCase{"Absent", nullptr,
                                    "Biometric framework not loaded: winbio.dll could not be "
                                    "loaded from the system folder (error 126)\n"},
                      FrameworkCase{"WithoutCancel", L"winbio_without_cancel.dll",
                                    "Biometric framework not loaded: winbio.dll has no "
                                    "WinBioCancel\n"}),
    [](const ::testing::TestParamInfo<FrameworkCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
