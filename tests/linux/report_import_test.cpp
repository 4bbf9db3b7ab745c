// Report files through the window: the chooser, each of the four layouts on screen, and the
// refusal box.
#include <gtest/gtest.h>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>
#include <vector>

#include "platform/linux/no_reader_services.h"
#include "station_fixture.h"
#include "ui/control_table.h"
#include "ui/texts.h"

namespace {
// The file length alone selects the layout; width and height are the picture size the import is
// expected to produce.
struct Layout {
    std::size_t length;
    int width;
    int height;
};

// A report file whose frame row y holds the grey level 2y + 10, in the file's own layout: after
// the stretch, row 0 is black and the last row white.
std::vector<char> ReportFile(const Layout& layout) {
    // Bytes that no pixel maps to stay zero.
    std::vector<char> bytes(layout.length, 0);
    auto level = [](int y) { return static_cast<char>(2 * y + 10); };
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            std::size_t offset = 0;
            switch (layout.length) {
                case 13824:
                    // 144 bytes per row; for example x = 13 gives 36 * 1 + 3 * 1 + 3 % 2 = 40, so
                    // its byte is at 144y + 40.
                    offset = 144 * y + 36 * (x % 4) + 3 * (x / 8) + (x / 4) % 2;
                    break;
                case 8024:
                    // 8024 = 68 * 118: even columns fill the first 34 bytes of a row and odd
                    // columns the next 34, so x = 5 sits at 34 + 2 = 36.
                    offset = 68 * y + (x % 2 == 0 ? x / 2 : 34 + x / 2);
                    break;
                case 9856:
                    // Column-major: each of the 88 columns takes 112 bytes, one for each row.
                    offset = 112 * x + y;
                    break;
                default:
                    // Covers 10752: rows of 96 bytes, of which only the first 96 rows are written
                    // and the remaining 16 rows' worth of bytes stay zero.
                    offset = 96 * y + x;
                    break;
            }
            bytes[offset] = level(y);
        }
    }
    return bytes;
}

// Runs the station with no reader services; the chooser hook hands back whatever chosen holds when
// it is called, so a test sets chosen before clicking.
class ReportImport : public testing::TestWithParam<Layout> {
  protected:
    // catalog and biometrics are declared before station, so they exist when Station takes its
    // references to them and outlive it on teardown.
    ReportImport() : station(biometrics, catalog) {
        char pattern[] = "/tmp/veltrin-report-XXXXXX";
        folder = ::mkdtemp(pattern);
        station.window.SetReportChooser([this](QWidget*) { return chosen; });
    }
    ~ReportImport() override { std::filesystem::remove_all(folder); }

    std::filesystem::path Write(const std::string& name, const std::vector<char>& bytes) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
        return path;
    }

    NoReaderCatalog catalog;
    NoBiometricService biometrics;
    Station station;
    std::filesystem::path folder;
    // Left empty, the chooser reports that nothing was picked, as a cancel does.
    std::optional<std::filesystem::path> chosen;
};

TEST_P(ReportImport, ShowsTheFrameWithRowZeroAtTheBottom) {
    const Layout layout = GetParam();
    ASSERT_TRUE(station.Start());
    chosen = Write("report.bin", ReportFile(layout));
    // The picture is read right after the click with no waiting, so the import must have finished
    // by the time Click returns.
    station.Click(IDC_OPEN_DATA);  // hidden, but its handler is wired

    const QImage& picture = station.Picture();
    ASSERT_EQ(picture.size(), QSize(layout.width, layout.height));
    // The bottom-left pixel is black and the top-right white: frame row 0, the darkest, sits at
    // the bottom.
    EXPECT_EQ(picture.pixelColor(0, layout.height - 1), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(layout.width - 1, 0), QColor(255, 255, 255));

    // On screen: the fitted control, black along its bottom edge and white along its top.
    const QRect control = station.window.Picture().geometry();
    // The control keeps the frame's aspect ratio at a height of 241: 68 by 118 gives about 138.9
    // pixels of width, 96 by 96 gives 241.
    EXPECT_NEAR(control.width(), 241.0 * layout.width / layout.height, 1.0);
    // Polls a fresh grab because the window may repaint only once events are processed; pixels one
    // inside the top and bottom edges avoid the border rows.
    ASSERT_TRUE(WaitUntil([&] {
        const QImage shot = station.window.grab().toImage();
        return shot.pixelColor(control.center().x(), control.bottom() - 1) == QColor(0, 0, 0) &&
               shot.pixelColor(control.center().x(), control.top() + 1) == QColor(255, 255, 255);
    }));
}

INSTANTIATE_TEST_SUITE_P(FourLayouts, ReportImport,
                         testing::Values(Layout{13824, 96, 96}, Layout{8024, 68, 118},
                                         Layout{9856, 88, 112}, Layout{10752, 96, 96}),
                         [](const testing::TestParamInfo<Layout>& info) {
                             // Test names carry the length, as in bytes8024.
                             return "bytes" + std::to_string(info.param.length);
                         });

// A plain fixture over the same setup; its tests never call GetParam, so TEST_F works on it.
class ReportRefusal : public ReportImport {};

TEST_F(ReportRefusal, OtherLengthsBringUpTheBoxAndLeaveThePicture) {
    ASSERT_TRUE(station.Start());
    // Waits for the start-up picture so that before is a real image to compare with.
    ASSERT_TRUE(WaitUntil([&] { return !station.Picture().isNull(); }));
    const QImage before = station.Picture();
    const QRect control = station.window.Picture().geometry();
    // One byte over a valid length, then an empty file; both must be refused.
    for (const std::size_t length : {std::size_t{13825}, std::size_t{0}}) {
        chosen = Write("wrong.bin", std::vector<char>(length, 7));
        const bool shown =
            WithModalBox([&] { station.Click(IDC_OPEN_DATA); },
                         [&](QWidget& widget) {
                             auto* box = qobject_cast<QMessageBox*>(&widget);
                             ASSERT_NE(box, nullptr);
                             EXPECT_EQ(box->text(), Qs(texts::kNotReportData));
                             EXPECT_EQ(box->windowTitle(), QStringLiteral("veltrin"));
                             EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
                             EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                         },
                         [](QWidget& widget) {
                             // Pressing Ok ends the box so that Click can return.
                             qobject_cast<QMessageBox*>(&widget)->button(QMessageBox::Ok)->click();
                         });
        EXPECT_TRUE(shown) << length;
        // A refused file leaves both the picture and the control's geometry as they were.
        EXPECT_EQ(station.Picture(), before);
        EXPECT_EQ(station.window.Picture().geometry(), control);
    }
}

TEST_F(ReportRefusal, CancellingTheChooserChangesNothing) {
    ASSERT_TRUE(station.Start());
    ASSERT_TRUE(WaitUntil([&] { return !station.Picture().isNull(); }));
    const QImage before = station.Picture();
    // An empty choice behaves as a cancel: no box comes up and nothing changes.
    chosen.reset();
    const bool shown = WithModalBox([&] { station.Click(IDC_OPEN_DATA); }, [](QWidget&) {},
                                    [](QWidget& widget) { widget.close(); });
    EXPECT_FALSE(shown);
    EXPECT_EQ(station.Picture(), before);
}
}  // namespace
