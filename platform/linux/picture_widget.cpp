#include "platform/linux/picture_widget.h"

#include <QPainter>
#include <cstdlib>
#include <utility>

PictureWidget::PictureWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Sunken);  // the etched frame of SS_ETCHEDFRAME
}

void PictureWidget::SetPicture(QImage picture) {
    if (picture == m_picture) return;
    m_picture = std::move(picture);
    // Once a picture covers the control, nothing below it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_picture.isNull());
    update();
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    if (m_picture.isNull()) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), m_picture);
}

QImage ImageFromBitmap(const BitmapInfoHeader& header, std::span<const std::uint8_t> bits) {
    if (header.biBitCount != 24 || header.biCompression != 0 || header.biWidth <= 0 ||
        header.biHeight == 0) {
        return {};
    }
    const qsizetype width = header.biWidth;
    const qsizetype height = std::llabs(header.biHeight);
    const qsizetype rowBytes = (width * 3 + 3) / 4 * 4;
    if (static_cast<qsizetype>(bits.size()) / rowBytes < height) return {};
    // The wrapping image only borrows the bits; the copy made by mirrored()/copy() owns its own.
    const QImage borrowed(bits.data(), static_cast<int>(width), static_cast<int>(height), rowBytes,
                          QImage::Format_BGR888);
    return header.biHeight > 0 ? borrowed.mirrored(false, true) : borrowed.copy();
}
