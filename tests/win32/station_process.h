#pragma once

// Veltrin.exe started by a test as the operator would start it, with its standard output in a
// file, and the ways a test looks at it from outside.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/win32/win32_instance_marker.h"
#include "tests/win32/program_paths.h"

namespace station_process {

using namespace std::chrono_literals;

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A running Veltrin.exe with its standard output going to a file.
class Station {
  public:
    explicit Station(const std::wstring& arguments) {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        m_output = std::wstring(folder) + L"veltrin-harness-" +
                   std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(s_count++) +
                   L".txt";
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE out =
            CreateFileW(m_output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = out;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        std::wstring commandLine = L"\"" + ProgramBesideTests(L"Veltrin.exe") + L"\" " + arguments;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &process)) {
            CloseHandle(process.hThread);
            m_process = process.hProcess;
            m_processId = process.dwProcessId;
        }
        CloseHandle(out);
    }
    ~Station() {
        if (m_process != nullptr) {
            if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) TerminateProcess(m_process, 99);
            CloseHandle(m_process);
        }
        DeleteFileW(m_output.c_str());
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    bool Started() const { return m_process != nullptr; }
    DWORD ProcessId() const { return m_processId; }
    // The exit code, or none while it still runs after the wait.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const {
        if (WaitForSingleObject(m_process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        return code;
    }
    std::string Output() const {
        std::ifstream file(std::filesystem::path(m_output), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

  private:
    static inline int s_count = 0;
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
    std::wstring m_output;
};

inline std::wstring TextOf(HWND window) {
    wchar_t text[4096] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &length);
    return text;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The main dialog of this station once it is up (it carries the marker), or null.
inline HWND WaitForStationWindow(const Station& station, std::chrono::milliseconds timeout) {
    HWND dialog = nullptr;
    WaitFor(
        [&] {
            dialog = FindMarkedWindow(L"Veltrin");
            DWORD owner = 0;
            if (dialog != nullptr) GetWindowThreadProcessId(dialog, &owner);
            return dialog != nullptr && owner == station.ProcessId();
        },
        timeout);
    DWORD owner = 0;
    if (dialog != nullptr) GetWindowThreadProcessId(dialog, &owner);
    return owner == station.ProcessId() ? dialog : nullptr;
}

}  // namespace station_process
