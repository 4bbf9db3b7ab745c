#include "frame/contrast_stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {
// The stretch rule step by step as the station defines it, kept apart from the code under test.
std::uint8_t RuleAsWritten(int p, int dark, int bright) {
    const auto range = static_cast<float>(bright - dark);
    double t = static_cast<double>(static_cast<float>(p - dark) / range);
    if (t > 1.0) t = 1.0;
    if (t < 0.0) t = 0.0;
    double v = t * 255.0;
    if (v > 255.0) v = 255.0;
    if (v < 0.0) v = 0.0;
    return std::isnan(v) ? 0 : static_cast<std::uint8_t>(v);
}

std::vector<std::uint8_t> Stretched(std::vector<std::uint8_t> frame, StretchCuts cuts) {
    ApplyStretch(frame.data(), static_cast<std::int32_t>(frame.size()), cuts);
    return frame;
}

TEST(ApplyStretch, MatchesTheRuleForEveryLevelAndEveryPairOfCuts) {
    // Every level twice, at offsets that reach the 64-wide, 32-wide, 16-wide and one-by-one
    // paths (each where the processor has it).
    std::vector<std::uint8_t> levels(512 + 32 + 16 + 13);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i * 7);
    for (int dark = 0; dark < 256; ++dark) {
        for (int bright = 0; bright < 256; ++bright) {
            const std::vector<std::uint8_t> out = Stretched(levels, {dark, bright});
            for (std::size_t i = 0; i < levels.size(); ++i) {
                const std::uint8_t expected = RuleAsWritten(levels[i], dark, bright);
                if (out[i] != expected) {
                    FAIL() << "level " << int{levels[i]} << " with cuts " << dark << "/" << bright
                           << " gave " << int{out[i]} << " instead of " << int{expected};
                }
            }
        }
    }
}

TEST(ApplyStretch, BetweenTheCutsIsTheFlooredLinearMap) {
    const std::vector<std::uint8_t> in = {49, 50, 51, 100, 125, 199, 200, 255, 0};
    EXPECT_EQ(Stretched(in, {50, 200}),
              (std::vector<std::uint8_t>{0, 0, 1, 85, 127, 253, 255, 255, 0}));
}

TEST(ApplyStretch, EqualCutsThreshold) {
    const std::vector<std::uint8_t> in = {0, 99, 100, 101, 255};
    EXPECT_EQ(Stretched(in, {100, 100}), (std::vector<std::uint8_t>{0, 0, 0, 255, 255}));
}

std::vector<std::uint8_t> FrameWith(
    std::size_t total, std::uint8_t fill,
    std::initializer_list<std::pair<std::size_t, std::uint8_t>> runs) {
    std::vector<std::uint8_t> frame(total, fill);
    std::size_t at = 0;
    for (const auto& [count, level] : runs) {
        std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(at), count, level);
        at += count;
    }
    return frame;
}

StretchCuts CutsOf(const std::vector<std::uint8_t>& frame) {
    const auto total = static_cast<std::int32_t>(frame.size());
    return FindCuts(ComputeHistogram(frame.data(), total), total);
}

struct CutCounts {
    std::int32_t width;
    std::int32_t height;
    std::size_t darkCount;    // pixels at or below a level that make it the dark cut
    std::size_t brightCount;  // pixels at or above a level that make it the bright cut
};

class CutThresholds : public testing::TestWithParam<CutCounts> {};

TEST_P(CutThresholds, ThePixelCountThatTipsEachCut) {
    const CutCounts c = GetParam();
    const auto total = static_cast<std::size_t>(c.width) * c.height;
    EXPECT_EQ(CutsOf(FrameWith(total, 128, {{c.darkCount, 10}})).dark, 10);
    EXPECT_EQ(CutsOf(FrameWith(total, 128, {{c.darkCount - 1, 10}})).dark, 128);
    EXPECT_EQ(CutsOf(FrameWith(total, 128, {{c.brightCount, 240}})).bright, 240);
    EXPECT_EQ(CutsOf(FrameWith(total, 128, {{c.brightCount - 1, 240}})).bright, 128);
}

INSTANTIATE_TEST_SUITE_P(SensorGeometries, CutThresholds,
                         testing::Values(CutCounts{96, 96, 185, 1383},
                                         CutCounts{68, 118, 161, 1204},
                                         CutCounts{88, 112, 198, 1479}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(FindCuts, SharesExactlyAtTheThresholdsOfAHundredPixels) {
    // 15/100 in single precision lies above 0.15; 2/100 lies below 0.02.
    EXPECT_EQ(CutsOf(FrameWith(100, 100, {{15, 200}})).bright, 200);
    EXPECT_EQ(CutsOf(FrameWith(100, 100, {{2, 20}})).dark, 100);
    EXPECT_EQ(CutsOf(FrameWith(100, 100, {{3, 20}})).dark, 20);
}

TEST(StretchFrame, AnAllEqualFrameBecomesBlack) {
    for (const std::uint8_t level : {0, 1, 77, 254, 255}) {
        std::vector<std::uint8_t> frame(96 * 96, level);
        StretchFrame(frame.data(), 96, 96);
        EXPECT_EQ(frame, std::vector<std::uint8_t>(96 * 96, 0)) << "level " << int{level};
    }
}

TEST(StretchFrame, AnEmptyFrameTouchesNothing) {
    std::vector<std::uint8_t> buffer(16, 0x5A);
    const StretchCuts cuts = StretchFrame(buffer.data(), 0, 0);
    EXPECT_EQ(cuts.dark, 255);
    EXPECT_EQ(cuts.bright, 0);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0x5A));
}

TEST(StretchFrame, StretchingAStretchedFrameChangesNothing) {
    std::vector<std::uint8_t> frame(88 * 112);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>(90 + (i * 37 + i / 88 * 11) % 97);
    }
    StretchFrame(frame.data(), 88, 112);
    const std::vector<std::uint8_t> once = frame;
    const StretchCuts again = StretchFrame(frame.data(), 88, 112);
    EXPECT_EQ(again.dark, 0);
    EXPECT_EQ(again.bright, 255);
    EXPECT_EQ(frame, once);
}

TEST(StretchFrame, OnlyTheFrameBytesAreCountedAndRewritten) {
    // A 68 x 118 frame inside a buffer whose tail still holds an earlier, larger frame.
    std::vector<std::uint8_t> buffer(96 * 96, 0xFF);
    std::iota(buffer.begin(), buffer.begin() + 68 * 118, std::uint8_t{0});
    StretchFrame(buffer.data(), 68, 118);
    EXPECT_TRUE(std::all_of(buffer.begin() + 68 * 118, buffer.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
}

// Imports and --sample frames can hold any number of pixels, not only the sensors' multiples of
// eight; and the sizes around the points where the histogram empties its narrow counters, up to
// a full frame store of one level. Every pixel is counted once, the last ones too, none past the
// frame, and every counter holds the whole count.
class HistogramCount : public testing::TestWithParam<std::size_t> {};

TEST_P(HistogramCount, EveryPixelIsCountedOnceUnderItsLevelAndNoneBeyond) {
    const std::size_t total = GetParam();
    const auto count = static_cast<std::int32_t>(total);
    std::vector<std::uint8_t> pixels(total + 16, 0xFE);
    for (std::size_t i = 0; i < total; ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 % 251);
    Histogram expected{};
    for (std::size_t i = 0; i < total; ++i) ++expected[pixels[i]];
    EXPECT_EQ(ComputeHistogram(pixels.data(), count), expected);

    std::fill(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(total),
              std::uint8_t{0xC8});
    Histogram single{};
    single[0xC8] = static_cast<std::uint32_t>(total);
    EXPECT_EQ(ComputeHistogram(pixels.data(), count), single);
}

INSTANTIATE_TEST_SUITE_P(PixelCounts, HistogramCount,
                         testing::Values(0u, 1u, 7u, 8u, 9u, 15u, 17u, 4097u, 68u * 117u + 3u,
                                         9215u, 9216u, 262111u, 262112u, 262119u, 262120u, 524287u,
                                         524288u),
                         [](const auto& info) { return std::to_string(info.param) + "pixels"; });
}  // namespace
