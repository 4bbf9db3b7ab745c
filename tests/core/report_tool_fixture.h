/*
 * Shared fixture for tests that run the built converter binary: ReportTool gives each test a
 * scratch folder and a frame store, writes seeded random inputs, runs the tool through the shell
 * and collects its exit status and output. StationFrame and StationBmp rebuild the expected result
 * in-process, using the same reading or size rules, decode, contrast stretch and BMP writer, so
 * tests can compare the tool's files byte for byte. Every path these helpers take or return is
 * under the scratch folder dir.
 */
#pragma once
// Runs the real veltrin-report binary in a scratch folder of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "frame/bmp_writer.h"
#include "frame/contrast_stretch.h"
#include "frame/frame_store.h"
#include "import/report_data.h"
#include "sensor/sample_geometry.h"
#include "tests/core/scratch_dir.h"

namespace fs = std::filesystem;

namespace report_tool {
using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file as raw bytes. A file that cannot be opened gives an empty result.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string Text(const fs::path& file) {
    const Bytes bytes = ReadAll(file);
    return {bytes.begin(), bytes.end()};
}

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

class ReportTool : public ScratchDirTest {
  protected:
    ReportTool() : ScratchDirTest("veltrin-tool-") {}
    void SetUp() override {
        ScratchDirTest::SetUp();
        ASSERT_TRUE(SetUpFrameStore());
    }
    void TearDown() override {
        ReleaseFrameStore();
        // The scratch folder is removed only after the frame store has been released.
        fs::remove_all(dir);
    }

    fs::path Input(const std::string& name, std::size_t length, unsigned seed = 11) {
        std::mt19937 random(seed);
        Bytes bytes(length);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(length));
        return dir / name;
    }

    // Runs the tool in the scratch folder; `shell` goes before it (limits, traps).
    ToolRun Tool(const std::string& args, const std::string& shell = "") {
        // The folder and the executable are wrapped in single quotes, but args is spliced in as
        // is, so a test can pass several words and must quote names with spaces itself.
        const std::string command = "cd '" + dir.string() + "' && " + shell +
                                    "'" VELTRIN_REPORT_EXE "' " + args +
                                    " >stdout.txt 2>stderr.txt";
        const int raw = std::system(command.c_str());
        // A tool killed by a signal reports a status of -1.
        ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Text(dir / "stdout.txt"),
                    Text(dir / "stderr.txt")};
        // The capture files are removed so that tests counting a folder's contents never see them.
        fs::remove(dir / "stdout.txt");
        fs::remove(dir / "stderr.txt");
        return run;
    }

    // What the station shows and saves for an input: its frame after the display step.
    Bytes StationFrame(const fs::path& input, bool sample, std::int32_t& width,
                       std::int32_t& height) {
        // Both paths write the global store and geometry, so the lock covers the whole build.
        // sample selects the size rules for raw samples over the report reader and decoder.
        std::lock_guard lock(g_frameMutex);
        if (sample) {
            const Bytes data = ReadAll(input);
            EXPECT_TRUE(ApplySizeRules(data, g_pFrame, g_nFrameWidth, g_nFrameHeight));
        } else {
            Bytes work;
            std::size_t length = 0;
            EXPECT_EQ(ReadReportFile(input, work, length), ReportFileStatus::Ok);
            DecodeReportData(work.data(), length);
        }
        width = g_nFrameWidth;
        height = g_nFrameHeight;
        // The stretch runs in place on the store, and the copy is taken after it.
        StretchFrame(g_pFrame, width, height);
        return Bytes(g_pFrame, g_pFrame + static_cast<std::ptrdiff_t>(width) * height);
    }

    Bytes StationBmp(const fs::path& input, bool sample) {
        std::int32_t width = 0;
        std::int32_t height = 0;
        const Bytes frame = StationFrame(input, sample, width, height);
        const fs::path reference = dir / "reference.bmp";
        // The reference picture is written inside the scratch folder and deleted once its bytes
        // have been read.
        EXPECT_TRUE(SaveGreyFrameAsBmp(reference, frame.data(), width, height));
        Bytes bytes = ReadAll(reference);
        fs::remove(reference);
        return bytes;
    }
};
}  // namespace report_tool
