/*
 * Builds the about dialog from the kAboutDialog template. The font at the given dpi yields the
 * dialog base units, which set the fixed window size and place each control. Icon entries become a
 * label showing the icon at its scaled size. Push buttons accept the dialog, and the default one
 * is marked. Every other kind becomes a plain-text label. Each widget takes its entry's name.
 */
#include "platform/linux/about_box.h"

#include <QLabel>
#include <QPushButton>

#include "platform/linux/dialog_units.h"
#include "platform/linux/station_fonts.h"
#include "ui/control_table.h"

AboutBox::AboutBox(QWidget* parent, const QIcon& icon, int dpi)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));
    setWindowTitle(QString::fromUtf8(kAboutDialog.caption));
    setFont(DialogFont(kAboutDialog.fontPoints, dpi));
    const DialogBaseUnits units = BaseUnitsOf(font());
    setFixedSize(DialogSizeToPixels(units, kAboutDialog.cx, kAboutDialog.cy));

    // An SS_ICON control takes the icon's own size (32 px at 96 dpi), not the template's.
    const int iconSize = MulDiv(32, dpi, 96);
    for (const ControlSpec& entry : kAboutDialog.controls) {
        const QRect rect = DialogRectToPixels(units, entry.x, entry.y, entry.cx, entry.cy);
        QWidget* widget = nullptr;
        switch (entry.kind) {
            case ControlKind::Icon: {
                auto* label = new QLabel(this);
                label->setPixmap(icon.pixmap(iconSize, iconSize));
                // The position comes from the template, but the size is the icon's, so rect's
                // width and height go unused.
                label->setGeometry(rect.x(), rect.y(), iconSize, iconSize);
                widget = label;
                break;
            }
            case ControlKind::DefPushButton:
            case ControlKind::PushButton: {
                auto* button = new QPushButton(QString::fromUtf8(entry.text), this);
                button->setDefault(entry.kind == ControlKind::DefPushButton);
                button->setGeometry(rect);
                // Every push button, default or not, closes the dialog by accepting it.
                connect(button, &QPushButton::clicked, this, &QDialog::accept);
                widget = button;
                break;
            }
            default: {
                auto* label = new QLabel(QString::fromUtf8(entry.text), this);
                // Plain text, so characters in the template text are never read as markup.
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setGeometry(rect);
                widget = label;
                break;
            }
        }
        // Every case, the default included, sets widget, so it is never null here.
        widget->setObjectName(QString::fromUtf8(entry.name));
    }
}
