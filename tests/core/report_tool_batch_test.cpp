// The converter as engineers use it in batches: messages, formats and threads.

#include <sstream>

#include "tests/core/report_tool_fixture.h"

namespace fs = std::filesystem;

namespace {
using namespace report_tool;

// One line on standard error per refused input, prefixed with the program and the input.
struct Refusal {
    const char* name;
    std::size_t bytes;  // 0: made by the case's command itself
    const char* args;
    const char* message;
};

class RefusalMessage : public ReportTool, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusalMessage, SaysWhatIsWrongInOneLine) {
    const Refusal refusal = GetParam();
    // Only cases with a nonzero size write their input. The missing and folder cases depend on the
    // name being absent or on the directory made below.
    if (refusal.bytes != 0) Input(refusal.name, refusal.bytes);
    fs::create_directory(dir / "folder.bin");
    // A plain file named file makes any output path under file/ fail with Not a directory.
    std::ofstream(dir / "file") << "not a folder";
    const ToolRun run = Tool(refusal.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::string("veltrin-report: ") + refusal.name + ": " + refusal.message + "\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, RefusalMessage,
    testing::Values(
        Refusal{"missing.bin", 0, "missing.bin", "cannot read: No such file or directory"},
        Refusal{"folder.bin", 0, "folder.bin", "cannot read: Is a directory"},
        Refusal{"empty.bin", 1, "empty.bin -o file/empty.bmp",
                "不是4725/4735的上报数据: the file holds 1 bytes; report data is 13824, 8024, 9856 "
                "or 10752 bytes"},
        Refusal{"plain.bin", 10752, "plain.bin -o file/plain.bmp",
                "cannot write file/plain.bmp: Not a directory"},
        Refusal{"prime.raw", 97, "--sample prime.raw",
                "a sample of 97 bytes fits no frame shape: 97 is a prime, so it is not a square, "
                "not twice a square and not a rectangle of two whole sides"},
        Refusal{"huge.raw", 1048578, "--sample huge.raw",
                "a sample of 1048578 bytes makes a frame of 1048578 pixels, more than the 524288 "
                "the frame store holds"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ReportTool, AFailedWriteGivesTheSystemsReason) {
    Input("plain.bin", 10752);
    // An ignored SIGXFSZ is inherited, so the write past the limit fails with EFBIG.
    const ToolRun run = Tool("plain.bin -o plain.bmp", "trap '' XFSZ; ulimit -f 8; ");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "veltrin-report: plain.bin: cannot write plain.bmp: File too large\n");
    // A write that fails must leave no partial picture behind.
    EXPECT_FALSE(fs::exists(dir / "plain.bmp"));
}

struct FormatCase {
    const char* args;
    const char* written;  // empty: a usage error, nothing written
    const char* start;    // the file's first bytes
};

class OutputFormat : public ReportTool, public testing::WithParamInterface<FormatCase> {};

TEST_P(OutputFormat, FollowsTheOptionOrTheExtension) {
    const FormatCase format = GetParam();
    fs::create_directory(dir / "out");
    Input("plain.bin", 10752);
    const ToolRun run = Tool(format.args);
    if (std::string(format.written).empty()) {
        // A usage error exits with 2 and points to --help. Tool has already removed its capture
        // files, so the folder holds only out and plain.bin, which makes 2 entries.
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir), {}), 2);
        return;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Text(dir / format.written).starts_with(format.start)) << format.written;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, OutputFormat,
    testing::Values(FormatCase{"plain.bin", "plain.bmp", "BM"},
                    FormatCase{"-f png plain.bin", "plain.png", "\x89PNG"},
                    FormatCase{"--format=pgm plain.bin -o out", "out/plain.pgm", "P5\n"},
                    FormatCase{"-fPNG plain.bin -o out", "out/plain.png", "\x89PNG"},
                    FormatCase{"plain.bin -o x.PGM", "x.PGM", "P5\n"},
                    FormatCase{"-f pgm plain.bin -o x.pgm", "x.pgm", "P5\n"},
                    FormatCase{"plain.bin -o x.jpg", "", ""}, FormatCase{"plain.bin -o x", "", ""},
                    FormatCase{"-f png plain.bin -o x.bmp", "", ""},
                    FormatCase{"-f jpg plain.bin", "", ""}, FormatCase{"-j 0 plain.bin", "", ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ReportTool, HelpNamesTheHeaderFieldSomeReadersRefuse) {
    const ToolRun help = Tool("--help");
    // The help text must mention the header's file-size field.
    EXPECT_NE(help.out.find("file-size field"), std::string::npos);
    EXPECT_NE(help.out.find("ImageMagick"), std::string::npos);
    EXPECT_EQ(Tool("--version").out, "veltrin-report 1.0.1.5\n");
}

TEST_F(ReportTool, ThreadsKeepTheOrderOfTheInputs) {
    std::string args;
    const std::size_t lengths[] = {13824, 8024, 9856, 10752, 13825};
    // There are 40 inputs cycling through the five lengths, with a different seed for each. Every
    // fifth input has 13825 bytes and is refused, so both runs exit with 1.
    for (unsigned i = 0; i < 40; ++i) {
        const std::string name = "in" + std::to_string(i) + ".bin";
        Input(name, lengths[i % 5], i);
        args += " " + name;
    }
    const ToolRun alone = Tool("-j 1 -o one" + args);
    const ToolRun threads = Tool("-j 4 -o four" + args);
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(threads.status, 1);
    std::string expectedOut = alone.out;
    // Each standard output line carries its output path after a tab. Rewriting every tab-then-one/
    // to tab-then-four/ lets the single-thread run serve as the expected order for the four-thread
    // run.
    for (std::size_t at = 0; (at = expectedOut.find("\tone/", at)) != std::string::npos;) {
        expectedOut.replace(at, 5, "\tfour/");
    }
    EXPECT_EQ(threads.out, expectedOut);
    EXPECT_EQ(threads.err, alone.err);
    for (unsigned i = 0; i < 40; i += 5) {
        // Indexes 0, 5 and so on up to 35 are the 13824-byte inputs. Their pictures must be
        // byte-for-byte the same whatever the thread count.
        const std::string name = "in" + std::to_string(i) + ".bmp";
        EXPECT_EQ(ReadAll(dir / "four" / name), ReadAll(dir / "one" / name)) << name;
    }
}
}  // namespace
