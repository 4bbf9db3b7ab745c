#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

// Dialog units to pixels, the way the Windows dialog manager does it: the horizontal base unit
// is the dialog font's average width of the 52 Latin letters, rounded; the vertical base unit is
// the font's height (ascent + descent). A dialog unit is a quarter of the horizontal base unit
// and an eighth of the vertical one; each coordinate and size is converted on its own with
// MulDiv's rounding, so controls land on the same pixels as in a Windows dialog of that font.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

DialogBaseUnits BaseUnitsOf(const QFont& dialogFont);

// MulDiv(value, numerator, denominator) with Windows' rounding (half away from zero).
int MulDiv(int value, int numerator, int denominator);

QRect DialogRectToPixels(const DialogBaseUnits& units, int x, int y, int cx, int cy);
QSize DialogSizeToPixels(const DialogBaseUnits& units, int cx, int cy);
