#include "frame/bmp_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "frame/expand_grey.h"
#include "tests/core/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BmpWriter : public ScratchDirTest {
  protected:
    BmpWriter() : ScratchDirTest("veltrin-bmp-") {}
    std::size_t EntriesInDir() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }
};

struct FrameSize {
    std::int32_t width;
    std::int32_t height;
    std::uintmax_t fileBytes;
};

class BmpFileSize : public BmpWriter, public testing::WithParamInterface<FrameSize> {};

TEST_P(BmpFileSize, HeaderFieldsAndLength) {
    const FrameSize s = GetParam();
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(s.width) * s.height, 0x0A);
    grey[0] = 0x33;
    const fs::path file = dir / "frame.bmp";
    ASSERT_TRUE(SaveGreyFrameAsBmp(file, grey.data(), s.width, s.height));
    const std::vector<std::uint8_t> bytes = ReadAll(file);
    ASSERT_EQ(bytes.size(), s.fileBytes);

    const std::vector<std::uint8_t> fileHeader = {0x42, 0x4D, 0, 0,    0,    0, 0,
                                                  0,    0,    0, 0x36, 0x04, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 14), fileHeader);
    const auto le32 = [&](std::size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    };
    EXPECT_EQ(le32(14), 40);
    EXPECT_EQ(le32(18), s.width);
    EXPECT_EQ(le32(22), s.height);
    EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);
    for (std::size_t at = 30; at < 54; at += 4) EXPECT_EQ(le32(at), 0) << "offset " << at;
    for (int level = 0; level < 256; ++level) {
        const std::size_t entry = 54 + 4 * static_cast<std::size_t>(level);
        ASSERT_EQ(le32(entry), level | level << 8 | level << 16) << "colour " << level;
    }
    // Row 0, column 0 comes first, then the next pixel with nothing between.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 1078, bytes.begin() + 1084),
              (std::vector<std::uint8_t>{0x33, 0x33, 0x33, 0x0A, 0x0A, 0x0A}));
}

INSTANTIATE_TEST_SUITE_P(SensorGeometries, BmpFileSize,
                         testing::Values(FrameSize{96, 96, 28726}, FrameSize{68, 118, 25150},
                                         FrameSize{88, 112, 30646}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST_F(BmpWriter, ReplacesAnExistingFile) {
    const fs::path file = dir / "frame.bmp";
    std::ofstream(file) << "an older, longer file than the header alone";
    const std::uint8_t pixels[12] = {};
    ASSERT_TRUE(WriteBmpFrame(file, pixels, 4, 1));
    EXPECT_EQ(fs::file_size(file), 1078u + 12u);
    EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(BmpWriter, ANameThatCannotBeOpenedLeavesNoFile) {
    const std::uint8_t pixels[12] = {};
    EXPECT_FALSE(WriteBmpFrame(dir / "missing-folder" / "frame.bmp", pixels, 4, 1));
    EXPECT_EQ(EntriesInDir(), 0u);
}

// The temporary is written beside the target, then renamed onto it; a folder of the target's
// name makes the rename fail, and the temporary must not stay behind.
TEST_F(BmpWriter, AFailedRenameLeavesNoTemporary) {
    const fs::path inTheWay = dir / "frame.bmp";
    fs::create_directory(inTheWay);
    std::ofstream(inTheWay / "keep") << "x";
    const std::uint8_t pixels[12] = {};
    EXPECT_FALSE(WriteBmpFrame(inTheWay, pixels, 4, 1));
    EXPECT_EQ(EntriesInDir(), 1u) << "only the folder in the way";
    EXPECT_TRUE(fs::is_directory(inTheWay));
}

// A write that fails part-way, or a rename that cannot replace the earlier file, leaves the
// earlier file as it was and no temporary beside it.
TEST_F(BmpWriter, AFailedWriteKeepsTheEarlierFileWhole) {
    const fs::path file = dir / "frame.bmp";
    std::ofstream(file) << "earlier frame";
    std::vector<std::uint8_t> pixels(3 * 96 * 96, 0x80);

#ifdef _WIN32
    // Windows does not replace a file that someone holds open without sharing its deletion,
    // as a picture viewer showing the earlier frame may.
    std::ifstream holder(file, std::ios::binary);
    ASSERT_TRUE(holder);
    const bool written = WriteBmpFrame(file, pixels.data(), 96, 96);
    holder.close();
#else
    // Writes past 10,000 bytes fail with EFBIG instead of raising SIGXFSZ.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 10000;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = WriteBmpFrame(file, pixels.data(), 96, 96);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
#endif

    EXPECT_FALSE(written);
    const std::vector<std::uint8_t> bytes = ReadAll(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier frame");
    EXPECT_EQ(EntriesInDir(), 1u);
}
}  // namespace
