// The program itself, as separate processes: one copy per executable name, signals, the save
// folder and the command line.
#include <gtest/gtest.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

#include "station_process.h"

namespace {
using namespace std::chrono_literals;

// The path to the program under test comes from the VELTRIN_EXE macro; every test starts it as a
// real child process.
const std::filesystem::path kVeltrin = VELTRIN_EXE;

class ProcessTest : public testing::Test {
  protected:
    // mkdtemp replaces the six X's with a unique suffix and creates the folder for this user
    // alone, so each test gets its own runtime directory and copies in different tests never see
    // each other.
    ProcessTest() {
        char pattern[] = "/tmp/veltrin-run-XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    ~ProcessTest() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;  // the runtime directory, private to the user like the real one
};

// Both copies share one runtime directory, which is how the second finds the first. The second
// must end with code 0 and no "first-paint", and the first must then report "raised".
TEST_F(ProcessTest, SecondCopyRaisesTheFirstAndEndsWithoutShowingAnything) {
    StationProcess first(kVeltrin, {}, dir);
    ASSERT_TRUE(first.WaitForTrace("first-paint", 20s)) << first.Errors();

    StationProcess second(kVeltrin, {"--simulate"}, dir);
    EXPECT_EQ(second.WaitForExit(20s), 0) << second.Errors();
    // The trace is read back from standard error, so a first-paint there would mean the second
    // copy drew its window.
    EXPECT_EQ(second.Errors().find("first-paint"), std::string::npos) << "it showed a window";
    EXPECT_TRUE(first.WaitForTrace("raised", 10s)) << first.Errors();

    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(20s), 0);
}

// SIGKILL gives the first copy no chance to tidy the shared runtime directory, and the next start
// must still reach its first paint. Its exit code is 128 + 9 = 137.
TEST_F(ProcessTest, AKilledCopyDoesNotBlockTheNextStart) {
    {
        StationProcess killed(kVeltrin, {}, dir);
        ASSERT_TRUE(killed.WaitForTrace("first-paint", 20s)) << killed.Errors();
        killed.Signal(SIGKILL);
        ASSERT_EQ(killed.WaitForExit(20s), 128 + SIGKILL);
    }
    StationProcess next(kVeltrin, {}, dir);
    EXPECT_TRUE(next.WaitForTrace("first-paint", 20s)) << next.Errors();
    next.Signal(SIGINT);
    EXPECT_EQ(next.WaitForExit(20s), 0);
}

// The copy has another file name but the same runtime directory, so both must paint: only copies
// with the same executable name are kept to one.
TEST_F(ProcessTest, CopiesUnderAnotherNameRunSideBySide) {
    const std::filesystem::path renamed = dir / "veltrin-line-2";
    std::filesystem::copy_file(kVeltrin, renamed);
    StationProcess first(kVeltrin, {}, dir);
    StationProcess other(renamed, {}, dir);
    EXPECT_TRUE(first.WaitForTrace("first-paint", 20s)) << first.Errors();
    EXPECT_TRUE(other.WaitForTrace("first-paint", 20s)) << other.Errors();
}

TEST_F(ProcessTest, TerminationStopsLiveCaptureAndLeavesOnlyWholeFrameFiles) {
    const std::filesystem::path frames = dir / "frames" / "new";  // made by the station
    StationProcess station(kVeltrin, {"--simulate", "--save-dir", frames.string()}, dir);
    ASSERT_TRUE(station.WaitForTrace("first-paint", 20s)) << station.Errors();
    // WaitForTrace resumes after its last match, so each "picture" wait needs a new event: this
    // one, then one for each of the two live frames.
    ASSERT_TRUE(station.WaitForTrace("picture", 20s));  // the white frame store
    for (int live = 0; live < 2; ++live) {
        ASSERT_TRUE(station.WaitForTrace("picture", 20s)) << "live frame " << live;
    }
    station.Signal(SIGTERM);
    ASSERT_EQ(station.WaitForExit(20s), 0) << station.Errors();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(frames)) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".bmp") << entry.path();
        // Each file is a fixed 1078 bytes plus three bytes per pixel of the 96 x 96 frame: 1078 +
        // 27648 = 28726. A partly written file would be shorter.
        EXPECT_EQ(entry.file_size(), 1078u + 96u * 96u * 3u) << entry.path();
    }
    EXPECT_GE(files, 2);
}

TEST_F(ProcessTest, CommandLineAnswersWithoutAWindow) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string out;
        std::string err;
    };
    // Output and errors are compared with starts_with, so only the first part of each message is
    // fixed.
    const std::vector<Case> cases{
        {{"--version"}, 0, "veltrin 1.0.1.5\n", ""},
        {{"--help"}, 0, "Usage: veltrin [--simulate[=6316|6317|6318]]", ""},
        {{"--simulate=6310"}, 2, "", "veltrin: unknown module \"6310\" for --simulate"},
        {{"--save-dir", "/proc/veltrin"},
         2,
         "",
         "veltrin: cannot save frames in /proc/veltrin: not a folder that can be made"},
        // A folder that exists but takes no files, for every user (root too).
        {{"--save-dir", "/sys"}, 2, "", "veltrin: cannot save frames in /sys: cannot create"},
    };
    for (const Case& c : cases) {
        StationProcess run(kVeltrin, c.args, dir);
        EXPECT_EQ(run.WaitForExit(20s), c.exit) << c.args.front();
        EXPECT_TRUE(run.Output().starts_with(c.out)) << run.Output();
        EXPECT_TRUE(run.Errors().starts_with(c.err)) << run.Errors();
        // No first-paint in the trace means the answer came without a window being drawn.
        EXPECT_EQ(run.Errors().find("first-paint"), std::string::npos);
    }
}
}  // namespace
