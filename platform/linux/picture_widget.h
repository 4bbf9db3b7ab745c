#pragma once

#include <QFrame>
#include <QImage>
#include <cstdint>
#include <span>

#include "frame/picture_surface.h"

// The picture control: an etched frame until the first bitmap arrives, then the bitmap stretched
// over the whole control with nearest-neighbour sampling. Qt keeps the last picture, so a repaint
// of the window draws it again without asking the core.
class PictureWidget final : public QFrame {
  public:
    explicit PictureWidget(QWidget* parent);

    // The picture as it is shown: frame row 0 of a bottom-up bitmap is the image's last row.
    const QImage& Picture() const { return m_picture; }
    void SetPicture(QImage picture);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_picture;
};

// A 24-bit bitmap (bottom-up when biHeight is positive, rows padded to 4 bytes) turned into an
// upright image. A null image when the header is not a 24-bit uncompressed one or the bits are
// too short for it.
QImage ImageFromBitmap(const BitmapInfoHeader& header, std::span<const std::uint8_t> bits);
