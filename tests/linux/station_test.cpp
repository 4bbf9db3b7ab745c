// The station as an operator uses it: the Qt window hosting the real dialog, driven through its
// buttons, the simulated module's plugging and report files.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/linux/dialog_units.h"
#include "platform/linux/no_reader_services.h"
#include "station_fixture.h"
#include "tests/core/scratch_dir.h"
#include "ui/control_table.h"
#include "ui/texts.h"

namespace {
bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != QColor(255, 255, 255)) return false;
        }
    }
    return !image.isNull();
}

// What the operator sees while capturing: the banner's glyphs in pure blue, and a picture with
// ridges and valleys in it, not a blank or flat area.
void ExpectLiveScreen(const QImage& shot) {
    const QRect banner = DialogRectToPixels(DialogBaseUnits{6, 13}, 7, 171, 191, 27);
    int blue = 0;
    for (int y = banner.top(); y <= banner.bottom(); ++y) {
        for (int x = banner.left(); x <= banner.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (pixel.blue() > 200 && pixel.red() < 60 && pixel.green() < 60) ++blue;
        }
    }
    EXPECT_GT(blue, 100) << "the banner's glyphs";

    const QRect picture(120, 40, 60, 200);  // inside the picture control for every model
    int dark = 0;
    int light = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y) {
        for (int x = picture.left(); x <= picture.right(); ++x) {
            const int grey = qGray(shot.pixel(x, y));
            dark += grey < 64;
            light += grey > 192;
        }
    }
    EXPECT_GT(dark, picture.width() * picture.height() / 20) << "ridges in the picture";
    EXPECT_GT(light, picture.width() * picture.height() / 20) << "valleys in the picture";
}

class SimulatedStation : public testing::TestWithParam<SimModel> {
  protected:
    SimulatedStation() : module(GetParam()), station(module, module) {
        module.SetCaptureTime(std::chrono::milliseconds(2));
    }

    // Waits until the loop has ended and given its session back.
    bool WaitUntilIdle() {
        return WaitUntil([&] { return module.Stats().openSessions == 0; }) &&
               WaitUntil([&] { return station.Text(IDC_OPEN_CLOSE) == Qs(texts::kOpenDevice); });
    }

    // Distinct pictures shown from now until count of them have come.
    bool WaitForLivePictures(int count) {
        std::set<qint64> seen;
        return WaitUntil([&] {
            seen.insert(station.Picture().cacheKey());
            return static_cast<int>(seen.size()) > count;
        });
    }

    SimSensorModule module;
    Station station;
};

TEST_P(SimulatedStation, StartsClosedEvenWithTheModulePluggedIn) {
    module.Plug();  // before the window listens: no arrival reaches it
    ASSERT_TRUE(station.Start());
    EXPECT_EQ(station.Text(IDC_STATUS), Qs(texts::kInsertDevice));
    EXPECT_EQ(station.Text(IDC_OPEN_CLOSE), Qs(texts::kOpenDevice));
    EXPECT_FALSE(station.Shown(IDC_BANNER));
    for (const ControlSpec& entry : kMainDialog.controls) {
        EXPECT_EQ(station.Shown(entry.id), entry.visibleAtStart) << entry.name;
    }
    ASSERT_TRUE(WaitUntil([&] { return !station.Picture().isNull(); }));
    EXPECT_EQ(station.Picture().size(), QSize(96, 96));
    EXPECT_TRUE(AllWhite(station.Picture())) << "the white frame store before any capture";
    EXPECT_EQ(module.Stats().sessionsOpened, 0u);
}

TEST_P(SimulatedStation, ButtonOpensCapturesLiveAndCloses) {
    module.Plug();
    ASSERT_TRUE(station.Start());
    station.Click(IDC_OPEN_CLOSE);
    EXPECT_TRUE(station.Shown(IDC_BANNER));
    EXPECT_EQ(station.Text(IDC_BANNER), Qs(texts::kBannerOpen));
    EXPECT_EQ(station.window.Control(IDC_BANNER)->palette().color(QPalette::WindowText),
              QColor(0, 0, 255));
    EXPECT_EQ(station.Text(IDC_OPEN_CLOSE), Qs(texts::kCloseDevice));
    EXPECT_EQ(station.Text(IDC_CAPTURE), Qs(texts::kStop));

    ASSERT_TRUE(WaitForLivePictures(3));
    ASSERT_TRUE(
        WaitUntil([&] { return station.Text(IDC_STATUS) == Qs(texts::kCaptureSucceeded); }));
    ExpectLiveScreen(station.window.grab().toImage());
    const SimLayout layout = LayoutOf(GetParam());
    EXPECT_EQ(station.Picture().size(), QSize(layout.width, layout.height));
    // The control keeps its top and height and takes the frame's aspect ratio.
    const QRect picture = station.window.Picture().geometry();
    EXPECT_EQ(picture.top(), 26);
    EXPECT_EQ(picture.height(), 241);
    EXPECT_NEAR(picture.width(), 241.0 * layout.width / layout.height, 1.0);

    station.Click(IDC_OPEN_CLOSE);
    EXPECT_FALSE(station.Shown(IDC_BANNER));
    EXPECT_EQ(station.Text(IDC_BANNER), Qs(texts::kBannerClosed));
    EXPECT_EQ(station.Text(IDC_OPEN_CLOSE), Qs(texts::kOpenDevice));
    ASSERT_TRUE(WaitUntilIdle());
    station.host.Destroy();  // waits for the loop: nothing it says may come after the close
    QApplication::processEvents();
    EXPECT_EQ(station.Text(IDC_STATUS), Qs(texts::kInsertDevice));
    EXPECT_EQ(module.Stats().sessionsOpened, module.Stats().sessionsClosed);
}

TEST_P(SimulatedStation, PluggingOpensAndUnpluggingCloses) {
    ASSERT_TRUE(station.Start());
    SimulatedPlugging plugging(module, station.host, station.window);
    module.Plug();
    ASSERT_TRUE(WaitUntil([&] { return station.Shown(IDC_BANNER); }));
    EXPECT_EQ(station.Text(IDC_OPEN_CLOSE), Qs(texts::kCloseDevice));
    ASSERT_TRUE(WaitForLivePictures(3)) << "frames keep coming while the module is in";

    module.Unplug();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_FALSE(station.Shown(IDC_BANNER));
    const qint64 last = station.Picture().cacheKey();
    QApplication::processEvents();
    EXPECT_EQ(station.Picture().cacheKey(), last) << "no frame after the removal";

    // The next module comes straight away: the ending loop's own close must not land after the
    // new arrival's open and close the new module again.
    module.Plug();
    ASSERT_TRUE(WaitUntil([&] { return station.Shown(IDC_BANNER); })) << "plugged in again";
    ASSERT_TRUE(WaitForLivePictures(2));
}

TEST_P(SimulatedStation, SaveFolderReceivesTheShownFrames) {
    const TestFolder scratch("veltrin-frames-");
    const std::filesystem::path& folder = scratch.path();
    station.host.Dialog().SetSaveFolder(folder);
    station.host.Dialog().m_nSaveFile = 1;
    module.Plug();
    ASSERT_TRUE(station.Start());
    EXPECT_EQ(qobject_cast<QCheckBox*>(station.window.Control(IDC_SAVE_FILE))->checkState(),
              Qt::Checked);
    station.Click(IDC_OPEN_CLOSE);
    ASSERT_TRUE(WaitUntil([&] {
        return std::distance(std::filesystem::directory_iterator(folder),
                             std::filesystem::directory_iterator()) >= 2;
    }));
    station.Click(IDC_OPEN_CLOSE);
    // The close can come while the worker still runs that turn to its display step and saves its
    // frame; the window's destruction waits for the worker, so the folder is final after it.
    station.host.Destroy();
    const SimLayout layout = LayoutOf(GetParam());
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), ".bmp");
        EXPECT_EQ(entry.file_size(), 1078u + 3u * layout.width * layout.height) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, SimulatedStation,
                         testing::Values(SimModel::k6316, SimModel::k6317, SimModel::k6318),
                         [](const testing::TestParamInfo<SimModel>& info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "m%04x",
                                           static_cast<unsigned>(info.param));
                             return std::string(name);
                         });

TEST(StationAbout, F1OpensTheAboutBoxWhichASecondCopyBringsToTheFront) {
    NoReaderCatalog catalog;
    NoBiometricService biometrics;
    Station station(biometrics, catalog);
    ASSERT_TRUE(station.Start());
    QWidget elsewhere;  // another window that has the focus when the second copy asks
    const bool shown = WithModalBox(
        [&] { QTest::keyClick(&station.window, Qt::Key_F1); },
        [&](QWidget& box) {
            EXPECT_EQ(box.objectName(), QStringLiteral("IDD_ABOUTBOX"));
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &elsewhere; }));
            station.window.BringToFront();
            EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &box; }));
        },
        [](QWidget& box) { qobject_cast<QDialog*>(&box)->accept(); });
    EXPECT_TRUE(shown);
}

TEST(StationWithoutReader, OpeningFailsAndNothingChanges) {
    NoReaderCatalog catalog;
    NoBiometricService biometrics;
    Station station(biometrics, catalog);
    ASSERT_TRUE(station.Start());
    station.Click(IDC_OPEN_CLOSE);
    EXPECT_EQ(station.Text(IDC_STATUS), Qs(texts::kOpenFailed));
    EXPECT_EQ(station.Text(IDC_OPEN_CLOSE), Qs(texts::kOpenDevice));
    EXPECT_FALSE(station.Shown(IDC_BANNER));
}
}  // namespace
