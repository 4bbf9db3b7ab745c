#pragma once

#include <QFont>

// The fonts the station asks for by name. Both are installed by scripts/install-deps.sh; without
// a CJK font Qt draws the Chinese texts as empty boxes and says nothing.
//
// The dialog templates ask for 8-point "MS Shell Dlg", which Linux does not have. It resolves to
// WenQuanYi Micro Hei: it carries both the Chinese and the Latin glyphs, and at 8 points on a
// 96-dpi screen (11 px) its base units are 6 x 13 pixels, the same as the Windows dialog font's,
// so the window keeps the Windows proportions. Liberation Sans stands behind it.
//
// The banner asks for 20-point "Arial": Liberation Sans is Arial's metric twin; the Chinese
// glyphs, which Arial lacks, come from WenQuanYi Micro Hei as Windows' font linking would.
inline constexpr const char* kDialogFontFamily = "WenQuanYi Micro Hei";
inline constexpr const char* kArialTwinFamily = "Liberation Sans";

// Point sizes become pixel heights as a Windows LOGFONT does: MulDiv(points, dpi, 72).
QFont DialogFont(int points, int dpi);
QFont BannerFont(int points, int dpi);

// The logical dpi of the primary screen (96 when there is none).
int ScreenDpi();
