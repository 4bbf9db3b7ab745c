/*
 * Builds named font lists with pixel sizes converted from points, and reads the primary screen's
 * dpi.
 */
#include "platform/linux/station_fonts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <cmath>

#include "platform/linux/dialog_units.h"
#include "ui/control_table.h"

namespace {
QFont FontOf(const QStringList& families, int points, int dpi) {
    QFont font;
    font.setFamilies(families);
    // At 8 points and 96 dpi, 8 × 96 / 72 = 10.67, giving the 11 pixels the header mentions.
    font.setPixelSize(MulDiv(points, dpi, 72));
    font.setStyleHint(QFont::SansSerif);
    return font;
}
}  // namespace

QFont DialogFont(int points, int dpi) {
    // Qt tries the families in order, so the CJK face comes first.
    return FontOf({kDialogFontFamily, kArialTwinFamily}, points, dpi);
}

QFont BannerFont(int points, int dpi) {
    return FontOf({kBannerFontName, kArialTwinFamily, kDialogFontFamily}, points, dpi);
}

int ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 96;
    return static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
}
