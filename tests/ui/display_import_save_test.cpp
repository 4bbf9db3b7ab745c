// The display step, the paint handler, report import and frame saving, through the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "frame/frame_store.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/frame_file_names.h"
#include "ui/texts.h"

namespace {
using Kind = WindowEvent::Kind;

// Fills the shared frame under its mutex with base + i % 200; with base 40 the bytes run 40..239,
// short of both 0 and 255.
void PutFrame(std::int32_t width, std::int32_t height, std::uint8_t base = 0) {
    std::lock_guard lock(g_frameMutex);
    g_nFrameWidth = width;
    g_nFrameHeight = height;
    for (std::int32_t i = 0; i < width * height; ++i) {
        g_pFrame[i] = static_cast<std::uint8_t>(base + i % 200);
    }
}

// Copies exactly width * height bytes under the lock, so comparisons ignore the rest of the
// buffer.
std::vector<std::uint8_t> FrameBytes() {
    std::lock_guard lock(g_frameMutex);
    return {g_pFrame, g_pFrame + g_nFrameWidth * g_nFrameHeight};
}

// Keeps only Move rectangles, in the order they were recorded.
std::vector<ControlRect> Moves(const std::vector<WindowEvent>& events) {
    std::vector<ControlRect> moves;
    for (const auto& e : events) {
        if (e.kind == Kind::Move) moves.push_back(e.rect);
    }
    return moves;
}

// Sorted so results are stable; a folder that does not exist yields no files instead of throwing.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry);
    std::sort(files.begin(), files.end());
    return files;
}

std::filesystem::path WriteFile(const std::filesystem::path& folder, const char* name,
                                const std::vector<std::uint8_t>& bytes) {
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Each fit centres the frame in the 287 x 240 box at full height: 68 x 118 gives width 240 * 68 /
// 118 = 138 and left 10 + (287 - 138) / 2 = 84, so {84, 20, 222, 260}; the third result still uses
// the original box, so earlier moves do not compound.
TEST(DisplayStep, FitsThePictureFromItsOwnLastRectangle) {
    DialogHarness h;  // picture control at left 10, top 20, 287 x 240
    const std::size_t mark = h.window.Mark();
    for (auto [w, ht] : {std::pair{68, 118}, std::pair{96, 96}, std::pair{88, 112}}) {
        PutFrame(w, ht);
        h.Dialog().ShowFrame();
    }
    EXPECT_EQ(
        Moves(h.window.EventsSince(mark)),
        (std::vector<ControlRect>{{84, 20, 222, 260}, {33, 20, 273, 260}, {59, 20, 247, 260}}));
}

// Zero height gives no fit to compute, so no Move is recorded.
TEST(DisplayStep, AFrameWithNoRowsLeavesTheControlAlone) {
    DialogHarness h;
    const std::size_t mark = h.window.Mark();
    PutFrame(0, 0);
    h.Dialog().ShowFrame();
    EXPECT_TRUE(Moves(h.window.EventsSince(mark)).empty());
}

// Bytes from 40 to 239 must be stretched to span 0..255 in the store itself; a later paint must
// neither stretch again nor draw different bits.
TEST(DisplayStep, StretchesInPlaceAndPaintRedrawsWithoutStretchingAgain) {
    DialogHarness h;
    PutFrame(96, 96, 40);
    h.Dialog().ShowFrame();
    const auto stretched = FrameBytes();
    EXPECT_EQ(*std::min_element(stretched.begin(), stretched.end()), 0);
    EXPECT_EQ(*std::max_element(stretched.begin(), stretched.end()), 255);
    const auto drawn = h.window.LastPaintBits();

    h.Dialog().OnPaint(false);
    EXPECT_EQ(FrameBytes(), stretched);
    EXPECT_EQ(h.window.LastPaintBits(), drawn);
    EXPECT_EQ(drawn[0], stretched[0]);
}

// Saving starts off, so the first frame writes nothing; each file is 1078 bytes before the pixels
// plus 96 * 96 * 3.
TEST(FrameSaving, EachShownFrameGetsANewFileWhileSavingIsOn) {
    DialogHarness h;
    PutFrame(96, 96);
    h.Dialog().ShowFrame();
    EXPECT_TRUE(FilesIn(h.saveFolder).empty());

    h.Dialog().m_nSaveFile = 1;
    h.Dialog().ShowFrame();
    h.Dialog().ShowFrame();
    const auto files = FilesIn(h.saveFolder);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        EXPECT_EQ(std::filesystem::file_size(file), 28726u);
        EXPECT_EQ(file.extension(), ".bmp");
    }
}

// A plain file stands where a parent folder must be, so the folder cannot be created; the frame
// must be painted anyway.
TEST(FrameSaving, AFolderThatCannotBeMadeStillShowsTheFrame) {
    DialogHarness h;
    const auto blocker = WriteFile(h.saveFolder, "not-a-folder", {1});
    h.Dialog().SetSaveFolder(blocker / "frames");
    h.Dialog().m_nSaveFile = 1;
    const std::size_t paints = h.window.PaintCount();
    PutFrame(96, 96);
    h.Dialog().ShowFrame();
    EXPECT_EQ(h.window.PaintCount(), paints + 1);
}

// Saving that stops working is said once on standard error, with the reason, and once more when
// it works again; the picture goes on either way.
TEST(FrameSaving, FailuresAndRecoveryAreReportedOnceEach) {
    // Seven frames over three phases: three blocked give one failure line, two good give one
    // recovery line and two files, two blocked again give one more failure line.
    DialogHarness h;
    const auto blocked = WriteFile(h.saveFolder, "not-a-folder", {1}) / "frames";
    const auto good = h.saveFolder / "frames";
    h.Dialog().m_nSaveFile = 1;
    PutFrame(96, 96);
    const auto showFrames = [&](int count) {
        for (int i = 0; i < count; ++i) h.Dialog().ShowFrame();
    };
    const std::size_t paints = h.window.PaintCount();

    ::testing::internal::CaptureStderr();
    h.Dialog().SetSaveFolder(blocked);
    showFrames(3);
    h.Dialog().SetSaveFolder(good);
    showFrames(2);
    h.Dialog().SetSaveFolder(blocked);
    showFrames(2);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    // Builds the expected text from the path's UTF-8 bytes, as the messages carry them.
    const auto utf8 = [](const std::filesystem::path& p) {
        const std::u8string text = p.u8string();
        return std::string(text.begin(), text.end());
    };
    const std::string failed = "Veltrin: cannot save frames in " + utf8(blocked) +
                               ": the folder cannot be made; the picture goes on\n";
    EXPECT_EQ(errors, failed + "Veltrin: saving frames in " + utf8(good) + " again\n" + failed);
    EXPECT_EQ(h.window.PaintCount(), paints + 7);
    EXPECT_EQ(FilesIn(good).size(), 2u);
}

// A folder that exists and takes no file: the reason is the system's.
TEST(FrameSaving, AWriteThatFailsSaysWhy) {
#ifdef _WIN32
    // On Windows this case is skipped.
    GTEST_SKIP() << "needs a folder that exists and refuses new files";
#else
    DialogHarness h;
    h.Dialog().SetSaveFolder("/sys");  // refuses new files to every user, root too
    h.Dialog().m_nSaveFile = 1;
    PutFrame(96, 96);
    ::testing::internal::CaptureStderr();
    h.Dialog().ShowFrame();
    h.Dialog().ShowFrame();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errors.starts_with("Veltrin: cannot save frames in /sys: ")) << errors;
    // Two failed frames must give one line, carrying the write's own reason.
    EXPECT_EQ(errors.find("No such file"), std::string::npos)
        << "the clean-up's error, not the cause";
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
#endif
}

// A fresh namer at the same instant begins its sequence again, so it must step past a file an
// earlier namer left.
TEST(FrameSaving, NamesNeverMeetAnExistingFile) {
    const TestFolder scratch("veltrin-names-");
    const auto& folder = scratch.path();
    // A fixed instant, the epoch plus 20000 days, keeps both namers on the same name.
    const auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 20000);
    FrameFileNamer probe;
    const auto first = probe.Next(folder, now);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filename().string().rfind("frame-", 0), 0u);
    // Puts the first name on disk so the second namer must avoid it.
    WriteFile(folder, first->filename().string().c_str(), {1});

    FrameFileNamer namer;  // a later run starting its sequence afresh at the same instant
    const auto second = namer.Next(folder, now);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_FALSE(std::filesystem::exists(*second));
}

// Save image writes what the window shows, brought to its 96 x 96 grid: a 68 x 118 import
// whose pixels tell their own row and column.
TEST(FrameSaving, SaveImageWritesTheShownFrameAndSaysWhere) {
    DialogHarness h;
    {
        std::lock_guard lock(g_frameMutex);
        g_nFrameWidth = 68;
        g_nFrameHeight = 118;
        for (std::int32_t y = 0; y < 118; ++y) {
            for (std::int32_t x = 0; x < 68; ++x) {
                g_pFrame[static_cast<std::size_t>(y * 68 + x)] =
                    static_cast<std::uint8_t>((y * 2 + x) & 0xFF);
            }
        }
    }
    ::testing::internal::CaptureStdout();
    h.Dialog().OnSaveImage();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const auto files = FilesIn(h.saveFolder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(out, "saved image to " + files[0].string() + "\n");
    std::ifstream in(files[0], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 28726u);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{95, 0}, std::pair{0, 95},
                               std::pair{95, 95}, std::pair{40, 57}}) {
        // Samples by truncation: for (40, 57), row 57 * 118 / 96 = 70 and column 40 * 68 / 96 =
        // 28, giving 168.
        const int expected = ((y * 118 / 96) * 2 + x * 68 / 96) & 0xFF;
        // Pixels start 1078 bytes in, three bytes each, row y at y * 96; the first and third bytes
        // of each pixel must both carry the grey value.
        const std::size_t at = 1078 + 3 * static_cast<std::size_t>(y * 96 + x);
        EXPECT_EQ(bytes[at], expected) << x << "," << y;
        EXPECT_EQ(bytes[at + 2], expected) << x << "," << y;
    }
}

// 8024 bytes is 68 * 118, the size the import decodes to; iota wraps every 256 bytes.
TEST(ReportImport, AcceptedFileIsDecodedFittedAndShown) {
    DialogHarness h;
    std::vector<std::uint8_t> dump(8024);
    std::iota(dump.begin(), dump.end(), std::uint8_t{0});
    h.window.SetChooserAnswer(WriteFile(h.saveFolder, "dump.bin", dump));
    const std::size_t mark = h.window.Mark();
    h.Dialog().OnOpenData();
    {
        std::lock_guard lock(g_frameMutex);
        EXPECT_EQ(g_nFrameWidth, 68);
        EXPECT_EQ(g_nFrameHeight, 118);
    }
    const auto events = h.window.EventsSince(mark);
    // An accepted import records exactly one fit and one paint, in that order.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Move);
    EXPECT_EQ(events[1].kind, Kind::Paint);
}

// A cancelled chooser and a missing file fail silently; a wrong length or an empty file brings the
// refusal box; none may alter the frame.
TEST(ReportImport, RefusedOrAbandonedImportsChangeNothing) {
    DialogHarness h;
    PutFrame(96, 96, 7);
    const auto before = FrameBytes();
    const auto wrongLength = WriteFile(h.saveFolder, "short.bin", std::vector<std::uint8_t>(13825));
    const auto empty = WriteFile(h.saveFolder, "empty.bin", {});
    const struct {
        std::optional<std::filesystem::path> choice;
        bool refused;
    } cases[] = {
        {std::nullopt, false},
        {h.saveFolder / "missing.bin", false},
        {wrongLength, true},
        {empty, true},
    };
    for (const auto& c : cases) {
        h.window.SetChooserAnswer(c.choice);
        const std::size_t mark = h.window.Mark();
        h.Dialog().OnOpenData();
        const auto events = h.window.EventsSince(mark);
        if (c.refused) {
            EXPECT_EQ(events,
                      (std::vector<WindowEvent>{MessageBoxEvent(texts::kNotReportData, false)}));
        } else {
            EXPECT_TRUE(events.empty());
        }
        EXPECT_EQ(FrameBytes(), before);
    }
}

// Names read frame-date-time-milliseconds-sequence.bmp, the sequence counting from 000001 per
// namer.
TEST(FrameSaving, NamesCarryTheUtcDateAndTimeInOrder) {
    const TestFolder scratch("veltrin-names-");
    using namespace std::chrono;
    // 7 March 2024, 14:05:09.042 UTC: day and month cannot stand in for each other.
    const auto now =
        sys_days{year{2024} / March / 7} + hours{14} + minutes{5} + seconds{9} + milliseconds{42};
    FrameFileNamer namer;
    const auto first = namer.Next(scratch.path(), now);
    const auto second = namer.Next(scratch.path(), now);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->filename().string(), "frame-20240307-140509-042-000001.bmp");
    EXPECT_EQ(second->filename().string(), "frame-20240307-140509-042-000002.bmp");
    EXPECT_EQ(first->parent_path(), scratch.path());
}

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
  public:
    // Remembers a value already set so the destructor can restore it; an unset one is restored by
    // removal.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        Set(value);
    }
    ~ScopedEnv() { Set(m_old ? m_old->c_str() : nullptr); }
    // Not copyable, so exactly one object restores each variable.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Set(const char* value) {
#ifdef _WIN32
        // Windows takes no null here, so an empty value is passed for a variable to be removed.
        _putenv_s(m_name.c_str(), value != nullptr ? value : "");
#else
        if (value != nullptr) {
            ::setenv(m_name.c_str(), value, 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
#endif
    }
    std::string m_name;
    // Empty when the variable was unset at construction.
    std::optional<std::string> m_old;
};

// A null field leaves that variable unset for the case.
struct DefaultFolderCase {
    const char* name;
    const char* framesDir;
    const char* home;
    const char* userProfile;
    std::filesystem::path expected;
};

// Makes test output show the case's name instead of its raw bytes.
void PrintTo(const DefaultFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class DefaultSaveFolderChoice : public testing::TestWithParam<DefaultFolderCase> {};

// All three variables are set or cleared per case, so the result cannot depend on the machine's
// environment.
TEST_P(DefaultSaveFolderChoice, FollowsTheEnvironment) {
    const DefaultFolderCase& c = GetParam();
    const ScopedEnv frames("VELTRIN_FRAMES_DIR", c.framesDir);
    const ScopedEnv home("HOME", c.home);
    const ScopedEnv profile("USERPROFILE", c.userProfile);
    EXPECT_EQ(DefaultSaveFolder(), c.expected);
}

// The order is VELTRIN_FRAMES_DIR as given, then HOME and USERPROFILE with veltrin-frames
// appended, else the current folder; an empty VELTRIN_FRAMES_DIR falls through to HOME.
INSTANTIATE_TEST_SUITE_P(
    Environment, DefaultSaveFolderChoice,
    testing::Values(DefaultFolderCase{"FramesDirFirst", "/srv/frames", "/home/op", "C:/Users/op",
                                      "/srv/frames"},
                    DefaultFolderCase{"ThenHome", nullptr, "/home/op", "C:/Users/op",
                                      std::filesystem::path("/home/op") / "veltrin-frames"},
                    DefaultFolderCase{"EmptyCountsAsUnset", "", "/home/op", nullptr,
                                      std::filesystem::path("/home/op") / "veltrin-frames"},
                    DefaultFolderCase{"ThenTheUserProfile", nullptr, nullptr, "C:/Users/op",
                                      std::filesystem::path("C:/Users/op") / "veltrin-frames"},
                    DefaultFolderCase{"ElseTheCurrentFolder", nullptr, nullptr, nullptr,
                                      std::filesystem::path(".") / "veltrin-frames"}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
