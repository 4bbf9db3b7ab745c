/*
 * Builds the station window from the main-dialog control table, converting each control's dialog
 * units through the dialog font, and forwards clicks, keys, drops, shows and state changes to the
 * IDialogCommands set with SetCommands. The dialog's calls back into the window, such as texts,
 * visibility, pictures, banner colour, check state and system commands, may come from any thread;
 * each is routed through m_calls so it is applied on the GUI thread in the order it was made.
 * Modal boxes and the chooser open only on the GUI thread, after pending calls are flushed, and
 * the first paint runs the calls queued with AfterFirstPaint.
 */
#include "platform/linux/station_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <utility>

#include "platform/linux/about_box.h"
#include "platform/linux/picture_widget.h"
#include "platform/linux/report_chooser.h"
#include "platform/linux/station_fonts.h"
#include "platform/linux/station_trace.h"
#include "ui/texts.h"

namespace {
// The Windows system commands the host knows how to carry out itself.
constexpr std::uint32_t SC_MINIMIZE = 0xF020;
constexpr std::uint32_t SC_CLOSE = 0xF060;
constexpr std::uint32_t SC_RESTORE = 0xF120;

// Red is the low byte, green the next and blue the third: 0x00FF8000 gives red 0x00, green 0x80,
// blue 0xFF.
QColor ColourOf(std::uint32_t colorref) {
    return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                  static_cast<int>((colorref >> 16) & 0xFF));
}

// 1 maps to checked and 2 to partially checked; 0 and every other value map to unchecked.
Qt::CheckState CheckStateOf(int state) {
    switch (state) {
        case 1:
            return Qt::Checked;
        case 2:
            return Qt::PartiallyChecked;
        default:
            return Qt::Unchecked;
    }
}

// Right and bottom are exclusive, computed as left plus width: a control 100 pixels wide at x 10
// gives right 110, where QRect::right() would give 109.
ControlRect ControlRectOf(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// The first local file a drag carries; an empty path when it carries none (text, web links).
std::filesystem::path FirstLocalFile(const QMimeData* data) {
    // A drag carrying no mime data yields an empty path.
    if (data == nullptr) return {};
    for (const QUrl& url : data->urls()) {
        // Only the first local URL counts; any later files in the same drag are ignored.
        if (url.isLocalFile()) return url.toLocalFile().toStdString();
    }
    return {};
}
}  // namespace

// The custom hint leaves only the title, system menu and close button, and keeps the window above
// others.
StationWindow::StationWindow(QString appName, QIcon icon, int dpi)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      m_appName(std::move(appName)),
      m_icon(std::move(icon)),
      m_dpi(dpi),
      m_chooser(ChooseReportFileWithDialog) {
    setObjectName(QStringLiteral("IDD_MAIN"));
    setWindowTitle(QString::fromUtf8(kMainDialog.caption));
    setWindowIcon(m_icon);
    // The font must be set before BaseUnitsOf reads it; the fixed size and every control rectangle
    // then use the same units.
    setFont(DialogFont(kMainDialog.fontPoints, m_dpi));
    m_units = BaseUnitsOf(font());
    setFixedSize(DialogSizeToPixels(m_units, kMainDialog.cx, kMainDialog.cy));
    BuildControls();

    // F1 asks for the About box through the dialog's system-command handler, as the context menu
    // does.
    auto* about = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(about, &QShortcut::activated, this, [this] { AskForAbout(); });
    // Ctrl+O and Ctrl+S click the open-data and save-image buttons.
    AddKey(QKeySequence(Qt::CTRL | Qt::Key_O), IDC_OPEN_DATA);
    AddKey(QKeySequence(Qt::CTRL | Qt::Key_S), IDC_SAVE_IMAGE);
    setAcceptDrops(true);
}

void StationWindow::AddKey(const QKeySequence& key, int controlId) {
    // The key clicks the button, hidden or not, so it runs the very handler the button has.
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, this, [this, controlId] {
        if (m_commands != nullptr) m_commands->ControlClicked(controlId);
    });
}

StationWindow::~StationWindow() = default;

void StationWindow::BuildControls() {
    // One widget per table entry, stored by id; a Frame entry becomes the picture widget.
    for (const ControlSpec& entry : kMainDialog.controls) {
        const QRect rect = DialogRectToPixels(m_units, entry.x, entry.y, entry.cx, entry.cy);
        const QString text = entry.text != nullptr ? QString::fromUtf8(entry.text) : QString();
        QWidget* widget = nullptr;
        switch (entry.kind) {
            case ControlKind::Frame:
                m_picture = new PictureWidget(this);
                widget = m_picture;
                break;
            case ControlKind::PushButton:
            case ControlKind::DefPushButton: {
                auto* button = new QPushButton(text, this);
                // Enter must not press a button: only the Windows IDOK did that, and it does
                // nothing here.
                button->setAutoDefault(false);
                button->setDefault(false);
                connect(button, &QPushButton::clicked, this, [this, id = entry.id] {
                    if (m_commands != nullptr) m_commands->ControlClicked(id);
                });
                widget = button;
                break;
            }
            case ControlKind::AutoCheckBox: {
                auto* check = new QCheckBox(text, this);
                connect(check, &QCheckBox::clicked, this, [this, check, id = entry.id] {
                    // Stored before the handler runs, so SaveFileCheck already returns the new
                    // state inside it.
                    m_saveFileCheck = check->checkState() == Qt::Checked ? 1 : 0;
                    if (m_commands != nullptr) m_commands->ControlClicked(id);
                });
                widget = check;
                break;
            }
            case ControlKind::Text:
            case ControlKind::Icon: {
                auto* label = new QLabel(text, this);
                label->setTextFormat(Qt::PlainText);
                label->setWordWrap(true);
                // The low five style bits select the static type; only SS_CENTER centres, all else
                // is left-aligned, and every label is top-aligned.
                const bool centred = (entry.style & 0x1F) == style::SS_CENTER;
                label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
                // Kept so that ApplyControlColours and SetBannerColour can restyle the banner
                // later.
                if (entry.id == IDC_BANNER) m_banner = label;
                widget = label;
                break;
            }
        }
        widget->setObjectName(QString::fromUtf8(entry.name));
        widget->setGeometry(rect);
        // Only controls with WS_TABSTOP take keyboard focus.
        widget->setFocusPolicy((entry.style & style::WS_TABSTOP) != 0 ? Qt::StrongFocus
                                                                      : Qt::NoFocus);
        // The template's visibility; the dialog hides what it hides while it initialises.
        widget->setVisible((entry.style & style::WS_VISIBLE) != 0);
        m_controls.emplace(entry.id, widget);
    }
    // The table must hold a Frame entry; its starting geometry seeds the rectangle PictureRect
    // returns.
    m_pictureRect = ControlRectOf(m_picture->geometry());
}

void StationWindow::SetCommands(IDialogCommands* commands) {
    m_commands = commands;
    // Colours are asked for again each time commands are set; with nullptr nothing changes.
    ApplyControlColours();
}

// Every text control is asked for its colour, but only an IDC_BANNER answer with useBannerStyle
// changes anything; other answers are ignored.
void StationWindow::ApplyControlColours() {
    if (m_commands == nullptr) return;
    for (const ControlSpec& entry : kMainDialog.controls) {
        if (entry.kind != ControlKind::Text) continue;
        const CtlColorAnswer answer = m_commands->CtlColor(entry.id, CtlColorKind::Static);
        if (!answer.useBannerStyle || entry.id != IDC_BANNER) continue;
        // Transparent over the dialog's background, in the banner's font and colour.
        m_bannerStyled = true;
        m_banner->setAutoFillBackground(false);
        m_banner->setFont(BannerFont(kBannerFontPoints, m_dpi));
        QPalette palette = m_banner->palette();
        palette.setColor(QPalette::WindowText, ColourOf(answer.textColour));
        m_banner->setPalette(palette);
    }
}

QWidget* StationWindow::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void StationWindow::PaintPicture(const BitmapInfoHeader& header,
                                 std::span<const std::uint8_t> bits) {
    // The bits are only valid during the call: the image is copied here, on the caller's thread.
    QImage picture = ImageFromBitmap(header, bits);
    // Mutable, so the image is moved into the widget instead of copied; m_iconOnly is cleared so
    // the picture replaces the centred icon.
    m_calls.Post([this, picture = std::move(picture)]() mutable {
        m_iconOnly = false;
        m_picture->SetPicture(std::move(picture));
        Trace("picture");
    });
}

void StationWindow::SetControlText(int id, std::string_view utf8) {
    // The text is converted on the caller's thread, so the caller's view is needed only for this
    // call.
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    m_calls.Post([this, id, text = std::move(text)] {
        QWidget* widget = Control(id);
        // Labels and any button, the check box included, take the text; the picture frame and
        // unknown ids are left unchanged.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(text);
        }
    });
}

void StationWindow::ShowControl(int id, bool show) {
    m_calls.Post([this, id, show] {
        // An unknown id is ignored.
        if (QWidget* widget = Control(id)) widget->setVisible(show);
    });
}

void StationWindow::SetBannerColour(std::uint32_t colorref) {
    m_calls.Post([this, colorref] {
        // Colour changes are ignored until ApplyControlColours has styled the banner.
        if (!m_bannerStyled) return;
        QPalette palette = m_banner->palette();
        palette.setColor(QPalette::WindowText, ColourOf(colorref));
        m_banner->setPalette(palette);
    });
}

ControlRect StationWindow::PictureRect() {
    // The rectangle is guarded because MovePicture may run off the GUI thread.
    std::lock_guard lock(m_pictureRectMutex);
    return m_pictureRect;
}

void StationWindow::MovePicture(const ControlRect& rect) {
    {
        std::lock_guard lock(m_pictureRectMutex);
        // Stored at once, so PictureRect returns the new rectangle before the queued geometry
        // change has been applied.
        m_pictureRect = rect;
    }
    m_calls.Post([this, rect] {
        m_picture->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        m_picture->update();
    });
}

void StationWindow::SetSaveFileCheck(int state) {
    // Stored at once, so SaveFileCheck reads the new state back before the widget changes.
    m_saveFileCheck = state;
    m_calls.Post([this, state] {
        auto* check = qobject_cast<QCheckBox*>(Control(IDC_SAVE_FILE));
        if (check == nullptr) return;
        // State 2 makes the box tristate so it can show the partial mark; any other state turns
        // tristate off.
        check->setTristate(state == 2);
        check->setCheckState(CheckStateOf(state));
    });
}

int StationWindow::SaveFileCheck() {
    return m_saveFileCheck;
}

void StationWindow::ShowMessageBox(std::string_view utf8, bool warningIcon) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    auto show = [this, text, warningIcon] {
        QMessageBox box(warningIcon ? QMessageBox::Warning : QMessageBox::NoIcon, m_appName, text,
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.exec();
    };
    if (!m_calls.OnGuiThread()) {
        // A modal box belongs to the GUI thread; from elsewhere it is shown in its turn there.
        m_calls.Post(show);
        return;
    }
    // Pending calls are applied first, so the box opens over a window that already shows
    // everything asked for before it.
    m_calls.Flush();
    show();
}

std::optional<std::filesystem::path> StationWindow::ChooseReportFile() {
    // Off the GUI thread no chooser opens, and the caller sees the same result as a cancel.
    if (!m_calls.OnGuiThread()) return std::nullopt;
    m_calls.Flush();
    return m_chooser(this);
}

void StationWindow::ShowAboutBox() {
    // Off the GUI thread no About box opens.
    if (!m_calls.OnGuiThread()) return;
    m_calls.Flush();
    AboutBox about(this, m_icon, m_dpi);
    about.exec();
}

void StationWindow::DrawIconCentred() {
    m_calls.Post([this] {
        // The icon stays drawn by paintEvent until the next picture clears m_iconOnly.
        m_iconOnly = true;
        update();
    });
}

void StationWindow::PassSysCommandToDefault(std::uint32_t command, std::intptr_t) {
    m_calls.Post([this, command] {
        // The low four bits are masked off before matching; commands other than close, minimize
        // and restore are ignored.
        switch (command & 0xFFF0) {
            case SC_CLOSE:
                // Rejecting emits finished, which main connects to quitting the application.
                reject();
                break;
            case SC_MINIMIZE:
                showMinimized();
                break;
            case SC_RESTORE:
                showNormal();
                break;
            default:
                break;
        }
    });
}

void StationWindow::BringToFront() {
    // A minimized window is restored first, because raising alone would leave it minimized.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    // An open modal box such as the About box, a message box or the chooser is raised above the
    // window so it keeps the input.
    if (QWidget* popup = QApplication::activeModalWidget(); popup != nullptr && popup != this) {
        popup->raise();
        popup->activateWindow();
    }
}

void StationWindow::AskForAbout() {
    if (m_commands != nullptr) m_commands->SysCommand(IDM_ABOUTBOX);
}

void StationWindow::keyPressEvent(QKeyEvent* event) {
    // Both Return and keypad Enter are taken here, so QDialog never treats them as a
    // default-button press.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is the dialog's IDOK, whose handler does nothing.
        event->accept();
        if (m_commands != nullptr) m_commands->ControlClicked(IDOK_);
        return;
    }
    QDialog::keyPressEvent(event);  // Esc rejects: the program ends
}

void StationWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The right-click menu holds a single item, which asks for the About box.
    menu.addAction(QString::fromUtf8(texts::kAboutMenuItem), this, [this] { AskForAbout(); });
    menu.exec(event->globalPos());
}

void StationWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Drags carrying no local file are not accepted, so they cannot be dropped here.
    if (!FirstLocalFile(event->mimeData()).empty()) event->acceptProposedAction();
}

void StationWindow::dropEvent(QDropEvent* event) {
    const std::filesystem::path file = FirstLocalFile(event->mimeData());
    if (file.empty()) return;
    event->acceptProposedAction();
    // The host queues the import, so the drop finishes before any box opens.
    if (m_commands != nullptr) m_commands->FileDropped(file);
}

void StationWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_iconOnly) {
        // 32 pixels at 96 dpi, scaled by dpi: 144 dpi gives 48. The +1 rounds the offset up, so a
        // 301-pixel width with a 32-pixel icon places it at 135.
        const int size = MulDiv(32, m_dpi, 96);
        QPainter painter(this);
        painter.drawPixmap((width() - size + 1) / 2, (height() - size + 1) / 2,
                           m_icon.pixmap(size, size));
    }
    if (!m_painted) {
        m_painted = true;
        Trace("first-paint");
        // The list is emptied before its calls run, so each call runs once; later calls run
        // immediately through AfterFirstPaint.
        for (auto& call : std::exchange(m_afterFirstPaint, {})) call();
    }
}

void StationWindow::AfterFirstPaint(std::function<void()> call) {
    // Once the window has painted, the call runs immediately on the caller's thread.
    if (m_painted) {
        call();
    } else {
        m_afterFirstPaint.push_back(std::move(call));
    }
}

void StationWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog's paint handler learns on every show and every state change whether the window is
    // minimized.
    if (m_commands != nullptr) m_commands->Paint(isMinimized());
}

void StationWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_commands != nullptr) {
        m_commands->Paint(isMinimized());
    }
}
