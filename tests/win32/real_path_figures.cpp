// veltrin_real_path_figures: measures the station over its real services under Wine, with the
// stand-in framework and a module plugged by the reader bus.
//
//   veltrin_real_path_figures [capture ms] [seconds] [removals]
//
// Prints the live frame rate against the ceiling 1 / (0.3 s + capture time) that the loop's
// pause sets, and the times from a removal during a blocked capture to the closed state.
// Leaves nothing behind: the stand-in, the module and the scratch folder are removed.
#include "ui/control_table.h"
#include "ui/texts.h"

#include <windows.h>

#include <dbt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/text_convert.h"
#include "tests/win32/program_paths.h"
#include "tests/win32/reader_bus.h"
#include "tests/win32/screen_reading.h"
#include "tests/win32/station_process.h"
#include "tests/win32/winbio_standin_control.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A folder per process under the temp directory, so concurrent runs do not share control or log
// files. installed keeps the system-folder path of the copied DLL so it can be deleted at the end.
struct Scratch {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("veltrin-figures-" + std::to_string(GetCurrentProcessId()));
    std::wstring installed;

    // Overwrites the whole control file with the formatted settings on every call.
    void Control(const StandInControl& control) const {
        std::ofstream(folder / kStandInControlFile, std::ios::binary) << FormatControl(control);
    }
    // Counts the log lines that begin with head; rfind(head, 0) == 0 is a prefix test. The file is
    // reopened on each call, so polling loops see newly appended lines.
    int Count(const std::string& head) const {
        std::ifstream file(folder / kStandInCallLog, std::ios::binary);
        int count = 0;
        for (std::string line; std::getline(file, line);) count += line.rfind(head, 0) == 0;
        return count;
    }
};

// The dialog counts as closed only when all three hold at once: banner hidden, status asking for a
// device, and the button offering to open.
bool IsClosed(HWND dialog) {
    return !IsWindowVisible(GetDlgItem(dialog, IDC_BANNER)) &&
           TextOf(GetDlgItem(dialog, IDC_STATUS)) == Utf8ToWide(texts::kInsertDevice) &&
           TextOf(GetDlgItem(dialog, IDC_OPEN_CLOSE)) == Utf8ToWide(texts::kOpenDevice);
}

int Measure(Scratch& scratch, int captureMs, int seconds, int removals) {
    StandInControl control;
    control.captureMs = captureMs;
    scratch.Control(control);
    Station station(L"");
    HWND dialog = station.WaitForDialog(20s);
    if (dialog == nullptr) {
        std::fputs("the station did not start\n", stderr);
        return 1;
    }
    const PluggedReader reader{0x6316, "F001"};
    std::string error;
    if (!PlugReader(reader, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int result = 0;
    NotifyReader(dialog, DBT_DEVICEARRIVAL, reader);
    // Waiting for two captures shows the loop is running before the rate window begins.
    if (!WaitFor([&] { return scratch.Count("capture ") >= 2; }, 20s)) {
        std::fputs("no frames came\n", stderr);
        result = 1;
    } else {
        const int before = scratch.Count("capture ");
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        // The rate is the number of capture calls over the measured sleep. With the default 30 ms,
        // the ceiling is 1 / (0.3 + 0.030) ≈ 3.03 frames/s.
        const int frames = scratch.Count("capture ") - before;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf(
            "capture time %d ms: %.2f frames/s over %.1f s (%d frames); ceiling "
            "1/(0.3 s + %d ms) = %.2f frames/s\n",
            captureMs, frames / elapsed, elapsed, frames, captureMs,
            1.0 / (0.3 + captureMs / 1000.0));
    }

    // Removal while a capture blocks: each round reopens by an arrival first.
    std::vector<double> closes;
    control.captureMs = -1;
    scratch.Control(control);
    for (int i = 0; i < removals && result == 0; ++i) {
        // The baseline is taken before any arrival, so only a new wait line counts as the blocked
        // capture of this round.
        const int waits = scratch.Count("wait ");
        // Round 0 uses the module still plugged from the rate measurement; later rounds re-plug
        // it, because the previous round unplugged it.
        if (i > 0) {
            PlugReader(reader, error);
            NotifyReader(dialog, DBT_DEVICEARRIVAL, reader);
        }
        if (!WaitFor([&] { return scratch.Count("wait ") > waits; }, 20s)) {
            std::fputs("no blocked capture\n", stderr);
            result = 1;
            break;
        }
        UnplugReader(reader, error);
        const auto removed = Clock::now();
        NotifyReader(dialog, DBT_DEVICEREMOVECOMPLETE, reader);
        // Polls every millisecond for at most 10 s; a round that never closes is still recorded,
        // at about 10000 ms.
        while (!IsClosed(dialog) && Clock::now() - removed < 10s) {
            std::this_thread::sleep_for(1ms);
        }
        closes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - removed).count());
    }
    if (!closes.empty()) {
        // Sorting lets front, middle and back give the min, median and max. With an even count the
        // upper middle is used, for example index 5 of 10.
        std::sort(closes.begin(), closes.end());
        std::printf(
            "removal with a blocked capture to closed state, %zu times: min %.0f ms, "
            "median %.0f ms, max %.0f ms\n",
            closes.size(), closes.front(), closes[closes.size() / 2], closes.back());
    }
    std::printf("sessions opened %d, closed %d\n", scratch.Count("open "), scratch.Count("close "));

    // Unplugs if any reader interface is still registered, for example when a round failed before
    // reaching its unplug.
    if (!RegisteredReaderInterfaces().empty()) UnplugReader(reader, error);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    station.WaitForExit(10s);
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // _wtoi returns 0 for text that is not a number, and that value is used as given.
    const int captureMs = argc > 1 ? _wtoi(argv[1]) : 30;
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 10;
    const int removals = argc > 3 ? _wtoi(argv[3]) : 10;
    Scratch scratch;
    std::filesystem::create_directories(scratch.folder);
    // Set before Measure starts the station, so that folder is the one the run's control and log
    // files use.
    SetEnvironmentVariableW(kStandInFolderVariable, scratch.folder.wstring().c_str());
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    scratch.installed = std::wstring(system) + L"\\winbio.dll";
    // FALSE lets the copy overwrite any winbio.dll already in the system folder; the file is
    // deleted again after Measure.
    if (!CopyFileW(ProgramBesideTests(L"winbio.dll").c_str(), scratch.installed.c_str(), FALSE)) {
        std::fputs("cannot install the stand-in framework\n", stderr);
        return 1;
    }
    const int result = Measure(scratch, captureMs, seconds, removals);
    // Cleanup runs whatever Measure returned; the error_code overload keeps a failed folder
    // removal from throwing.
    DeleteFileW(scratch.installed.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(scratch.folder, ignored);
    return result;
}
