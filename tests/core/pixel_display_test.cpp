/*
 * Checks the steps that put a grey frame on screen. StrideFor gives the padded row width.
 * ExpandGreyToRgb copies each grey byte into three channels within that stride. FitPictureToFrame
 * reshapes a control rectangle for the next frame, starting from the one the last fit returned.
 * DrawFrame hands a surface a 24-bit bitmap header and the expanded rows. Random pixels come from
 * a fixed seed, so a failing pixel repeats on every run.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "frame/draw_frame.h"
#include "frame/expand_grey.h"
#include "frame/picture_fit.h"

namespace {
std::vector<std::uint8_t> RandomGrey(std::size_t count) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> grey(count);
    for (auto& g : grey) g = static_cast<std::uint8_t>(random());
    return grey;
}

// Worked cases: 66 rounds up to 68 and 1 to 4. Zero stays zero, and 65532, already a multiple of
// four, is unchanged.
TEST(StrideFor, RoundsUpToAMultipleOfFourPixels) {
    for (const auto& [width, stride] : std::vector<std::pair<int, int>>{
             {96, 96}, {68, 68}, {88, 88}, {66, 68}, {1, 4}, {0, 0}, {65532, 65532}}) {
        EXPECT_EQ(StrideFor(width), stride) << "width " << width;
    }
}

TEST(ExpandGreyToRgb, EachPixelThreeTimesAndEachRowPaddedWithBlack) {
    // Widths on both sides of every grouping the expansion uses.
    for (const std::int32_t width : {1, 3, 4, 5, 15, 16, 17, 31, 33, 63, 64, 65, 66, 68, 96, 130}) {
        const std::int32_t height = 3;
        const std::int32_t stride = StrideFor(width);
        const std::vector<std::uint8_t> grey = RandomGrey(static_cast<std::size_t>(width) * height);
        // Five guard bytes of 0xEE past the 3 * stride * height output must come back untouched,
        // which catches any write beyond the last row.
        std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(stride) * height + 5, 0xEE);
        ExpandGreyToRgb(grey.data(), rgb.data(), width, height, stride);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < stride; ++x) {
                // Columns from width up to stride are row padding and must be zero. Every column
                // below width must repeat its grey byte in all three channels.
                const std::uint8_t expected = x < width ? grey[y * width + x] : 0;
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(rgb[3 * (y * stride + x) + c], expected)
                        << "width " << width << " pixel " << x << "," << y;
                }
            }
        }
        for (std::size_t i = rgb.size() - 5; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], 0xEE);
    }
}

TEST(ExpandGreyToRgb, ZeroHeightWritesNothing) {
    std::vector<std::uint8_t> rgb(12, 0xEE);
    // The grey pointer is null, so this passes only if zero height makes the expansion read no row
    // and write nothing.
    ExpandGreyToRgb(nullptr, rgb.data(), 4, 0, 4);
    EXPECT_EQ(rgb, std::vector<std::uint8_t>(12, 0xEE));
}

TEST(FitPictureToFrame, FollowsEachFrameFromTheRectangleTheLastFitLeft) {
    // The expected rectangles keep the 240-pixel height and the horizontal centre near 153. The
    // width becomes 240 * width / height rounded down: 240 * 68 / 118 gives 138, 240 * 88 / 112
    // gives 188.
    ControlRect control{10, 20, 10 + 287, 20 + 240};
    control = FitPictureToFrame(control, 68, 118);
    EXPECT_EQ(control, (ControlRect{84, 20, 84 + 138, 260}));
    control = FitPictureToFrame(control, 96, 96);
    EXPECT_EQ(control, (ControlRect{33, 20, 33 + 240, 260}));
    control = FitPictureToFrame(control, 88, 112);
    EXPECT_EQ(control, (ControlRect{59, 20, 59 + 188, 260}));
}

// Height zero is checked with width zero and with a nonzero width, and both must return the
// control exactly.
TEST(FitPictureToFrame, AFrameOfHeightZeroLeavesTheControlAsItIs) {
    const ControlRect control{10, 20, 297, 260};
    EXPECT_EQ(FitPictureToFrame(control, 0, 0), control);
    EXPECT_EQ(FitPictureToFrame(control, 96, 0), control);
}

// Fake surface that copies the header and bits it receives and counts the calls, so the test can
// inspect what DrawFrame passed.
class RecordingSurface : public IPictureSurface {
  public:
    void PaintPicture(const BitmapInfoHeader& h, std::span<const std::uint8_t> b) override {
        header = h;
        bits.assign(b.begin(), b.end());
        ++paints;
    }
    BitmapInfoHeader header;
    std::vector<std::uint8_t> bits;
    int paints = 0;
};

TEST(DrawFrame, HandsTheSurfaceABottomUpBitmapOfTheStride) {
    // A width of 66 gives a stride of 68, so each row carries two padding pixels.
    const std::int32_t width = 66;
    const std::int32_t height = 5;
    const std::vector<std::uint8_t> grey = RandomGrey(static_cast<std::size_t>(width) * height);
    RecordingSurface surface;
    DrawFrame(surface, grey.data(), width, height);

    ASSERT_EQ(surface.paints, 1);
    EXPECT_EQ(surface.header.biSize, 40u);
    EXPECT_EQ(surface.header.biWidth, 68);
    EXPECT_EQ(surface.header.biHeight, height);  // positive: row 0 is the bottom row
    EXPECT_EQ(surface.header.biPlanes, 1);
    EXPECT_EQ(surface.header.biBitCount, 24);
    EXPECT_EQ(surface.header.biCompression, 0u);
    ASSERT_EQ(surface.bits.size(), 3u * 68 * height);
    // Frame row 0 comes first in memory; the two padding pixels of each row are black.
    EXPECT_EQ(surface.bits[0], grey[0]);
    // Offset 3 * 68 * (height - 1) starts the last stored row. It must hold the frame's last row,
    // so the rows keep the frame's order in memory.
    EXPECT_EQ(surface.bits[3 * 68 * (height - 1)],
              grey[static_cast<std::size_t>(width) * (height - 1)]);
    // Bytes 198 to 203 of the first stored row are its two padding pixels.
    for (int i = 3 * 66; i < 3 * 68; ++i) EXPECT_EQ(surface.bits[i], 0);
}
}  // namespace
