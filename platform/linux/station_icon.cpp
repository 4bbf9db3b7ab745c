#include "platform/linux/station_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

QImage DrawStationIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x4e, 0xb4));
    painter.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.18, s * 0.18);

    // Each ridge: its radius as a share of the icon, then where its gap starts and how wide it
    // is, in degrees. The gaps are staggered so the rings read as ridges, not as a target.
    struct Ridge {
        qreal radius;
        int gapStart;
        int gapSpan;
    };
    constexpr std::array kRidges{Ridge{0.07, 250, 120}, Ridge{0.14, 280, 70},
                                 Ridge{0.21, 230, 50},  Ridge{0.28, 300, 45},
                                 Ridge{0.35, 250, 40},  Ridge{0.42, 200, 140}};
    QPen pen(Qt::white);
    pen.setWidthF(qMax(1.0, s * 0.045));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF core(s * 0.5, s * 0.56);
    for (const Ridge& ridge : kRidges) {
        // Small icons keep the outer ridges only where there is room for them.
        if (ridge.radius * s < pen.widthF() * 1.2) continue;
        const qreal rx = ridge.radius * s * 0.86;
        const qreal ry = ridge.radius * s;
        const QRectF box(core.x() - rx, core.y() - ry, 2 * rx, 2 * ry);
        painter.drawArc(box, (ridge.gapStart + ridge.gapSpan) * 16, (360 - ridge.gapSpan) * 16);
    }
    return image;
}

QIcon StationIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/icons/veltrin-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
