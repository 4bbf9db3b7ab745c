#pragma once

// A running Veltrin.exe, started from a test as an operator would start it, with its standard
// output going to a file the test reads; and waiting for what it shows.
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

// Polls until the condition holds; false when the time runs out first.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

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
            if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_process, 99);
                // Until it has gone it holds its output file, which could not be removed.
                WaitForSingleObject(m_process, 10000);
            }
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
    // This copy's main dialog, found by its marker property once it is there; null when it
    // does not come within the time.
    HWND WaitForDialog(std::chrono::milliseconds timeout) const {
        HWND dialog = nullptr;
        WaitFor(
            [&] {
                dialog = FindMarkedWindow(L"Veltrin");
                DWORD owner = 0;
                if (dialog != nullptr) GetWindowThreadProcessId(dialog, &owner);
                return dialog != nullptr && owner == m_processId;
            },
            timeout);
        DWORD owner = 0;
        if (dialog != nullptr) GetWindowThreadProcessId(dialog, &owner);
        return owner == m_processId ? dialog : nullptr;
    }

  private:
    static inline int s_count = 0;
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
    std::wstring m_output;
};
