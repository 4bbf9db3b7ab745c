// Writing a file whole, or through: what becomes of the name given and of its neighbours.
#include "frame/replace_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "frame/temporary_files.h"
#include "tests/core/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<std::uint8_t>;

// An input file that cannot be opened yields an empty vector, which then fails any comparison with
// kContent.
Bytes ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The content holds a zero byte, 0xFF, a newline, a carriage return and 0x1A, so it reads back
// equal only if every byte passes unchanged.
const Bytes kContent = {'B', 'M', 0, 1, 2, 3, 0xFF, '\n', '\r', 0x1A};

class ReplaceFile : public ScratchDirTest {
  protected:
    ReplaceFile() : ScratchDirTest("veltrin-replace-") {}

    // Writes kContent as a single span. When this returns false, reason holds the system's error.
    bool Write(const fs::path& target) {
        return ReplaceFileContents(target, {std::span<const std::uint8_t>(kContent)}, reason);
    }
    std::error_code reason;
};

// A name of `bytes` UTF-8 bytes: Chinese characters of three bytes each, then ".bmp".
std::string NameOfLength(std::size_t bytes) {
    // Worked for 233 bytes: three-byte characters are added while size + 7 stays within 233,
    // reaching 228. One 'x' makes 229, and ".bmp" makes 233. For 5 bytes the result is "x.bmp".
    std::string name;
    while (name.size() + 4 + 3 <= bytes) name += "指";
    while (name.size() + 4 < bytes) name += 'x';
    return name + ".bmp";
}

class LongName : public ReplaceFile, public testing::WithParamInterface<std::size_t> {};

TEST_P(LongName, IsWrittenWheneverTheSystemTakesTheName) {
    const std::string name = NameOfLength(GetParam());
    ASSERT_EQ(name.size(), GetParam());
    const fs::path target = dir / fs::path(std::u8string(name.begin(), name.end()));
    {
        // The probe file shows whether this file system accepts the name at all. If it does not,
        // the test is skipped rather than failed.
        std::ofstream probe(target, std::ios::binary);
        if (!probe)
            GTEST_SKIP() << "this file system refuses a name of " << name.size() << " bytes";
    }
    // The probe is removed so the write under test starts from no file.
    fs::remove(target);
    ASSERT_TRUE(Write(target)) << reason.message();
    EXPECT_EQ(ReadAll(target), kContent);
    // The target must be the only entry, so no temporary stayed beside it.
    EXPECT_EQ(NamesIn(dir).size(), 1u);
}

// 255 bytes is the longest file name common Linux file systems accept.
INSTANTIATE_TEST_SUITE_P(NameBytes, LongName, testing::Values(5u, 232u, 233u, 255u),
                         [](const auto& info) { return std::to_string(info.param) + "bytes"; });

// A missing parent folder must report no_such_file_or_directory, and a folder given as the target
// must report is_a_directory. Neither attempt may leave an entry behind.
TEST_F(ReplaceFile, AFailureGivesTheSystemsReasonAndLeavesNothing) {
    EXPECT_FALSE(Write(dir / "missing-folder" / "frame.bmp"));
    EXPECT_EQ(reason, std::errc::no_such_file_or_directory) << reason.message();
    EXPECT_FALSE(Write(dir));
    EXPECT_EQ(reason, std::errc::is_a_directory) << reason.message();
    EXPECT_TRUE(NamesIn(dir).empty());
}

TEST_F(ReplaceFile, TemporaryNamesAreOursShortAndNeverRepeat) {
    std::set<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = NewTemporaryName();
        EXPECT_EQ(name.size(), kTemporaryNameLength);
        EXPECT_TRUE(IsTemporaryName(name)) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 1000u);
    // Each rejected name differs from the accepted shape used by the StaleTemporaries cases:
    // upper-case digits, a cut suffix, a missing dot with an extra letter, a foreign prefix, or a
    // non-hex letter.
    for (const char* other : {".veltrin-0123456789ABCDEF.tmp", ".veltrin-0123456789abcdef.tm",
                              "veltrin-0123456789abcdef.tmpx", "frame.bmp.0123456789abcdef.tmp",
                              ".veltrin-0123456789abcdeg.tmp"}) {
        EXPECT_FALSE(IsTemporaryName(other)) << other;
    }
}

// name is the leftover's file name, old says whether it is aged two hours, and removed says
// whether the sweep must delete it.
struct Leftover {
    const char* name;
    bool old;
    bool removed;
};

class StaleTemporaries : public ReplaceFile, public testing::WithParamInterface<Leftover> {};

TEST_P(StaleTemporaries, OnlyOldTemporaryFilesOfOursGo) {
    const Leftover leftover = GetParam();
    const fs::path file = dir / leftover.name;
    WriteText(file, "half a frame");
    if (leftover.old) {
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    WriteText(dir / "frame-1.bmp", "a saved frame");
    // The saved frame beside the leftover must survive every sweep, whatever happens to the
    // leftover.
    EXPECT_TRUE(RemoveStaleTemporaries(dir));
    EXPECT_EQ(fs::exists(file), !leftover.removed);
    EXPECT_TRUE(fs::exists(dir / "frame-1.bmp"));
}

// Only the first case, a name of the accepted shape aged two hours, is removed. A fresh one,
// upper-case digits, fifteen digits and foreign names all stay.
INSTANTIATE_TEST_SUITE_P(Leftovers, StaleTemporaries,
                         testing::Values(Leftover{".veltrin-00ff00ff00ff00ff.tmp", true, true},
                                         Leftover{".veltrin-00ff00ff00ff00ff.tmp", false, false},
                                         Leftover{".veltrin-00FF00FF00FF00FF.tmp", true, false},
                                         Leftover{".veltrin-00ff00ff00ff00f.tmp", true, false},
                                         Leftover{"frame.bmp.tmp", true, false},
                                         Leftover{"notes.tmp", true, false}),
                         [](const auto& info) {
                             // Several cases share a name, so the index keeps the generated test
                             // names distinct.
                             return std::string(info.param.old ? "Old" : "Fresh") +
                                    std::to_string(info.index);
                         });

// Entries with a temporary's name that are a folder or a symbolic link must survive even when old.
// The file the link points to is old as well and must also stay. A failed link creation only drops
// the link check.
TEST_F(ReplaceFile, AFolderOrALinkWithOurNameIsNotOurs) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const fs::path folder = dir / ".veltrin-1111111111111111.tmp";
    fs::create_directory(folder);
    std::error_code aged;
    fs::last_write_time(folder, old, aged);
    if (aged) GTEST_SKIP() << "cannot age a folder here: " << aged.message();
    const fs::path target = dir / "kept.bmp";
    WriteText(target, "someone's file");
    fs::last_write_time(target, old);
    const fs::path link = dir / ".veltrin-2222222222222222.tmp";
    std::error_code error;
    fs::create_symlink(target.filename(), link, error);
    EXPECT_TRUE(RemoveStaleTemporaries(dir));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(target));
    if (!error) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    }
}

// A folder that does not exist counts as success, not as an error.
TEST_F(ReplaceFile, AMissingFolderHoldsNothingToRemove) {
    EXPECT_TRUE(RemoveStaleTemporaries(dir / "absent"));
}

TEST_F(ReplaceFile, ALinkIsFollowedAndStaysALink) {
    fs::create_directory(dir / "real");
    const fs::path link = dir / "frame.bmp";
    std::error_code error;
    fs::create_symlink(fs::path("real") / "frame.bmp", link, error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

    ASSERT_TRUE(Write(link)) << reason.message();  // the link's target does not exist yet
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(ReadAll(dir / "real" / "frame.bmp"), kContent);

    WriteText(dir / "real" / "frame.bmp", "an older and longer frame than the new one");
    ASSERT_TRUE(Write(link)) << reason.message();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(ReadAll(dir / "real" / "frame.bmp"), kContent);
    EXPECT_EQ(NamesIn(dir / "real"), std::set<std::string>{"frame.bmp"});
}

#ifndef _WIN32
// The bytes must arrive through the named pipe. The pipe itself must stay a fifo and remain the
// only entry in the folder.
TEST_F(ReplaceFile, AFifoIsWrittenThroughNotReplaced) {
    const fs::path fifo = dir / "picture.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Open for reading first, without waiting for a writer: the write then never blocks (it
    // is far smaller than the pipe), and what it sends waits here.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const bool written = Write(fifo);
    Bytes received(4096);
    // The read does not wait, so if the write sent nothing it returns -1 and the check below
    // fails.
    const ssize_t got = read(reader, received.data(), received.size());
    close(reader);

    EXPECT_TRUE(written) << reason.message();
    ASSERT_GE(got, 0);
    received.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(received, kContent);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"picture.fifo"});
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));
}
#endif

#ifdef __linux__
TEST_F(ReplaceFile, ALinkToAnOpenPipeIsWrittenThrough) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The link's text ends in "pipe:[N]", which names no file: only the system can follow it.
    const fs::path link = dir / "frame.bmp";
    fs::create_symlink("/proc/self/fd/" + std::to_string(pipeEnds[1]), link);
    const bool written = Write(link);
    // Closing the write end first means the read returns zero instead of waiting if nothing was
    // written.
    close(pipeEnds[1]);
    Bytes received(4096);
    const ssize_t got = read(pipeEnds[0], received.data(), received.size());
    close(pipeEnds[0]);

    EXPECT_TRUE(written) << reason.message();
    ASSERT_GE(got, 0);
    received.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(received, kContent);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
}
#endif
}  // namespace
