// What the converter's outputs may and may not do to the files around them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "frame/temporary_files.h"
#include "tests/core/report_tool_fixture.h"

namespace fs = std::filesystem;

namespace {
using namespace report_tool;

TEST_F(ReportTool, AnOutputFifoIsWrittenThroughNotReplaced) {
    Input("plain.bin", 10752);
    const fs::path fifo = dir / "picture";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading before the tool runs, without waiting for a writer: the tool's write
    // (smaller than the pipe) never blocks, and what it sends waits here.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const ToolRun run = Tool("plain.bin -o picture");
    Bytes received(65536);
    // A single non-blocking read is expected to collect everything the tool wrote. 65536 is only
    // the receive buffer's size.
    const ssize_t got = read(reader, received.data(), received.size());
    close(reader);

    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_GE(got, 0);
    received.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(received, StationBmp(dir / "plain.bin", false));
    // The pipe must still be a pipe after the tool has written its picture through it.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));
}

TEST_F(ReportTool, AnOutputLinkIsFollowedAndStaysALink) {
    Input("plain.bin", 10752);
    fs::create_directory(dir / "real");
    std::ofstream(dir / "real" / "frame.bmp") << "an older frame";
    // The link's target is relative. After the write, the link must still be a link and its target
    // must hold the new picture.
    fs::create_symlink(fs::path("real") / "frame.bmp", dir / "link.bmp");
    const ToolRun run = Tool("plain.bin -o link.bmp");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.bmp")));
    EXPECT_EQ(ReadAll(dir / "real" / "frame.bmp"), StationBmp(dir / "plain.bin", false));
}

TEST_F(ReportTool, DashWritesThePictureToStandardOutput) {
    Input("split.bin", 8024);
    const ToolRun bmp = Tool("split.bin -o -");
    EXPECT_EQ(bmp.status, 0) << bmp.err;
    const Bytes expected = StationBmp(dir / "split.bin", false);
    EXPECT_EQ(Bytes(bmp.out.begin(), bmp.out.end()), expected);
    const ToolRun pgm = Tool("-f pgm split.bin -o -");
    // The PGM header gives width 68, height 118 and a maximum value of 255.
    EXPECT_TRUE(pgm.out.starts_with("P5\n68 118\n255\n")) << pgm.err;
    // Two inputs cannot both go to standard output, so this is a usage error. The folder must end
    // up holding only the input.
    EXPECT_EQ(Tool("split.bin split.bin -o -").status, 2);
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"split.bin"});
}

// Bare names, "./" and a detour through a folder all name the same file.
struct Collision {
    const char* args;
    const char* refused;  // the input that is refused
};

class OutputCollision : public ReportTool, public testing::WithParamInterface<Collision> {};

TEST_P(OutputCollision, TheEarlierInputWinsAndTheOtherIsRefused) {
    fs::create_directory(dir / "sub");
    // same.bin and same.dat share a stem, so both map to same.bmp. The fourth case reaches the
    // same folder through -o sub/.. and the fifth names the same input twice.
    const fs::path same = Input("same.bin", 10752, 1);
    fs::copy_file(same, dir / "same.dat");
    const ToolRun run = Tool(GetParam().args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with(std::string("veltrin-report: ") + GetParam().refused + ": "))
        << run.err;
    // The surviving picture must be the earlier input's.
    EXPECT_EQ(ReadAll(dir / "same.bmp"), StationBmp(same, false));
}

INSTANTIATE_TEST_SUITE_P(Names, OutputCollision,
                         testing::Values(Collision{"same.bin same.dat", "same.dat"},
                                         Collision{"same.bin ./same.dat", "./same.dat"},
                                         Collision{"same.bin sub/../same.dat", "sub/../same.dat"},
                                         Collision{"same.bin same.dat -o sub/..", "same.dat"},
                                         Collision{"same.bin same.bin", "same.bin"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ReportTool, AnOutputNeverReplacesALaterInput) {
    Input("x.bin", 10752, 1);
    const fs::path dump = Input("x.bmp", 8024, 2);
    const Bytes before = ReadAll(dump);
    // The output for x.bin would be x.bmp, which is also a later input. That input must be refused
    // with its bytes untouched and nothing printed.
    const ToolRun run = Tool("x.bin x.bmp");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("x.bin: the output x.bmp would replace the input x.bmp"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadAll(dump), before);
    EXPECT_EQ(run.out, "");
}

// 255 bytes is the longest name most file systems take; the temporary name must not push it
// over.
std::string NameOf(std::size_t bytes, const std::string& extension) {
    std::string name;
    while (name.size() + extension.size() + 3 <= bytes) name += "指";
    while (name.size() + extension.size() < bytes) name += 'x';
    return name + extension;
}

TEST_F(ReportTool, TheLongestNamesAreWritten) {
    Input(NameOf(255, ".bin"), 10752);
    // The name goes through the shell, so it is wrapped in single quotes.
    const ToolRun beside = Tool("'" + NameOf(255, ".bin") + "'");
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(fs::exists(dir / NameOf(255, ".bmp")));

    const ToolRun named = Tool("'" + NameOf(255, ".bin") + "' -o '" + NameOf(255, ".png") + "'");
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(fs::exists(dir / NameOf(255, ".png")));
}

TEST_F(ReportTool, StaleTemporariesOfOursGoWhenTheFolderIsWritten) {
    Input("plain.bin", 10752);
    fs::create_directory(dir / "out");
    // Two hours counts as stale here. Only the old temporary with the tool's own dot-prefixed
    // pattern may be removed. The fresh one and the old one with a foreign name must both stay.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const fs::path stale = dir / "out" / ".veltrin-0123456789abcdef.tmp";
    const fs::path fresh = dir / "out" / ".veltrin-fedcba9876543210.tmp";
    const fs::path notOurs = dir / "out" / "frame.bmp.0123456789abcdef.tmp";
    for (const fs::path& file : {stale, fresh, notOurs}) std::ofstream(file) << "half a frame";
    fs::last_write_time(stale, old);
    fs::last_write_time(notOurs, old);

    const ToolRun run = Tool("plain.bin -o out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(NamesIn(dir / "out"), (std::set<std::string>{"plain.bmp", fresh.filename().string(),
                                                           notOurs.filename().string()}));
}
}  // namespace
