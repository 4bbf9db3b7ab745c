// The Qt window as built from the control table, with a recording stand-in for the dialog.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <thread>
#include <vector>

#include "platform/linux/about_box.h"
#include "platform/linux/dialog_units.h"
#include "platform/linux/picture_widget.h"
#include "platform/linux/report_chooser.h"
#include "platform/linux/station_fonts.h"
#include "platform/linux/station_window.h"
#include "qt_test_support.h"
#include "ui/control_table.h"
#include "ui/texts.h"

namespace {
// Stands in for the dialog, storing every callback in arrival order so tests can compare the whole
// sequence at once.
class RecordingCommands final : public IDialogCommands {
  public:
    void ControlClicked(int id) override { clicks.push_back(id); }
    void SysCommand(std::uint32_t command) override { sysCommands.push_back(command); }
    void Paint(bool iconic) override { paints.push_back(iconic); }
    // Claims the colour only for the banner's static control, handing it the closed colour. Every
    // other control is left to the window's default look.
    CtlColorAnswer CtlColor(int id, CtlColorKind kind) override {
        return {id == IDC_BANNER && kind == CtlColorKind::Static, kBannerClosedColour};
    }
    void FileDropped(const std::filesystem::path& file) override { drops.push_back(file); }
    std::vector<int> clicks;
    std::vector<std::filesystem::path> drops;
    std::vector<std::uint32_t> sysCommands;
    std::vector<bool> paints;
};

class StationWindowTest : public testing::Test {
  protected:
    StationWindowTest() { window.SetCommands(&commands); }
    // The window is declared after the recorder and so is destroyed before it. Detaching here
    // means nothing the window does during teardown reaches the recorder.
    ~StationWindowTest() override { window.SetCommands(nullptr); }

    // Only labels and buttons carry text here; any other control, such as the picture, yields an
    // empty string.
    QString TextOf(int id) const {
        QWidget* control = window.Control(id);
        if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
        return {};
    }

    RecordingCommands commands;
    // 96 dpi is the resolution at which the expected pixel sizes below hold: 8 points gives 11
    // pixels.
    StationWindow window{QStringLiteral("veltrin"), QIcon(), 96};
};

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int value, numerator, denominator, expected;
    };
    for (const Case& c : {Case{205, 6, 4, 308}, Case{228, 13, 8, 371}, Case{7, 6, 4, 11},
                          Case{5, 1, 2, 3}, Case{-5, 1, 2, -3}, Case{3, 1, 0, -1}}) {
        EXPECT_EQ(MulDiv(c.value, c.numerator, c.denominator), c.expected)
            << c.value << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(StationFonts, ResolveToTheInstalledFontsWithWindowsBaseUnits) {
    const QFont dialogFont = DialogFont(8, 96);
    EXPECT_EQ(QFontInfo(dialogFont).family(), QString::fromUtf8(kDialogFontFamily));
    // 8 points at 96 dpi is 8 * 96 / 72 = 10.67 pixels, rounded to 11. The banner's 27 follows in
    // the same way from 20 points, which gives 26.67.
    EXPECT_EQ(dialogFont.pixelSize(), 11);
    const DialogBaseUnits units = BaseUnitsOf(dialogFont);
    EXPECT_EQ(units.x, 6);
    EXPECT_EQ(units.y, 13);
    const QFont banner = BannerFont(kBannerFontPoints, 96);
    EXPECT_EQ(QFontInfo(banner).family(), QString::fromUtf8(kArialTwinFamily));
    EXPECT_EQ(banner.pixelSize(), 27);
    // Every Chinese text has glyphs in the dialog font: no empty boxes.
    const QFontMetrics metrics(dialogFont);
    for (const char* text : {texts::kInsertDevice, texts::kBannerOpen, texts::kOpenDevice,
                             texts::kNotReportData, texts::kMainCaption}) {
        for (const QChar ch : QString::fromUtf8(text)) {
            // inFont is checked per character, so a single missing glyph names the text it belongs
            // to.
            EXPECT_TRUE(metrics.inFont(ch)) << text;
        }
    }
}

TEST_F(StationWindowTest, ControlsMatchTheTemplate) {
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8(texts::kMainCaption));
    EXPECT_EQ(window.size(),
              DialogSizeToPixels(window.BaseUnits(), kMainDialog.cx, kMainDialog.cy));
    // Equal minimum and maximum sizes keep the window at exactly the template's size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    for (const ControlSpec& entry : kMainDialog.controls) {
        SCOPED_TRACE(entry.name);
        QWidget* control = window.Control(entry.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->objectName(), QString::fromUtf8(entry.name));
        EXPECT_EQ(control->geometry(),
                  DialogRectToPixels(window.BaseUnits(), entry.x, entry.y, entry.cx, entry.cy));
        // isVisibleTo answers from each control's own visibility before the window is shown, so it
        // can be checked against the template's WS_VISIBLE bit.
        EXPECT_EQ(control->isVisibleTo(&window), (entry.style & style::WS_VISIBLE) != 0);
        if (entry.text != nullptr) {
            EXPECT_EQ(TextOf(entry.id), QString::fromUtf8(entry.text));
        }
        // Only controls with WS_TABSTOP may accept focus; every other control must report NoFocus.
        EXPECT_EQ(control->focusPolicy() != Qt::NoFocus, (entry.style & style::WS_TABSTOP) != 0);
    }
    EXPECT_NE(qobject_cast<QCheckBox*>(window.Control(IDC_SAVE_FILE)), nullptr);
    // 8-point dialog font at 96 dpi: base units 6 x 13, the window 308 x 371 pixels.
    EXPECT_EQ(window.size(), QSize(308, 371));
    EXPECT_EQ(window.Control(IDC_PICTURE)->geometry(), QRect(11, 26, 287, 241));
}

TEST_F(StationWindowTest, FixedAlwaysOnTopWindowWithCloseBoxOnly) {
    const Qt::WindowFlags flags = window.windowFlags();
    // Masking out the hints leaves the window type, which must be a plain top-level window rather
    // than a dialog or tool window.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);  // a normal window: its own taskbar entry
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(StationWindowTest, BannerIsBlueTwentyPointArialOverTheDialogBackground) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* banner = qobject_cast<QLabel*>(window.Control(IDC_BANNER));
    window.SetControlText(IDC_BANNER, texts::kBannerOpen);
    window.SetBannerColour(kBannerOpenColour);
    window.ShowControl(IDC_BANNER, true);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), QString::fromUtf8(texts::kBannerOpen));
    EXPECT_EQ(banner->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(banner->font().pixelSize(), 27);
    // Without auto-fill, the label paints no background of its own, so the dialog's colour shows
    // between the glyphs.
    EXPECT_FALSE(banner->autoFillBackground());
    EXPECT_EQ(banner->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    const QImage shot = window.grab().toImage();
    const QRect area = banner->geometry();
    const QColor background = window.palette().color(QPalette::Window);
    // Glyph pixels are pure blue, or blue blended into the grey background at their edges.
    int pureBlue = 0;
    int notBlue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // Pixels that exactly match the background are skipped; only the drawn glyphs are
            // judged.
            if (pixel == background) continue;
            if (pixel.blue() > 200 && pixel.red() < 60 && pixel.green() < 60) ++pureBlue;
            // Blending pure blue into grey keeps red and green nearly equal and blue at least as
            // high as red. Anything else means another colour was painted.
            if (std::abs(pixel.red() - pixel.green()) > 8 || pixel.blue() < pixel.red()) ++notBlue;
        }
    }
    EXPECT_GT(pureBlue, 100);
    EXPECT_EQ(notBlue, 0) << "only the blue glyphs are drawn over the dialog's background";
}

TEST_F(StationWindowTest, OtherStaticControlsKeepTheDefaultLook) {
    auto* status = qobject_cast<QLabel*>(window.Control(IDC_STATUS));
    EXPECT_EQ(status->font(), window.font());
    EXPECT_EQ(status->palette().color(QPalette::WindowText),
              window.palette().color(QPalette::WindowText));
}

TEST_F(StationWindowTest, ButtonClicksReachTheDialogAndEnterIsTheDialogsIdok) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* openClose = qobject_cast<QPushButton*>(window.Control(IDC_OPEN_CLOSE));
    QTest::mouseClick(openClose, Qt::LeftButton);
    openClose->setFocus();
    QTest::keyClick(openClose, Qt::Key_Return);
    QTest::keyClick(openClose, Qt::Key_Enter);
    // The mouse click reports the button's own id, but both Return and Enter report IDOK_ even
    // though the button has focus.
    EXPECT_EQ(commands.clicks, (std::vector<int>{IDC_OPEN_CLOSE, IDOK_, IDOK_}));
    EXPECT_TRUE(window.isVisible()) << "Enter does not end the dialog";
}

TEST_F(StationWindowTest, EscapeAndTheCloseBoxEndTheDialog) {
    // The same window is shown again for the second pass, so closing must leave it reusable, with
    // finished emitted once and carrying Rejected.
    for (const bool byEscape : {true, false}) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QSignalSpy finished(&window, &QDialog::finished);
        if (byEscape) {
            QTest::keyClick(&window, Qt::Key_Escape);
        } else {
            window.close();
        }
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.front().front().toInt(), QDialog::Rejected);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(StationWindowTest, AboutComesFromF1AndTheContextMenu) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(commands.sysCommands, std::vector<std::uint32_t>{IDM_ABOUTBOX});

    // The menu is modal while it is up: choose its one item as soon as it shows.
    QTimer::singleShot(0, [] {
        WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), QString::fromUtf8(texts::kAboutMenuItem));
        menu->actions().front()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            window.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&window, &event);
    // The menu item must send the same system command as F1, so two identical entries are
    // expected.
    EXPECT_EQ(commands.sysCommands, (std::vector<std::uint32_t>{IDM_ABOUTBOX, IDM_ABOUTBOX}));
}

TEST_F(StationWindowTest, AboutBoxFollowsItsTemplate) {
    window.show();
    const bool shown = WithModalBox(
        [&] { window.ShowAboutBox(); },
        [&](QWidget& box) {
            EXPECT_EQ(box.objectName(), QStringLiteral("IDD_ABOUTBOX"));
            EXPECT_EQ(box.windowTitle(), QString::fromUtf8(texts::kAboutCaption));
            // With the window as parent, the box is kept above the always-on-top window rather
            // than hidden behind it.
            EXPECT_EQ(box.parentWidget(), &window) << "stays above the always-on-top window";
            const DialogBaseUnits units = BaseUnitsOf(box.font());
            EXPECT_EQ(box.size(), DialogSizeToPixels(units, kAboutDialog.cx, kAboutDialog.cy));
            auto* version = box.findChild<QLabel*>(QStringLiteral("IDC_VERSION"));
            ASSERT_NE(version, nullptr);
            EXPECT_EQ(version->text(), QStringLiteral("Version 1.0.1.3"));
            EXPECT_EQ(version->geometry(), DialogRectToPixels(units, 42, 14, 114, 8));
            auto* notice = box.findChild<QLabel*>(QStringLiteral("IDC_NOTICE"));
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->text(), QString::fromUtf8(texts::kAboutNotice));
            auto* ok = box.findChild<QPushButton*>(QStringLiteral("IDOK"));
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->text(), QStringLiteral("OK"));
            EXPECT_TRUE(ok->isDefault());
            auto* icon = box.findChild<QLabel*>(QStringLiteral("IDR_MAINFRAME"));
            ASSERT_NE(icon, nullptr);
            // The icon's position is checked, not its size, as the top-left of the dialog-unit
            // rectangle at 14, 14.
            EXPECT_EQ(icon->pos(), DialogRectToPixels(units, 14, 14, 20, 20).topLeft());
        },
        [](QWidget& box) {
            QTest::keyClick(&box, Qt::Key_Return);  // the default button: OK
        });
    EXPECT_TRUE(shown);
    // Return must have closed the box completely, leaving no modal widget behind.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(StationWindowTest, MessageBoxHasTheApplicationNameAndOkOnly) {
    for (const bool warning : {false, true}) {
        const bool shown = WithModalBox(
            [&] { window.ShowMessageBox(texts::kNotReportData, warning); },
            [&](QWidget& widget) {
                auto* box = qobject_cast<QMessageBox*>(&widget);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->windowTitle(), QStringLiteral("veltrin"));
                EXPECT_EQ(box->text(), QString::fromUtf8(texts::kNotReportData));
                EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                // The warning flag only switches the icon. Title, text, the single OK button and
                // parent stay the same.
                EXPECT_EQ(box->icon(), warning ? QMessageBox::Warning : QMessageBox::NoIcon);
                EXPECT_EQ(box->parentWidget(), &window);
            },
            [](QWidget& widget) {
                qobject_cast<QMessageBox*>(&widget)->button(QMessageBox::Ok)->click();
            });
        EXPECT_TRUE(shown);
    }
}

TEST_F(StationWindowTest, ChooserOffersBinFilesFirstAndCancelChoosesNothing) {
    window.show();
    // Starting from a non-empty value shows that cancelling actually resets the result to nothing,
    // not merely leaves it untouched.
    std::optional<std::filesystem::path> chosen = std::filesystem::path("unchanged");
    const bool shown =
        WithModalBox([&] { chosen = window.ChooseReportFile(); },
                     [&](QWidget& widget) {
                         auto* dialog = qobject_cast<QFileDialog*>(&widget);
                         ASSERT_NE(dialog, nullptr);
                         EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
                         EXPECT_EQ(dialog->nameFilters(), ReportNameFilters());
                         // What the operator reads: the names alone, ".bin" first.
                         EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("BIN File (.bin)"));
                         EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
                         EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("bin"));
                     },
                     [](QWidget& widget) { qobject_cast<QDialog*>(&widget)->reject(); });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(chosen.has_value());

    // An injected chooser replaces the file dialog, so ChooseReportFile returns its path without
    // any window opening.
    window.SetReportChooser([](QWidget*) { return std::filesystem::path("/data/report.bin"); });
    EXPECT_EQ(window.ChooseReportFile(), std::filesystem::path("/data/report.bin"));
}

TEST_F(StationWindowTest, PictureRectAnswersAtOnceFromAnyThread) {
    const ControlRect moved{40, 26, 200, 267};
    // PictureRect must return the new rectangle as soon as MovePicture returns on the worker
    // thread. The widget itself moves later, on the GUI thread, hence the wait.
    std::thread([&] { window.MovePicture(moved); }).join();
    EXPECT_EQ(window.PictureRect(), moved) << "a second fit must start from the first";
    // The rectangle is stored as left, top, right, bottom: 200 - 40 = 160 wide and 267 - 26 = 241
    // high.
    ASSERT_TRUE(WaitUntil([&] { return window.Picture().geometry() == QRect(40, 26, 160, 241); }));
}

TEST_F(StationWindowTest, SaveFileCheckFollowsTheDialogAndTheOperator) {
    window.SetSaveFileCheck(1);
    EXPECT_EQ(window.SaveFileCheck(), 1);
    auto* check = qobject_cast<QCheckBox*>(window.Control(IDC_SAVE_FILE));
    EXPECT_EQ(check->checkState(), Qt::Checked);
    // The check's three states map to 0 for unchecked, 1 for checked and 2 for partially checked;
    // a click from 0 moves to 1.
    window.SetSaveFileCheck(2);
    EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
    window.SetSaveFileCheck(0);
    check->click();
    EXPECT_EQ(window.SaveFileCheck(), 1);
}

TEST_F(StationWindowTest, WorkerTextsArriveInOrderAndGuiCallsDoNotOvertakeThem) {
    // The worker's texts are queued; a text set on the GUI thread afterwards must land last.
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            window.SetControlText(IDC_STATUS, std::to_string(i));
        }
    });
    worker.join();
    // The GUI-thread text must show at once. The processEvents below must not let any of the 200
    // queued worker texts overwrite it afterwards.
    window.SetControlText(IDC_STATUS, texts::kInsertDevice);
    EXPECT_EQ(TextOf(IDC_STATUS), QString::fromUtf8(texts::kInsertDevice));
    QApplication::processEvents();
    EXPECT_EQ(TextOf(IDC_STATUS), QString::fromUtf8(texts::kInsertDevice));
}

TEST_F(StationWindowTest, ShowingTheWindowAsksTheDialogToPaint) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // One paint call is expected after showing, with iconic false because the window is not
    // minimized.
    EXPECT_EQ(commands.paints, std::vector<bool>{false});
}

TEST(OrderedCallsTest, CallsPendingAtTheContextsDestructionAreDropped) {
    int applied = 0;
    {
        QObject context;
        OrderedCalls calls(context);
        // The call is posted from another thread, but the context dies before any events run.
        // Processing events afterwards must not apply it.
        std::thread([&] { calls.Post([&] { ++applied; }); }).join();
    }
    QApplication::processEvents();
    EXPECT_EQ(applied, 0);
}

TEST(OrderedCallsTest, EveryCallIsAppliedOnceInPostingOrder) {
    QObject context;
    OrderedCalls calls(context);
    std::vector<int> applied;
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i) {
            calls.Post([&applied, i] { applied.push_back(i); });
        }
    });
    // Drain while the worker is still posting, so the queue empties and refills.
    while (applied.size() < 500) QApplication::processEvents();
    worker.join();
    QApplication::processEvents();
    ASSERT_EQ(applied.size(), 500u);
    // Exactly 500 entries in order 0 to 499 prove that no call was lost, repeated or reordered.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(applied[i], i);
}
}  // namespace
