/*
 * Checks the report-data decoder against the four accepted file lengths, each with its own frame
 * layout, and the file reader that feeds it. The ReportData fixture builds a fresh frame store for
 * every test. Its Decode helper holds g_frameMutex while DecodeReportData fills g_pFrame and the
 * global width and height, then copies out the decoded frame. ReportLayout repeats checks for
 * every layout and compares that global-writing decoder with DecodeReportFrame, which fills a
 * caller's buffer and leaves the globals alone. ReportFile writes seeded random files into a
 * scratch folder and checks both ReadReportFile's status and that a refusal leaves the caller's
 * buffer and length unchanged.
 */
#include "import/report_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <vector>

#include "frame/frame_store.h"
#include "tests/core/scratch_dir.h"

#ifndef _WIN32
#include "tests/core/file_open_hook.h"
#endif

namespace fs = std::filesystem;

namespace {
// The first length bytes come from a Mersenne twister, so the same length and seed always give the
// same bytes. The vector is always kReportWorkBufferSize long and the bytes past length stay zero,
// so length must not exceed that size.
std::vector<std::uint8_t> RandomFile(std::size_t length, unsigned seed = 5) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> work(kReportWorkBufferSize);
    for (std::size_t i = 0; i < length; ++i) work[i] = static_cast<std::uint8_t>(random());
    return work;
}

class ReportData : public testing::Test {
  protected:
    // ASSERT_TRUE ends the test at once if the frame store cannot be set up, and TearDown releases
    // it either way.
    void SetUp() override { ASSERT_TRUE(SetUpFrameStore()); }
    void TearDown() override { ReleaseFrameStore(); }

    // The frame as decoded from a copy of the file (decoding may rewrite its buffer).
    std::vector<std::uint8_t> Decode(std::vector<std::uint8_t> work, std::size_t length) {
        std::lock_guard lock(g_frameMutex);
        DecodeReportData(work.data(), length);
        // The copy covers only width times height bytes from the start of the store, using
        // whatever geometry the decode left in the globals.
        return {g_pFrame, g_pFrame + static_cast<std::ptrdiff_t>(g_nFrameWidth) * g_nFrameHeight};
    }
};

TEST_F(ReportData, Packed12BitPixelsComeFromTheUpperBitsOfEachSample) {
    const std::vector<std::uint8_t> file = RandomFile(13824);
    const std::vector<std::uint8_t> frame = Decode(file, 13824);
    ASSERT_EQ(frame.size(), 96u * 96u);
    for (std::size_t r = 0; r < 96; ++r) {
        for (std::size_t x = 0; x < 96; ++x) {
            // A row is 144 bytes, which is 96 twelve-bit samples. x % 4 picks one of four 36-byte
            // groups, x / 8 picks a three-byte pair within that group, and (x / 4) % 2 picks the
            // pair's first or second byte. For x = 1 that is byte 36, for x = 5 byte 37 and for x
            // = 9 byte 39. Each pixel is that byte, which is the upper eight bits of its sample.
            const std::size_t at = 144 * r + 36 * (x % 4) + 3 * (x / 8) + (x / 4) % 2;
            ASSERT_EQ(frame[96 * r + x], file[at]) << "pixel " << x << "," << r;
        }
    }
}

TEST_F(ReportData, Packed12BitByte36IsPixelOneOfRowZero) {
    std::vector<std::uint8_t> file(kReportWorkBufferSize, 0);
    // Every other byte is zero, so the only nonzero pixel is the one that byte 36 maps to, which
    // is pixel 1 of row 0.
    file[36] = 0xC3;
    std::vector<std::uint8_t> expected(96 * 96, 0);
    expected[1] = 0xC3;
    EXPECT_EQ(Decode(file, 13824), expected);
}

TEST_F(ReportData, Packed12BitLowerNibbleBytesDoNotReachTheFrame) {
    std::vector<std::uint8_t> file = RandomFile(13824);
    const std::vector<std::uint8_t> before = Decode(file, 13824);
    // Bytes 2, 5, 8 and so on are the third byte of each pair, holding both samples' low nibbles.
    // Flipping them must not change the frame.
    for (std::size_t i = 2; i < 13824; i += 3) file[i] ^= 0xFF;
    EXPECT_EQ(Decode(file, 13824), before);
}

TEST_F(ReportData, Unpack12BitGivesEachSampleTimesSixteenBigEndian) {
    const std::vector<std::uint8_t> file = RandomFile(13824);
    // Unpack12Bit writes each pixel into g_unpack16 as two bytes, high byte first.
    Unpack12Bit(file.data());
    for (std::size_t r = 0; r < 96; ++r) {
        for (std::size_t x = 0; x < 96; ++x) {
            const std::uint8_t* triple = file.data() + 144 * r + 36 * (x % 4) + 3 * (x / 8);
            const bool second = (x / 4) % 2 == 1;
            // For a pair AB CD EF, the first sample is 0xABE and the second is 0xCDF. Times 16,
            // the first becomes 0xABE0, stored as AB then E0.
            const unsigned sample = second ? (triple[1] << 4) | (triple[2] & 0x0F)
                                           : (triple[0] << 4) | (triple[2] >> 4);
            const std::size_t entry = 2 * (96 * r + x);
            ASSERT_EQ(static_cast<unsigned>(g_unpack16[entry] << 8 | g_unpack16[entry + 1]),
                      sample * 16)
                << "pixel " << x << "," << r;
        }
    }
}

TEST_F(ReportData, SplitRowsInterleaveEvenAndOddPixels) {
    std::vector<std::uint8_t> file = RandomFile(8024);
    // The length 8024 is 68 times 118. Marking the first 34 bytes 0 to 33 and the next 34 bytes
    // 0x80 to 0xA1 makes the even/odd interleave of row 0 easy to read: 0, 0x80, 1, 0x81 and so
    // on.
    for (std::uint8_t i = 0; i < 34; ++i) {
        file[i] = i;
        file[34 + i] = static_cast<std::uint8_t>(0x80 + i);
    }
    const std::vector<std::uint8_t> frame = Decode(file, 8024);
    ASSERT_EQ(frame.size(), 68u * 118u);
    for (std::uint8_t i = 0; i < 34; ++i) {
        EXPECT_EQ(frame[2 * i], i);
        EXPECT_EQ(frame[2 * i + 1], 0x80 + i);
    }
    for (std::size_t y = 0; y < 118; ++y) {
        for (std::size_t x = 0; x < 68; ++x) {
            // For x = 5 and y = 2 this gives 136 + 2 + 34 = 172. Each 68-byte row holds its even
            // pixels first and its odd pixels after them.
            const std::size_t at = 68 * y + x / 2 + (x % 2 == 0 ? 0 : 34);
            ASSERT_EQ(frame[68 * y + x], file[at]) << "pixel " << x << "," << y;
        }
    }
}

// The length 9856 is 88 times 112. The file is stored column by column, with 112 bytes per column,
// so the frame is its transpose.
TEST_F(ReportData, ColumnLayoutRunsAreFrameColumns) {
    const std::vector<std::uint8_t> file = RandomFile(9856);
    const std::vector<std::uint8_t> frame = Decode(file, 9856);
    ASSERT_EQ(frame.size(), 88u * 112u);
    EXPECT_EQ(frame[88 * 1 + 0], file[1]);    // byte 1 is pixel (0, 1)
    EXPECT_EQ(frame[88 * 0 + 1], file[112]);  // byte 112 is pixel (1, 0)
    for (std::size_t y = 0; y < 112; ++y) {
        for (std::size_t x = 0; x < 88; ++x) {
            ASSERT_EQ(frame[88 * y + x], file[112 * x + y]) << "pixel " << x << "," << y;
        }
    }
}

// The length 10752 is 9216 (96 times 96) plus 1536. Changing the last 1536 bytes must leave the
// frame as it was.
TEST_F(ReportData, Plain8BitIsTheFirst9216BytesAndTheTailIsIgnored) {
    std::vector<std::uint8_t> file = RandomFile(10752);
    const std::vector<std::uint8_t> frame = Decode(file, 10752);
    EXPECT_EQ(frame, std::vector<std::uint8_t>(file.begin(), file.begin() + 9216));
    for (std::size_t i = 9216; i < 10752; ++i) file[i] ^= 0xA5;
    EXPECT_EQ(Decode(file, 10752), frame);
}

TEST_F(ReportData, Plain8BitLeavesEachPixelInTheScratchAsASampleTimesSixteen) {
    std::lock_guard lock(g_frameMutex);
    // Filling the scratch with 0x3C first exposes any entry the decode fails to write.
    g_unpack16.fill(0x3C);
    const std::vector<std::uint8_t> file = RandomFile(10752);
    std::vector<std::uint8_t> work = file;
    DecodeReportData(work.data(), 10752);
    for (std::size_t i = 0; i < 96 * 96; ++i) {
        // An 8-bit value v counts as the 12-bit sample v << 4, so times 16 it becomes v << 8. For
        // example, 0xAB is stored as AB then 00.
        ASSERT_EQ(g_unpack16[2 * i], file[i]) << "entry " << i;
        ASSERT_EQ(g_unpack16[2 * i + 1], 0) << "entry " << i;
    }
}

TEST_F(ReportData, ThePureDecoderRefusesAnyOtherLength) {
    std::vector<std::uint8_t> frame(kLargestReportFrame, 0xEE);
    std::int32_t width = 7;
    std::int32_t height = 9;
    // The length 13825 is one byte more than the 12-bit layout's length. The sentinels 7, 9 and
    // 0xEE must all survive the refusal.
    EXPECT_FALSE(DecodeReportFrame(RandomFile(13825).data(), 13825, frame.data(), width, height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(frame, std::vector<std::uint8_t>(kLargestReportFrame, 0xEE));
}

TEST_F(ReportData, AnyOtherLengthChangesNothingEvenTheScratch) {
    {
        std::lock_guard lock(g_frameMutex);
        g_unpack16.fill(0x3C);
        // The known 96 by 96 geometry decides how much of the store Decode copies out. The refused
        // decode must keep it, keep the scratch and leave the store's 0xFF bytes.
        g_nFrameWidth = 96;
        g_nFrameHeight = 96;
    }
    EXPECT_EQ(Decode(RandomFile(13825), 13825), std::vector<std::uint8_t>(96 * 96, 0xFF));
    EXPECT_EQ(g_nFrameWidth, 96);
    EXPECT_TRUE(
        std::all_of(g_unpack16.begin(), g_unpack16.end(), [](auto b) { return b == 0x3C; }));
}

// The length of one accepted file and the frame geometry that length must produce.
struct Layout {
    std::size_t length;
    std::int32_t width;
    std::int32_t height;
};

class ReportLayout : public ReportData, public testing::WithParamInterface<Layout> {};

TEST_P(ReportLayout, SetsTheGeometryOfItsLayoutAndLeavesTheRestOfTheBuffer) {
    const Layout layout = GetParam();
    {
        std::lock_guard lock(g_frameMutex);
        // A geometry of 3 by 1000 belongs to no layout, so finding the layout's own geometry
        // afterwards shows that the decode set it.
        g_nFrameWidth = 3;
        g_nFrameHeight = 1000;
    }
    Decode(RandomFile(layout.length), layout.length);
    std::lock_guard lock(g_frameMutex);
    EXPECT_EQ(g_nFrameWidth, layout.width);
    EXPECT_EQ(g_nFrameHeight, layout.height);
    const std::size_t used = static_cast<std::size_t>(layout.width) * layout.height;
    // The decode writes only the first width times height bytes. The rest of the store, up to
    // kFrameCapacity, must stay at 0xFF.
    EXPECT_TRUE(std::all_of(g_pFrame + used, g_pFrame + kFrameCapacity,
                            [](std::uint8_t b) { return b == 0xFF; }));
}

TEST_P(ReportLayout, ThePureDecoderGivesTheStationsFrameAndTouchesNoGlobal) {
    const Layout layout = GetParam();
    const std::vector<std::uint8_t> file = RandomFile(layout.length, 23);
    const std::vector<std::uint8_t> station = Decode(file, layout.length);
    {
        std::lock_guard lock(g_frameMutex);
        g_unpack16.fill(0x3C);
        // The globals are overwritten only after the reference decode, so any write
        // DecodeReportFrame makes to them would show up in the checks below.
        std::fill(g_pFrame, g_pFrame + kFrameCapacity, 0x5A);
        g_nFrameWidth = 3;
        g_nFrameHeight = 1000;
    }
    std::vector<std::uint8_t> frame(kLargestReportFrame, 0xEE);
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(DecodeReportFrame(file.data(), layout.length, frame.data(), width, height));
    EXPECT_EQ(width, layout.width);
    EXPECT_EQ(height, layout.height);
    // The caller's buffer is kLargestReportFrame long, so only its first width times height bytes
    // are compared.
    frame.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    EXPECT_EQ(frame, station);

    std::lock_guard lock(g_frameMutex);
    EXPECT_EQ(g_nFrameWidth, 3);
    EXPECT_EQ(g_nFrameHeight, 1000);
    EXPECT_TRUE(
        std::all_of(g_unpack16.begin(), g_unpack16.end(), [](auto b) { return b == 0x3C; }));
    EXPECT_TRUE(std::all_of(g_pFrame, g_pFrame + kFrameCapacity, [](auto b) { return b == 0x5A; }));
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, ReportLayout,
                         testing::Values(Layout{13824, 96, 96}, Layout{8024, 68, 118},
                                         Layout{9856, 88, 112}, Layout{10752, 96, 96}),
                         [](const auto& info) {
                             // Names each case after its length, for example 13824bytes, which
                             // keeps the parameter name alphanumeric as gtest requires.
                             return std::to_string(info.param.length) + "bytes";
                         });

class ReportFile : public ScratchDirTest {
  protected:
    // This fixture does not set up the frame store, because ReadReportFile is tested only on its
    // own.
    ReportFile() : ScratchDirTest("veltrin-report-") {}

    fs::path WriteFile(const std::string& name, std::size_t length) {
        const fs::path file = dir / name;
        const std::vector<std::uint8_t> bytes = RandomFile(length);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(length));
        return file;
    }

    // These are sentinels. ExpectUntouched checks that a refused read kept both the 3 bytes of
    // 0x77 and the length 42.
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(3, 0x77);
    std::size_t length = 42;

    void ExpectUntouched() {
        EXPECT_EQ(work, std::vector<std::uint8_t>(3, 0x77));
        EXPECT_EQ(length, 42u);
    }
};

TEST_F(ReportFile, ReadsEveryAcceptedLength) {
    for (const std::size_t accepted : {13824u, 8024u, 9856u, 10752u}) {
        // The same name is rewritten on each pass. Only the first accepted bytes of work are
        // compared, because work is resized to kReportWorkBufferSize.
        const fs::path file = WriteFile("ok.bin", accepted);
        ASSERT_EQ(ReadReportFile(file, work, length), ReportFileStatus::Ok);
        EXPECT_EQ(length, accepted);
        ASSERT_EQ(work.size(), kReportWorkBufferSize);
        const std::vector<std::uint8_t> expected = RandomFile(accepted);
        EXPECT_TRUE(std::equal(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(accepted),
                               expected.begin()));
    }
}

TEST_F(ReportFile, RefusesEveryOtherLengthAndChangesNothing) {
    // 9216 is the 96 by 96 pixel count but not an accepted file length. 8023 and 13825 are each
    // one byte off an accepted length.
    for (const std::size_t refused : {0u, 1u, 8023u, 9216u, 13825u}) {
        EXPECT_EQ(ReadReportFile(WriteFile("bad.bin", refused), work, length),
                  ReportFileStatus::WrongLength)
            << refused << " bytes";
    }
    ExpectUntouched();
}

TEST_F(ReportFile, RefusesAHugeFileByItsLengthAlone) {
    const fs::path file = dir / "huge.bin";
    std::ofstream(file, std::ios::binary).put('x');
    std::error_code error;
    // 5 << 30 is 5 GiB. The file is only extended, never written, so refusing it must depend on
    // its length and not on reading it.
    fs::resize_file(file, std::uintmax_t{5} << 30, error);  // sparse where the system allows
    if (error) GTEST_SKIP() << "cannot make a 5 GB file here: " << error.message();
    EXPECT_EQ(ReadReportFile(file, work, length), ReportFileStatus::WrongLength);
    ExpectUntouched();
}

TEST_F(ReportFile, AMissingFileOrAFolderCannotBeOpened) {
    EXPECT_EQ(ReadReportFile(dir / "absent.bin", work, length), ReportFileStatus::CannotOpen);
    // The scratch folder itself is used as the directory that cannot be opened.
    EXPECT_EQ(ReadReportFile(dir, work, length), ReportFileStatus::CannotOpen);
    ExpectUntouched();
}

// The file is measured, then opened and read: one that grows or shrinks in between is not the
// file that was accepted, and is refused without touching the caller's buffer.
class ReportFileChanging : public ReportFile, public testing::WithParamInterface<int> {};

TEST_P(ReportFileChanging, BetweenTheLengthCheckAndTheReadIsAReadError) {
#ifdef _WIN32
    GTEST_SKIP() << "changes the file from inside the C library's open, which only Linux lets us";
#else
    const fs::path file = WriteFile("changing.bin", 9856);
    const auto newLength = static_cast<std::uintmax_t>(9856 + GetParam());
    // The hook resizes the file inside the next open, after the length check has passed and before
    // any byte is read. With the parameter -9856 the file shrinks to empty.
    BeforeNextOpen(file, [&] { fs::resize_file(file, newLength); });
    EXPECT_EQ(ReadReportFile(file, work, length), ReportFileStatus::ReadError);
    // This confirms that the hook actually ran before the read.
    EXPECT_EQ(fs::file_size(file), newLength) << "the change came before the read";
    ExpectUntouched();
#endif
}

INSTANTIATE_TEST_SUITE_P(Changes, ReportFileChanging, testing::Values(1, 4096, -1, -9856),
                         [](const auto& info) {
                             // Gives names such as Grows1 and Shrinks9856.
                             return (info.param > 0 ? "Grows" : "Shrinks") +
                                    std::to_string(std::abs(info.param));
                         });
}  // namespace
