#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A real veltrin process on Qt's offscreen platform, with its trace switched on, its own runtime
// directory, and its standard output and error read back.
class StationProcess {
  public:
    StationProcess(const std::filesystem::path& executable, const std::vector<std::string>& args,
                   const std::filesystem::path& runtimeDir);
    ~StationProcess();  // kills the process if it still runs
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    // Monotonic milliseconds (the trace's clock) when the process was started.
    double StartedAt() const { return m_startedAt; }

    // Reads until the trace reports the event; its time, or nothing when the time runs out or the
    // process ends first. Each call goes on from the line after the last one it matched.
    std::optional<double> WaitForTrace(std::string_view event, std::chrono::milliseconds timeout);

    // The process's exit code once it has ended (a signal death counts as 128 + signal).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    void Signal(int signal) const;

    const std::string& Output() const { return m_stdout; }
    const std::string& Errors() const { return m_stderr; }
    // Peak resident memory in kilobytes, known once the process has ended.
    long PeakResidentKb() const { return m_peakKb; }

  private:
    bool Pump(std::chrono::milliseconds timeout);  // false when nothing more can come
    void Reap(bool wait);

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    double m_startedAt = 0;
    std::string m_stdout;
    std::string m_stderr;
    std::size_t m_traceScan = 0;
    std::optional<int> m_exit;
    long m_peakKb = 0;
};

double MonotonicMs();
