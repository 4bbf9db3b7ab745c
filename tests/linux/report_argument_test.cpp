// A report file named on the command line, to a first copy and to one already running, and what
// the station says at start about the sensor service.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include "station_process.h"

namespace {
using namespace std::chrono_literals;

const std::filesystem::path kVeltrin = VELTRIN_EXE;
constexpr std::string_view kNoSensorService =
    "veltrin: this system has no sensor service; --simulate plugs in the simulated module\n";

class ReportArgumentTest : public testing::Test {
  protected:
    ReportArgumentTest() : home(std::filesystem::current_path()) {
        char pattern[] = "/tmp/veltrin-arg-XXXXXX";
        dir = ::mkdtemp(pattern);
        for (const char* name : {"first", "second"}) std::filesystem::create_directory(dir / name);
        // 8,024-byte reports: 68 x 118.
        for (const char* name : {"frame.bin", "帧 %0A.bin"}) {
            std::ofstream(dir / "second" / name, std::ios::binary)
                .write(std::vector<char>(8024, 5).data(), 8024);
        }
    }
    ~ReportArgumentTest() override {
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }

    // Starts the program in one of the two working folders; the runtime directory is shared.
    std::unique_ptr<StationProcess> StartIn(const char* folder, std::vector<std::string> args) {
        std::filesystem::current_path(dir / folder);
        return std::make_unique<StationProcess>(kVeltrin, args, dir);
    }

    std::filesystem::path home;
    std::filesystem::path dir;
};

TEST_F(ReportArgumentTest, AFirstCopyImportsItsFileOnceTheWindowIsUp) {
    const auto station = StartIn("second", {"frame.bin"});
    ASSERT_TRUE(station->WaitForTrace("first-paint", 20s)) << station->Errors();
    EXPECT_TRUE(station->WaitForTrace("import " + (dir / "second" / "frame.bin").string(), 20s))
        << station->Errors();
    EXPECT_TRUE(station->WaitForTrace("picture", 20s));
    station->Signal(SIGTERM);
    EXPECT_EQ(station->WaitForExit(20s), 0);
}

TEST_F(ReportArgumentTest, ASecondCopyPassesItsFileFromItsOwnFolderToTheRunningCopy) {
    const auto first = StartIn("first", {});
    ASSERT_TRUE(first->WaitForTrace("first-paint", 20s)) << first->Errors();

    // Names go through the channel unchanged, whatever bytes they hold.
    for (const std::string name : {"frame.bin", "帧 %0A.bin"}) {
        const auto second = StartIn("second", {name});
        EXPECT_EQ(second->WaitForExit(20s), 0) << second->Errors();
        EXPECT_EQ(second->Errors().find("first-paint"), std::string::npos) << "it showed a window";

        EXPECT_TRUE(first->WaitForTrace("raised", 20s)) << first->Errors();
        EXPECT_TRUE(first->WaitForTrace("import " + (dir / "second" / name).string(), 20s))
            << first->Errors();
        EXPECT_TRUE(first->WaitForTrace("picture", 20s));
    }
    first->Signal(SIGTERM);
    EXPECT_EQ(first->WaitForExit(20s), 0);
}

// A copy holds the name but has no window to answer (it is starting or closing): a second copy
// ends quietly, unless it had a file to pass on, which must not be lost without a word.
TEST_F(ReportArgumentTest, ACopyWithNoWindowToAnswerLeavesAFileUnimportedAndSaysSo) {
    const int lock = ::open((dir / "veltrin.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string error;
    };
    for (const Case& c : {Case{{}, 0, ""}, Case{{"frame.bin"},
                                                1,
                                                "veltrin: the running copy did not answer; " +
                                                    (dir / "second" / "frame.bin").string() +
                                                    " was not imported\n"}}) {
        const auto second = StartIn("second", c.args);
        EXPECT_EQ(second->WaitForExit(20s), c.exit);
        EXPECT_EQ(second->Errors(), c.error);
    }
    ::close(lock);
}

TEST_F(ReportArgumentTest, WithoutTheSimulatedModuleTheStationSaysOnceThatThereIsNoService) {
    struct Case {
        std::vector<std::string> args;
        std::size_t notices;
    };
    for (const Case& c : {Case{{}, 1}, Case{{"--simulate"}, 0}}) {
        const auto station = StartIn("first", c.args);
        ASSERT_TRUE(station->WaitForTrace("first-paint", 20s)) << station->Errors();
        station->Signal(SIGTERM);
        ASSERT_EQ(station->WaitForExit(20s), 0);
        std::size_t notices = 0;
        for (std::size_t at = 0;
             (at = station->Errors().find(kNoSensorService, at)) != std::string::npos;
             at += kNoSensorService.size()) {
            ++notices;
        }
        EXPECT_EQ(notices, c.notices) << station->Errors();
        EXPECT_TRUE(station->Errors().starts_with(c.notices > 0 ? kNoSensorService : ""));
    }
}
}  // namespace
