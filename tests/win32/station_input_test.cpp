// Report data and saving reached without changing the window, driven from outside as the
// operator and the shell would: a file named on the command line, handed to a running copy,
// chosen after Ctrl+O, dropped on the window; Ctrl+S into the /save-dir folder; /? and a
// save folder that cannot be made. Each case starts its own Veltrin.exe (without /simulate, so
// no live frame replaces an imported one) and works in its own folder.
#include "ui/control_table.h"
#include "ui/texts.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/win32/text_convert.h"
#include "tests/win32/screen_reading.h"
#include "tests/win32/station_process.h"

namespace {
using namespace std::chrono_literals;

// A fresh folder of its own for each case, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        m_path = std::filesystem::path(base) /
                 (L"veltrin-input-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(s_count++));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // A file of this many bytes (a sensor dump, when the length is one of the four).
    std::filesystem::path File(const wchar_t* name, std::size_t length) const {
        const std::filesystem::path file = m_path / name;
        std::ofstream out(file, std::ios::binary);
        std::vector<char> bytes(length);
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7);
        out.write(bytes.data(), static_cast<std::streamsize>(length));
        return file;
    }

  private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

std::wstring Quoted(const std::filesystem::path& path) {
    return L"\"" + path.wstring() + L"\"";
}

// The picture control has taken a frame's proportions (the display step fits it to them).
bool PictureHasProportions(HWND dialog, int width, int height) {
    const RECT rect = ScreenRectOf(GetDlgItem(dialog, IDC_PICTURE));
    const double got = static_cast<double>(rect.right - rect.left) / (rect.bottom - rect.top);
    return std::abs(got - static_cast<double>(width) / height) < 0.02;
}

// A dialog-class window of the station's process other than its main dialog: the chooser, a
// message box or the About box.
HWND FindPopupOf(const Station& station, HWND mainDialog) {
    struct Search {
        DWORD process;
        HWND mainDialog;
        HWND found;
    } search{station.ProcessId(), mainDialog, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->process && window != s->mainDialog && IsWindowVisible(window) &&
                ClassOf(window) == L"#32770") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForPopup(const Station& station, HWND mainDialog) {
    HWND popup = nullptr;
    WaitFor([&] { return (popup = FindPopupOf(station, mainDialog)) != nullptr; }, 10s);
    return popup;
}

// The text of a message box (its static text control).
std::wstring MessageTextOf(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == L"Static" && !TextOf(child).empty()) return TextOf(child);
    }
    return {};
}

void PressOk(HWND box) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

// Ctrl and a letter, as the keyboard gives them to the window in front.
void PressCtrlAnd(HWND dialog, WORD letter) {
    SetForegroundWindow(dialog);
    WaitFor([&] { return GetForegroundWindow() == dialog; }, 5s);
    INPUT keys[4] = {};
    const WORD sequence[4] = {VK_CONTROL, letter, letter, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = sequence[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(4, keys, sizeof(INPUT));
}

// Drops a file on the window the way the shell does: a DROPFILES record in the window's own
// process (the shell copies it there), posted as WM_DROPFILES.
bool DropFileOn(HWND window, const std::filesystem::path& file) {
    const std::wstring name = file.wstring();
    std::vector<std::uint8_t> record(sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t), 0);
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(record.data(), &header, sizeof(header));
    std::memcpy(record.data() + sizeof(DROPFILES), name.data(), name.size() * sizeof(wchar_t));
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) return false;
    void* remote =
        VirtualAllocEx(process, nullptr, record.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const bool written = remote != nullptr &&
                         WriteProcessMemory(process, remote, record.data(), record.size(), nullptr);
    CloseHandle(process);
    return written && PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

// A station started by the case, closed with the case.
class InputTest : public ::testing::Test {
  protected:
    void StartStation(const std::wstring& arguments) {
        m_station = std::make_unique<Station>(arguments);
        ASSERT_TRUE(m_station->Started());
        m_dialog = m_station->WaitForDialog(20s);
        ASSERT_NE(m_dialog, nullptr) << "no station window; output: " << m_station->Output();
    }
    void TearDown() override {
        if (m_dialog != nullptr && IsWindow(m_dialog)) PostMessageW(m_dialog, WM_CLOSE, 0, 0);
        if (m_station) {
            EXPECT_EQ(m_station->WaitForExit(10s), std::optional<DWORD>(0));
            m_station.reset();
        }
    }

    TempFolder m_folder;
    std::unique_ptr<Station> m_station;
    HWND m_dialog = nullptr;
};

// How a report file reaches the station.
enum class Way { Argument, SecondCopy, CtrlO, Drop };

struct ImportCase {
    const char* name;
    Way way;
    std::size_t length;
    int width, height;  // the frame's proportions, or 0 when the file is refused
};

class ImportTest : public InputTest, public ::testing::WithParamInterface<ImportCase> {
  protected:
    void Bring(const std::filesystem::path& file) {
        switch (GetParam().way) {
            case Way::Argument:
                StartStation(Quoted(file));
                return;
            case Way::SecondCopy: {
                StartStation(L"");
                Station second(Quoted(file));
                ASSERT_TRUE(second.Started());
                EXPECT_EQ(second.WaitForExit(15s), std::optional<DWORD>(0));
                EXPECT_EQ(second.Output(), "");
                return;
            }
            case Way::CtrlO: {
                StartStation(L"");
                PressCtrlAnd(m_dialog, 'O');
                HWND chooser = WaitForPopup(*m_station, m_dialog);
                ASSERT_NE(chooser, nullptr) << "Ctrl+O opened no chooser";
                EXPECT_EQ(GetWindow(chooser, GW_OWNER), m_dialog);
                HWND name = GetDlgItem(chooser, 0x480);                  // edt1, the file name
                if (name == nullptr) name = GetDlgItem(chooser, 0x47C);  // cmb13
                ASSERT_NE(name, nullptr);
                const std::wstring path = file.wstring();
                DWORD_PTR ignored = 0;
                SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                                    SMTO_ABORTIFHUNG, 5000, &ignored);
                PressOk(chooser);
                ASSERT_TRUE(WaitFor([&] { return !IsWindow(chooser); }, 10s));
                return;
            }
            case Way::Drop:
                StartStation(L"");
                ASSERT_TRUE(DropFileOn(m_dialog, file));
                return;
        }
    }
};

TEST_P(ImportTest, FileIsImportedOrRefusedWithTheBox) {
    const ImportCase& c = GetParam();
    const std::filesystem::path file = m_folder.File(L"报告 frame.bin", c.length);
    Bring(file);
    if (HasFatalFailure()) return;
    if (c.width != 0) {
        EXPECT_TRUE(
            WaitFor([&] { return PictureHasProportions(m_dialog, c.width, c.height); }, 10s));
        EXPECT_EQ(FindPopupOf(*m_station, m_dialog), nullptr);
    } else {
        HWND box = WaitForPopup(*m_station, m_dialog);
        ASSERT_NE(box, nullptr) << "no refusal box";
        EXPECT_EQ(MessageTextOf(box), Utf8ToWide(texts::kNotReportData));
        EXPECT_EQ(GetWindow(box, GW_OWNER), m_dialog);
        PressOk(box);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 5s));
        // Still the template's picture, fitted to no frame.
        EXPECT_FALSE(PictureHasProportions(m_dialog, 1, 1));
        EXPECT_FALSE(PictureHasProportions(m_dialog, 88, 112));
        EXPECT_FALSE(PictureHasProportions(m_dialog, 68, 118));
    }
    // The window keeps its controls: the hidden buttons stay hidden.
    for (int id : {IDC_OPEN_DATA, IDC_SAVE_IMAGE, IDC_SAVE_FILE, IDC_CAPTURE, IDC_OPEN}) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dialog, id))) << id;
    }
    if (c.way == Way::SecondCopy) {
        EXPECT_TRUE(WaitFor(
            [&] {
                HWND front = GetForegroundWindow();
                return front == m_dialog || GetWindow(front, GW_OWNER) == m_dialog;
            },
            5s));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ImportTest,
    ::testing::Values(ImportCase{"Argument", Way::Argument, 9856, 88, 112},
                      ImportCase{"ArgumentRefused", Way::Argument, 100, 0, 0},
                      ImportCase{"SecondCopy", Way::SecondCopy, 8024, 68, 118},
                      ImportCase{"SecondCopyRefused", Way::SecondCopy, 13825, 0, 0},
                      ImportCase{"CtrlO", Way::CtrlO, 9856, 88, 112},
                      ImportCase{"CtrlORefused", Way::CtrlO, 0, 0, 0},
                      ImportCase{"Drop", Way::Drop, 8024, 68, 118},
                      ImportCase{"DropRefused", Way::Drop, 9857, 0, 0}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, CtrlSSavesAnImageIntoTheSaveFolder) {
    const std::filesystem::path frames = m_folder.Path() / L"帧 frames";
    StartStation(L"\"/save-dir:" + frames.wstring() + L"\"");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(std::filesystem::is_directory(frames));
    PressCtrlAnd(m_dialog, 'S');
    std::vector<std::filesystem::path> saved;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The station may be writing the file while it is looked at.
            std::error_code error;
            saved.clear();
            for (const auto& entry : std::filesystem::directory_iterator(frames, error)) {
                saved.push_back(entry.path());
            }
            return saved.size() == 1 && std::filesystem::file_size(saved[0], error) == 28726 &&
                   !error;
        },
        10s));
    EXPECT_EQ(saved[0].extension(), L".bmp");
    EXPECT_TRUE(WaitFor(
        [&] {
            return m_station->Output() == "saved image to " + WideToUtf8(saved[0].wstring()) + "\n";
        },
        5s))
        << m_station->Output();
}

TEST_F(InputTest, SaveFolderThatCannotBeMadeIsRefusedAtStart) {
    const std::filesystem::path blocker = m_folder.File(L"not-a-folder", 1);
    Station station(L"\"/save-dir:" + (blocker / L"frames").wstring() + L"\"");
    ASSERT_TRUE(station.Started());
    HWND box = WaitForPopup(station, nullptr);
    ASSERT_NE(box, nullptr);
    const std::string message = "cannot save frames in " +
                                WideToUtf8((blocker / L"frames").wstring()) +
                                ": not a folder that can be made";
    EXPECT_EQ(WideToUtf8(MessageTextOf(box)), message);
    PressOk(box);
    EXPECT_EQ(station.WaitForExit(10s), std::optional<DWORD>(2));
    EXPECT_EQ(station.Output(), message + "\n");
}

TEST_F(InputTest, QuestionMarkShowsTheOptionsAndStartsNothing) {
    Station station(L"/?");
    ASSERT_TRUE(station.Started());
    HWND box = WaitForPopup(station, nullptr);
    ASSERT_NE(box, nullptr);
    const std::wstring text = MessageTextOf(box);
    for (const wchar_t* option : {L"/simulate", L"/save-dir:DIR", L"FILE", L"Ctrl+O", L"Ctrl+S"}) {
        EXPECT_NE(text.find(option), std::wstring::npos) << WideToUtf8(option);
    }
    EXPECT_EQ(FindMarkedWindow(L"Veltrin"), nullptr);
    PressOk(box);
    EXPECT_EQ(station.WaitForExit(10s), std::optional<DWORD>(0));
}

}  // namespace
