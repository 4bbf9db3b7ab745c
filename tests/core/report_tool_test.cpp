// Runs the real veltrin-report binary on generated inputs.
#include <png.h>

#include <sstream>

#include "tests/core/report_tool_fixture.h"

namespace fs = std::filesystem;

namespace {
using namespace report_tool;

// Four inputs, one of each length the tool accepts. Each must give one output line, in argument
// order, and a bitmap equal to the one StationBmp builds for the same file; 13824 and 10752 bytes
// both come out 96x96.
TEST_F(ReportTool, WritesWhatTheStationSavesForEveryLayout) {
    Input("packed.bin", 13824);
    Input("split.bin", 8024);
    Input("columns.bin", 9856);
    Input("plain.bin", 10752);
    const ToolRun run = Tool("packed.bin split.bin columns.bin plain.bin -o out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> seen;
    while (std::getline(lines, line)) seen.push_back(line);
    ASSERT_EQ(seen.size(), 4u);
    // Only the prefix is checked: the input, the output path and WIDTHxHEIGHT, each followed by a
    // tab. Whatever follows the last tab is not checked.
    EXPECT_TRUE(seen[0].starts_with("packed.bin\tout/packed.bmp\t96x96\t")) << seen[0];
    EXPECT_TRUE(seen[1].starts_with("split.bin\tout/split.bmp\t68x118\t")) << seen[1];
    EXPECT_TRUE(seen[2].starts_with("columns.bin\tout/columns.bmp\t88x112\t")) << seen[2];
    EXPECT_TRUE(seen[3].starts_with("plain.bin\tout/plain.bmp\t96x96\t")) << seen[3];
    for (const char* name : {"packed", "split", "columns", "plain"}) {
        // Report data passes false here; the --sample test below passes true.
        EXPECT_EQ(ReadAll(dir / "out" / (std::string(name) + ".bmp")),
                  StationBmp(dir / (std::string(name) + ".bin"), false))
            << name;
    }
}

// 13825 is one byte over the packed length. The refusal names the file, its byte count and the
// four accepted lengths, and sets the exit status to 1, yet the next input is still converted.
TEST_F(ReportTool, ARefusedLengthIsReportedAndTheOthersGoOn) {
    Input("short.bin", 13825);
    Input("good.bin", 10752);
    const ToolRun run = Tool("short.bin good.bin");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "veltrin-report: short.bin: 不是4725/4735的上报数据: the file holds 13825 bytes; "
              "report data is 13824, 8024, 9856 or 10752 bytes\n");
    EXPECT_TRUE(run.out.starts_with("good.bin\tgood.bmp\t96x96\t")) << run.out;
    EXPECT_FALSE(fs::exists(dir / "short.bmp"));
    EXPECT_TRUE(fs::exists(dir / "good.bmp"));
}

TEST_F(ReportTool, SamplesAreShapedByTheirSize) {
    Input("half.raw", 18432);
    Input("prime.raw", 97);
    // 18432 bytes is twice 96x96, so the half-square rule gives 96x96. 97 is a prime the size
    // rules refuse, and that one refusal is enough to make the exit status 1.
    const ToolRun run = Tool("--sample half.raw prime.raw -o shaped");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.starts_with("half.raw\tshaped/half.bmp\t96x96\t")) << run.out;
    EXPECT_NE(run.err.find("prime.raw: "), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(dir / "shaped" / "half.bmp"), StationBmp(dir / "half.raw", true));
}

// The decoded rows as a picture shows them: the frame's last row on top.
Bytes TopRowFirst(const Bytes& frame, std::size_t width) {
    Bytes rows;
    // Walks back one row at a time from the end, so frame.size() must be a whole number of rows.
    // With width 68 and 8024 bytes, the first copy takes bytes 7956 to 8023, which is the frame's
    // last row.
    for (std::size_t end = frame.size(); end > 0; end -= width) {
        rows.insert(rows.end(), frame.begin() + static_cast<std::ptrdiff_t>(end - width),
                    frame.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return rows;
}

TEST_F(ReportTool, PgmAndPngHoldTheSamePixelsRowZeroAtTheBottom) {
    const fs::path input = Input("split.bin", 8024);
    std::int32_t width = 0;
    std::int32_t height = 0;
    const Bytes expected = TopRowFirst(StationFrame(input, false, width, height), 68);

    ASSERT_EQ(Tool("split.bin -o split.pgm").status, 0);
    const Bytes pgm = ReadAll(dir / "split.pgm");
    // Binary PGM: the width, the height and the largest gray value, each ended by a newline, then
    // one byte per pixel.
    const std::string header = "P5\n68 118\n255\n";
    ASSERT_EQ(pgm.size(), header.size() + expected.size());
    EXPECT_EQ(std::string(pgm.begin(), pgm.begin() + static_cast<std::ptrdiff_t>(header.size())),
              header);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           pgm.begin() + static_cast<std::ptrdiff_t>(header.size())));

    ASSERT_EQ(Tool("split.bin -o split.png").status, 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "split.png").c_str()));
    EXPECT_EQ(image.width, 68u);
    EXPECT_EQ(image.height, 118u);
    // The format must be set before PNG_IMAGE_SIZE, because that size is computed from the format.
    // Gray gives one byte per pixel, which can be compared directly with the frame.
    image.format = PNG_FORMAT_GRAY;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels, expected);
}

TEST_F(ReportTool, UsageErrorsExitWithTwoAndWriteNothing) {
    Input("plain.bin", 10752);
    // No input, an unknown option, -o with nothing after it, and -o given twice.
    for (const char* args :
         {"", "--frobnicate plain.bin", "plain.bin -o", "-o a.bmp -o b.bmp plain.bin"}) {
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << args;
    }
    EXPECT_FALSE(fs::exists(dir / "plain.bmp"));
    const ToolRun help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(
        "Usage: veltrin-report [--sample] [--no-stretch] [-f FORMAT] [-j N] [-o OUT] INPUT..."));
}
}  // namespace
