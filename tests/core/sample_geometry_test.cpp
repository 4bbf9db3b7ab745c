/*
 * Checks how ApplySizeRules turns a sample's byte count into a frame width and height and fills a
 * store-sized buffer. Shape presets the buffer to 0xEE and the size to -1 by -2, so a test can see
 * which bytes were written and whether a refusal left everything alone. The worked sizes cover a
 * full square, a half square taken from even offsets, plain and transposed rectangles, refused
 * primes, frames too big for the store, and the sizes around its limit.
 */
#include "sensor/sample_geometry.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "frame/frame_store.h"

namespace {
struct Shaped {
    bool ok;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> frame;  // the whole store-sized buffer
};

std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> data(n);
    // 131 is odd, so each run of 256 bytes holds every value once. The i / 256 term shifts the
    // pattern from run to run, so a byte taken from the wrong offset rarely matches.
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i * 131 + i / 256);
    return data;
}

Shaped Shape(const std::vector<std::uint8_t>& data) {
    Shaped s{false, -1, -2, std::vector<std::uint8_t>(kFrameCapacity, 0xEE)};
    s.ok = ApplySizeRules(data, s.frame.data(), s.width, s.height);
    return s;
}

struct WorkedSize {
    std::size_t n;
    std::int32_t width;
    std::int32_t height;
};

class SizeRules : public testing::TestWithParam<WorkedSize> {};

TEST_P(SizeRules, GeometryOfEachWorkedSize) {
    const WorkedSize w = GetParam();
    const Shaped s = Shape(Counting(w.n));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.width, w.width);
    EXPECT_EQ(s.height, w.height);
}

// 2 and 3 bytes halve to 1 and give 1x1. 6 and 12 are not squares and their halves are not squares
// either, so they come out as the rectangles 3x2 and 4x3.
INSTANTIATE_TEST_SUITE_P(Worked, SizeRules,
                         testing::Values(WorkedSize{0, 0, 0}, WorkedSize{1, 1, 1},
                                         WorkedSize{2, 1, 1}, WorkedSize{3, 1, 1},
                                         WorkedSize{6, 3, 2}, WorkedSize{12, 4, 3},
                                         WorkedSize{9216, 96, 96}, WorkedSize{18432, 96, 96},
                                         WorkedSize{8024, 68, 118}, WorkedSize{9856, 88, 112},
                                         WorkedSize{16048, 118, 136}),
                         [](const auto& info) { return std::to_string(info.param.n) + "bytes"; });

TEST(SizeRulesPixels, FullSquareAndPlainRectangleAreCopiedUnchanged) {
    for (const std::size_t n : {9216u, 8024u, 16048u}) {
        const std::vector<std::uint8_t> data = Counting(n);
        const Shaped s = Shape(data);
        ASSERT_TRUE(s.ok);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), s.frame.begin())) << n;
        // The byte just past the sample stays 0xEE, so nothing beyond n was written.
        EXPECT_EQ(s.frame[n], 0xEE);
    }
}

TEST(SizeRulesPixels, HalfSquareTakesTheBytesAtEvenOffsets) {
    const std::vector<std::uint8_t> data = Counting(18432);
    const Shaped s = Shape(data);
    for (std::size_t i = 0; i < 9216; ++i) ASSERT_EQ(s.frame[i], data[2 * i]) << i;
    EXPECT_EQ(Shape({0x11, 0x22, 0x33}).frame[0], 0x11);
}

TEST(SizeRulesPixels, Eighty8By112IsTransposed) {
    std::vector<std::uint8_t> data = Counting(9856);
    // Bytes 0 to 111 are set to their own offsets, so the first byte of output row j is j. Row j
    // gathers byte j of each 112-byte run: for example, frame[1 * 88 + 2] is data[2 * 112 + 1].
    std::iota(data.begin(), data.begin() + 112, std::uint8_t{0});
    const Shaped s = Shape(data);
    for (std::size_t j = 0; j < 112; ++j) {
        EXPECT_EQ(s.frame[j * 88], j);
        for (std::size_t k = 0; k < 88; ++k) ASSERT_EQ(s.frame[j * 88 + k], data[k * 112 + j]);
    }
}

TEST(SizeRulesRefusal, PrimesOfFiveOrMoreAndFramesBeyondTheStoreChangeNothing) {
    const std::size_t sides = 725;
    // 725 squared is 525,625 and 1024 squared is 1,048,576, both above the store; the rectangle
    // product is 2,552,550.
    for (const std::size_t n : {std::size_t{5}, std::size_t{7}, std::size_t{11}, std::size_t{97},
                                sides * sides,                 // full square too large
                                std::size_t{2} * 1024 * 1024,  // half square too large
                                std::size_t{2} * 3 * 5 * 7 * 11 * 13 * 17 * 5}) {  // rectangle
        const Shaped s = Shape(Counting(n));
        EXPECT_FALSE(s.ok) << n << " bytes";
        EXPECT_EQ(s.width, -1);
        EXPECT_EQ(s.height, -2);
        EXPECT_TRUE(std::all_of(s.frame.begin(), s.frame.end(), [](auto b) { return b == 0xEE; }))
            << n << " bytes";
    }
}

TEST(SizeRulesRefusal, TheLargestFramesThatFitAreTaken) {
    // 724 squared is 524,176, the largest square within 524,288.
    const Shaped square = Shape(Counting(724 * 724));
    EXPECT_TRUE(square.ok);
    EXPECT_EQ(square.width, 724);
    const Shaped half = Shape(Counting(2 * 724 * 724));
    EXPECT_TRUE(half.ok);
    EXPECT_EQ(half.width, 724);
}

// Around the frame store's 524,288 bytes: the rectangle rule takes a frame up to the store's
// size, inclusive; a half square is taken by the integer half of the sample.
struct EdgeSize {
    std::size_t n;
    bool taken;
    std::int32_t width;
    std::int32_t height;
};

class SizeRulesAtTheStoreLimit : public testing::TestWithParam<EdgeSize> {};

TEST_P(SizeRulesAtTheStoreLimit, TakesWhatFitsAndRefusesThePrime) {
    const EdgeSize e = GetParam();
    const Shaped s = Shape(Counting(e.n));
    EXPECT_EQ(s.ok, e.taken);
    EXPECT_EQ(s.width, e.width);
    EXPECT_EQ(s.height, e.height);
}

INSTANTIATE_TEST_SUITE_P(Edges, SizeRulesAtTheStoreLimit,
                         testing::Values(EdgeSize{524286, true, 657, 798},
                                         EdgeSize{524287, false, -1, -2},
                                         EdgeSize{524288, true, 512, 512},
                                         EdgeSize{524289, true, 512, 512},
                                         EdgeSize{524290, false, -1, -2}),
                         [](const auto& info) { return std::to_string(info.param.n) + "bytes"; });
}  // namespace
