// The hidden import and save buttons reached without showing them: Ctrl+O and a file dropped on
// the window import a report file, Ctrl+S saves an image.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <fstream>
#include <vector>

#include "platform/linux/no_reader_services.h"
#include "station_fixture.h"
#include "ui/control_table.h"
#include "ui/texts.h"

namespace {
// Same station as the import tests, started and focused in SetUp, with a count of chooser runs
// that tells the key path from the drop path.
class StationKeysTest : public testing::Test {
  protected:
    StationKeysTest() : station(biometrics, catalog) {
        char pattern[] = "/tmp/veltrin-keys-XXXXXX";
        folder = ::mkdtemp(pattern);
        // Counts every run and returns whatever chosen holds at that moment.
        station.window.SetReportChooser([this](QWidget*) {
            ++chooserRuns;
            return chosen;
        });
    }
    ~StationKeysTest() override { std::filesystem::remove_all(folder); }

    void SetUp() override {
        // Starts the window, makes it active so key clicks reach it, and waits for the first
        // picture so that before comparisons have a real image.
        ASSERT_TRUE(station.Start());
        station.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&station.window));
        ASSERT_TRUE(WaitUntil([&] { return !station.Picture().isNull(); }));
    }

    std::filesystem::path Write(const std::string& name, std::size_t length) {
        const std::filesystem::path path = folder / name;
        // Every byte is 9; only the length decides acceptance, 8024 accepted and 13825 refused.
        std::ofstream(path, std::ios::binary).write(std::vector<char>(length, 9).data(), length);
        return path;
    }

    // Whether the window takes a drag that enters it.
    bool Enter(const QMimeData& data) {
        // sendEvent delivers synchronously, so isAccepted reports what the window's handler
        // decided.
        QDragEnterEvent enter(Centre(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&station.window, &enter);
        return enter.isAccepted();
    }

    // Whether the window takes the drop that ends such a drag.
    bool Drop(const QMimeData& data) {
        QDropEvent drop(Centre(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&station.window, &drop);
        return drop.isAccepted();
    }

    // The centre in the window's own coordinates, the point both events carry.
    QPoint Centre() const { return station.window.rect().center(); }

    NoReaderCatalog catalog;
    NoBiometricService biometrics;
    Station station;
    std::filesystem::path folder;
    std::optional<std::filesystem::path> chosen;
    int chooserRuns = 0;
};

// The two ways to the import: the key runs the chooser, the drop names the file itself.
enum class Way { CtrlO, Drop };

// Lets GoogleTest print the parameter by name in failure messages.
void PrintTo(Way way, std::ostream* out) {
    *out << (way == Way::CtrlO ? "Ctrl+O" : "drop");
}

class ImportByKeyOrDrop : public StationKeysTest, public testing::WithParamInterface<Way> {
  protected:
    // Imports the file the chosen way and processes events until the import has run.
    void Import(const std::filesystem::path& file, const std::function<bool()>& done) {
        if (GetParam() == Way::CtrlO) {
            // Set before the key press, since the chooser reads chosen when Ctrl+O runs it.
            chosen = file;
            QTest::keyClick(&station.window, Qt::Key_O, Qt::ControlModifier);
        } else {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
            // The enter must be accepted first, as in a real drag, before the drop is sent.
            ASSERT_TRUE(Enter(data));
            ASSERT_TRUE(Drop(data));
        }
        // done is polled because the import can run after the event that started it.
        EXPECT_TRUE(WaitUntil(done));
        // The key must run the chooser exactly once; a drop names the file and must not run it.
        EXPECT_EQ(chooserRuns, GetParam() == Way::CtrlO ? 1 : 0);
    }
};

TEST_P(ImportByKeyOrDrop, AReportFileIsShownAndTheButtonsStayHidden) {
    // An 8024-byte file is the 68 by 118 layout, so that size shows the import ran.
    Import(Write("frame.bin", 8024), [&] { return station.Picture().size() == QSize(68, 118); });
    // Both import and save stay hidden even after an import through them.
    EXPECT_FALSE(station.Shown(IDC_OPEN_DATA));
    EXPECT_FALSE(station.Shown(IDC_SAVE_IMAGE));
}

TEST_P(ImportByKeyOrDrop, AnotherLengthIsRefusedWithTheBox) {
    const QImage before = station.Picture();
    bool refused = false;
    // The import runs inside the box watcher; refused turns true only when the box carrying the
    // refusal text is seen, and that is what Import's wait looks for.
    const bool shown =
        WithModalBox([&] { Import(Write("wrong.bin", 13825), [&] { return refused; }); },
                     [&](QWidget& widget) {
                         auto* box = qobject_cast<QMessageBox*>(&widget);
                         ASSERT_NE(box, nullptr);
                         // An ASSERT failure here returns only from this lambda, leaving refused
                         // false and the expectations below to fail.
                         refused = box->text() == Qs(texts::kNotReportData);
                     },
                     [](QWidget& widget) {
                         qobject_cast<QMessageBox*>(&widget)->button(QMessageBox::Ok)->click();
                     });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(refused);
    EXPECT_EQ(station.Picture(), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, ImportByKeyOrDrop, testing::Values(Way::CtrlO, Way::Drop),
                         [](const testing::TestParamInfo<Way>& info) {
                             // Names the instances CtrlO and Drop.
                             return info.param == Way::CtrlO ? "CtrlO" : "Drop";
                         });

TEST_F(StationKeysTest, CtrlOCancelledChangesNothing) {
    const QImage before = station.Picture();
    // chosen is still empty, so the chooser runs once and picks nothing.
    QTest::keyClick(&station.window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(station.Picture(), before);
}

TEST_F(StationKeysTest, DragsWithoutALocalFileAreNotTaken) {
    QMimeData text;
    // A drag holding only the file's path as text, and one holding a non-local URL.
    text.setText(QString::fromStdString(Write("frame.bin", 8024).string()));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/frame.bin"))});
    const QImage before = station.Picture();
    for (const QMimeData* data : {&text, &web}) {
        // Neither is taken at the enter or at the drop.
        EXPECT_FALSE(Enter(*data));
        EXPECT_FALSE(Drop(*data));
    }
    // Lets any queued work run before the picture is compared.
    QApplication::processEvents();
    EXPECT_EQ(station.Picture(), before);
}

TEST_F(StationKeysTest, CtrlSSavesAnImageIntoTheSaveFolder) {
    // The folder does not exist beforehand; directory_iterator below throws unless the save
    // created it.
    const std::filesystem::path frames = folder / "frames";
    station.host.Dialog().SetSaveFolder(frames);
    QTest::keyClick(&station.window, Qt::Key_S, Qt::ControlModifier);
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(frames)) {
        saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().extension(), ".bmp");
    // 1078 + 96 * 96 * 3 = 28726 bytes for a 96 by 96 image.
    EXPECT_EQ(std::filesystem::file_size(saved.front()), 1078u + 96u * 96u * 3u);
    EXPECT_FALSE(station.Shown(IDC_SAVE_IMAGE));
}
}  // namespace
