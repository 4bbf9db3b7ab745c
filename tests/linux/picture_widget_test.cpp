// The picture control: bitmap to upright image, and nearest-neighbour stretching.
#include <gtest/gtest.h>
#include <QTest>
#include <vector>

#include "platform/linux/picture_widget.h"

namespace {
// A 24-bit bitmap whose memory row r is grey level rowLevels[r] (padding bytes 0x5A).
std::vector<std::uint8_t> GreyRows(int width, const std::vector<std::uint8_t>& rowLevels) {
    // Each row is padded up to a multiple of 4 bytes: width 4 gives 12 bytes and no padding, width
    // 3 gives 9 bytes rounded up to 12.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    // Filled with 0x5A first so the padding bytes keep that value; the loop below overwrites only
    // the pixel bytes.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rowBytes) * rowLevels.size(), 0x5A);
    for (std::size_t r = 0; r < rowLevels.size(); ++r) {
        for (int i = 0; i < width * 3; ++i) bits[r * rowBytes + i] = rowLevels[r];
    }
    return bits;
}

// Sets only the size, so every other field keeps its default; the first test shows those defaults
// are accepted.
BitmapInfoHeader Header(int width, int height) {
    BitmapInfoHeader header;
    header.biWidth = width;
    header.biHeight = height;
    return header;
}

TEST(ImageFromBitmap, FirstRowInMemoryIsTheBottomRowOfABottomUpBitmap) {
    // Three memory rows of width 4, grey levels 10, 20 and 30 from the first row to the last.
    const auto bits = GreyRows(4, {10, 20, 30});
    const QImage image = ImageFromBitmap(Header(4, 3), bits);
    ASSERT_EQ(image.size(), QSize(4, 3));
    // A positive height means bottom-up, so memory row 0 (level 10) lands on image row 2 and the
    // last memory row (30) on row 0.
    EXPECT_EQ(image.pixelColor(0, 2), QColor(10, 10, 10));
    EXPECT_EQ(image.pixelColor(3, 0), QColor(30, 30, 30));

    // The same bytes with a negative height read top-down, so memory row 0 becomes image row 0.
    const QImage topDown = ImageFromBitmap(Header(4, -3), bits);
    EXPECT_EQ(topDown.pixelColor(0, 0), QColor(10, 10, 10));
}

TEST(ImageFromBitmap, KeepsBlueGreenRedOrderAndSkipsRowPadding) {
    // Width 3: 9 bytes of pixels and 3 of padding per row.
    std::vector<std::uint8_t> bits(24, 0);
    bits[0] = 255;       // blue of pixel (0, bottom)
    // The second memory row starts at byte 12 (9 pixel bytes plus 3 padding); byte 8 of it is the
    // third byte of pixel 2, its red, and in a bottom-up bitmap that row is the top one.
    bits[12 + 8] = 255;  // red of pixel (2, top)
    const QImage image = ImageFromBitmap(Header(3, 2), bits);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixelColor(0, 1), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(2, 0), QColor(255, 0, 0));
    // The neighbouring pixel stays black, so no bytes from pixels 0 or 2 leak into it.
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 0, 0));
}

TEST(ImageFromBitmap, RefusesWhatItCannotShow) {
    const auto bits = GreyRows(4, {1, 2});
    BitmapInfoHeader eightBit = Header(4, 2);
    eightBit.biBitCount = 8;
    // The bytes hold two rows of width 4 (24 bytes): height 3 needs 36, zero width and zero height
    // are empty, and 8 bits per pixel is a depth it does not show.
    for (const BitmapInfoHeader& header : {Header(4, 3), Header(0, 2), Header(4, 0), eightBit}) {
        EXPECT_TRUE(ImageFromBitmap(header, bits).isNull())
            << header.biWidth << "x" << header.biHeight << " at " << header.biBitCount;
    }
}

TEST(PictureWidgetTest, StretchesWithNearestNeighbourOverTheWholeControl) {
    QWidget parent;
    PictureWidget picture(&parent);
    // 90 by 60 over a 3 by 2 picture makes every source pixel an exact 30 by 30 block, so x / 30
    // and y / 30 name the source pixel with no rounding at the edges.
    picture.setGeometry(0, 0, 90, 60);
    // 3 x 2 picture: black, white, black over white, black, white.
    QImage small(3, 2, QImage::Format_RGB888);
    for (int x = 0; x < 3; ++x) {
        small.setPixelColor(x, 0, (x % 2) ? Qt::white : Qt::black);
        small.setPixelColor(x, 1, (x % 2) ? Qt::black : Qt::white);
    }
    picture.SetPicture(small);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Converted to the source's format so the colours compare equal pixel for pixel.
    const QImage shot = picture.grab().toImage().convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 90; ++x) {
            ASSERT_EQ(shot.pixelColor(x, y), small.pixelColor(x / 30, y / 30)) << x << "," << y;
        }
    }
}
}  // namespace
