// The single-instance marker within one process (the two-process run is in station_process_test).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/local_instance_marker.h"
#include "qt_test_support.h"

namespace {
class MarkerTest : public testing::Test {
  protected:
    MarkerTest() {
        // mkdtemp creates the folder with mode 0700, private to this user. It replaces XXXXXX in
        // place, which needs the writable NUL-terminated copy made below.
        const std::string pattern =
            (std::filesystem::temp_directory_path() / "veltrin-marker-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr) dir = name.data();
    }
    ~MarkerTest() override { std::filesystem::remove_all(dir); }

    // A second copy's request, made off the GUI thread so this thread can answer it.
    bool RaiseFromAnotherCopy(const std::string& name) {
        bool raised = false;
        bool done = false;
        // Joining at once would block the thread that must answer. Instead this thread waits in
        // WaitUntil until the request returns, and only then joins.
        std::thread second([&] {
            LocalInstanceMarker other(dir);
            raised = other.RaiseRunningCopy(name);
            done = true;
        });
        WaitUntil([&] { return done; });
        second.join();
        return raised;
    }

    std::filesystem::path dir;
};

// Markers sharing a folder allow one holder per name; a different name is claimed independently.
TEST_F(MarkerTest, OneHolderPerMarkerName) {
    LocalInstanceMarker first(dir);
    LocalInstanceMarker second(dir);
    EXPECT_TRUE(first.Claim("veltrin"));
    EXPECT_FALSE(second.Claim("veltrin"));
    EXPECT_TRUE(second.Claim("veltrin-copy")) << "another executable name runs side by side";
}

// A child process claims the name, reports through the pipe, then sits in pause() until SIGKILL,
// so it never releases anything itself. While it lives the claim is refused; after it dies the
// lock file is still there, yet the claim succeeds.
TEST_F(MarkerTest, ALockLeftByAKilledCopyDoesNotBlock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LocalInstanceMarker killed(dir);
        const char claimed = killed.Claim("veltrin") ? 1 : 0;
        [[maybe_unused]] auto n = ::write(ready[1], &claimed, 1);
        ::pause();
        ::_exit(0);
    }
    char claimed = 0;
    ASSERT_EQ(::read(ready[0], &claimed, 1), 1);
    ASSERT_EQ(claimed, 1);
    LocalInstanceMarker next(dir);
    EXPECT_FALSE(next.Claim("veltrin"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists(next.LockPath("veltrin")));
    EXPECT_TRUE(next.Claim("veltrin"));
    ::close(ready[0]);
    ::close(ready[1]);
}

// A raise succeeds only while the holder has a main window marked, and each success runs the
// handler once. After unmarking, a request fails without running it.
TEST_F(MarkerTest, ASecondCopyRaisesTheMarkedWindowOnly) {
    LocalInstanceMarker first(dir);
    int raises = 0;
    first.SetRaiseHandler([&] { ++raises; });
    ASSERT_TRUE(first.Claim("veltrin"));
    EXPECT_FALSE(RaiseFromAnotherCopy("veltrin")) << "no window marked yet";

    first.MarkMainWindow("veltrin");
    EXPECT_TRUE(RaiseFromAnotherCopy("veltrin"));
    EXPECT_TRUE(RaiseFromAnotherCopy("veltrin"));
    EXPECT_EQ(raises, 2);

    first.UnmarkMainWindow("veltrin");
    EXPECT_FALSE(RaiseFromAnotherCopy("veltrin"));
    EXPECT_EQ(raises, 2);
}

TEST_F(MarkerTest, ASocketFileLeftByAKilledCopyIsReplaced) {
    LocalInstanceMarker first(dir);
    ASSERT_TRUE(first.Claim("veltrin"));
    { std::ofstream(first.SocketPath("veltrin")) << "stale"; }
    int raises = 0;
    first.SetRaiseHandler([&] { ++raises; });
    first.MarkMainWindow("veltrin");
    EXPECT_TRUE(RaiseFromAnotherCopy("veltrin"));
    EXPECT_EQ(raises, 1);
}

// A missing folder is created with mode 0700 and returned. An existing 0755 folder and a symlink
// to a private folder both give an empty path. A marker with an empty folder still claims.
TEST_F(MarkerTest, RuntimeDirectoryMustBeTheUsersOwnAndPrivate) {
    const std::filesystem::path fresh = dir / "fresh";
    EXPECT_EQ(PrivateRuntimeDir(fresh), fresh);
    struct stat info {};
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::filesystem::path open = dir / "open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0755);
    EXPECT_TRUE(PrivateRuntimeDir(open).empty());

    const std::filesystem::path link = dir / "link";
    std::filesystem::create_directory_symlink(fresh, link);
    EXPECT_TRUE(PrivateRuntimeDir(link).empty());

    LocalInstanceMarker unusable{std::filesystem::path()};
    EXPECT_TRUE(unusable.Claim("veltrin")) << "runs as the first copy, as Windows does";
}

// Any one permission for the group or for others makes the folder unfit for the lock and the
// socket: another user could take the marker or answer in the running copy's place.
class SharedRuntimeDirectory : public MarkerTest, public testing::WithParamInterface<mode_t> {};

TEST_P(SharedRuntimeDirectory, IsRefused) {
    const std::filesystem::path shared = dir / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0700 | GetParam()), 0);
    EXPECT_TRUE(PrivateRuntimeDir(shared).empty());
}

// Each group or other permission bit is added alone to 0700. The test names spell the mode: 0040
// gives (040 >> 3) * 10 = 40, so "mode0740", and 0001 gives "mode0701".
INSTANTIATE_TEST_SUITE_P(EachPermissionBit, SharedRuntimeDirectory,
                         testing::Values(0040, 0020, 0010, 0004, 0002, 0001), [](const auto& info) {
                             return "mode0" +
                                    std::to_string(700 + (info.param >> 3) * 10 + (info.param & 7));
                         });
}  // namespace
