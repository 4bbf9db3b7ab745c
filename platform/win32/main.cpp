// Veltrin.exe: the station's Windows program. Start-up, the single-instance rule and the modal
// run of the main dialog over the real services, or over the simulated module with /simulate;
// a report file named on the command line is imported, by this copy or by the running one.
#include "app/veltrin_app.h"
#include "ui/save_folder_check.h"
#include "ui/veltrin_dlg.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim_sensor_module.h"
#include "platform/win32/command_line.h"
#include "platform/win32/dialog_host.h"
#include "platform/win32/report_file_hand_over.h"
#include "platform/win32/setupapi_catalog.h"
#include "platform/win32/simulated_plug_in.h"
#include "platform/win32/stdout_utf8.h"
#include "platform/win32/text_convert.h"
#include "platform/win32/win32_instance_marker.h"
#include "platform/win32/winbio_service.h"

namespace {

std::vector<std::wstring> ArgumentsAfterProgram() {
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; list != nullptr && i < count; ++i) arguments.emplace_back(list[i]);
    if (list != nullptr) LocalFree(list);
    return arguments;
}

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return WideToUtf8(path);
        }
        path.resize(path.size() * 2);
    }
}

// The platform may restart the station after an update or a failure, with the same arguments.
void RegisterForRestart() {
    std::wstring arguments;
    for (const std::wstring& argument : ArgumentsAfterProgram()) {
        if (!arguments.empty()) arguments += L' ';
        arguments += argument;
    }
    RegisterApplicationRestart(arguments.c_str(), 0);
}

// A GUI program has no console: what the operator must see goes into a message box too.
void ShowBox(const std::string& text, const std::string& caption, UINT icon) {
    MessageBoxW(nullptr, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), MB_OK | icon);
}

void RunStation(HINSTANCE instance, const StationOptions& options, Win32InstanceMarker& marker,
                const std::string& markerName) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    RegisterForRestart();

    WinBioService winBio;
    SetupApiCatalog setupApi;
    std::unique_ptr<SimSensorModule> simulated;
    if (options.simulate) simulated = std::make_unique<SimSensorModule>(options.model);
    IBiometricService& biometrics =
        simulated ? static_cast<IBiometricService&>(*simulated) : winBio;
    IDeviceCatalog& catalog = simulated ? static_cast<IDeviceCatalog&>(*simulated) : setupApi;

    SystemClock clock;
    Win32DialogHost host(instance, marker, markerName);
    CVeltrinDlg dialog(DialogServices{host, biometrics, catalog, marker, clock, markerName, {}});
    if (options.saveDir) {
        dialog.SetSaveFolder(*options.saveDir);
        dialog.m_nSaveFile = 1;  // the hidden check box starts set
    }
    if (options.reportFile) host.ImportWhenUp(*options.reportFile);
    std::unique_ptr<SimulatedPlugIn> plugIn;
    if (simulated) {
        plugIn = std::make_unique<SimulatedPlugIn>(*simulated, host, std::chrono::seconds(1));
    }
    host.RunModal(dialog);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    PrepareUtf8Stdout();
    const StationOptions options = ParseStationOptions(ArgumentsAfterProgram());
    for (const std::string& line : options.diagnostics) std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    const std::string markerName = MarkerNameFromPath(ExecutablePath());
    if (options.showHelp) {
        ShowBox(UsageText(), markerName, MB_ICONINFORMATION);
        return 0;
    }
    if (options.saveDir) {
        if (const std::string refusal = PrepareSaveFolder(*options.saveDir); !refusal.empty()) {
            const std::string message =
                "cannot save frames in " + WideToUtf8(options.saveDir->wstring()) + ": " + refusal;
            std::fputs((message + "\n").c_str(), stdout);
            std::fflush(stdout);
            ShowBox(message, markerName, MB_ICONEXCLAMATION);
            return 2;
        }
    }
    Win32InstanceMarker marker;
    bool ranHere = false;
    CVeltrinApp app(marker, markerName, [&] {
        ranHere = true;
        RunStation(instance, options, marker, markerName);
    });
    app.InitInstance();
    // A second copy has brought the running one to the front; that copy imports the file.
    if (!ranHere && options.reportFile) {
        SendReportFileToRunningCopy(Utf8ToWide(markerName), *options.reportFile);
    }
    return 0;
}
