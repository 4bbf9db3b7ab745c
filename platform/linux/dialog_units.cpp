/*
 * Turns dialog-template units into pixels. BaseUnitsOf measures the font, and each value is scaled
 * through MulDiv by the base unit over 4 horizontally or over 8 vertically.
 */
#include "platform/linux/dialog_units.h"

#include <QFontMetrics>
#include <cstdint>
#include <cstdlib>

DialogBaseUnits BaseUnitsOf(const QFont& dialogFont) {
    const QFontMetrics metrics(dialogFont);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average width, so adding one before halving rounds it: 364 pixels
    // gives (14 + 1) / 2 = 7.
    return {(letters / 26 + 1) / 2, metrics.ascent() + metrics.descent()};
}

int MulDiv(int value, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    // Adding half the divisor to the magnitude rounds halves away from zero: MulDiv(5, 3, 2) gives
    // 8, and MulDiv(-5, 3, 2) gives -8.
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect DialogRectToPixels(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
    return {MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4),
            MulDiv(cy, units.y, 8)};
}

QSize DialogSizeToPixels(const DialogBaseUnits& units, int cx, int cy) {
    return {MulDiv(cx, units.x, 4), MulDiv(cy, units.y, 8)};
}
