/*
 * Runs the station executable as a child process with Qt's offscreen platform, a given runtime
 * directory and tracing switched on, with its standard output and error captured through two
 * pipes. Pump moves whatever the pipes hold into in-memory buffers, closing each pipe end once it
 * reaches end of file. WaitForTrace scans the captured error text for trace lines of the form
 * "veltrin-trace <time> <event>", pumping until one matches or time runs out. WaitForExit reaps
 * the child, recording its exit code and peak memory, then drains both pipes. The destructor kills
 * and reaps a child that has not yet been reaped.
 */
#include "station_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>

extern char** environ;

// Milliseconds from the steady clock, so deadlines are unaffected by changes to the wall clock.
double MonotonicMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

StationProcess::StationProcess(const std::filesystem::path& executable,
                               const std::vector<std::string>& args,
                               const std::filesystem::path& runtimeDir) {
    // Copies the environment without the three variables set below, so each appears once with the
    // value the tests need.
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (!variable.starts_with("QT_QPA_PLATFORM=") &&
            !variable.starts_with("XDG_RUNTIME_DIR=") && !variable.starts_with("VELTRIN_TRACE=")) {
            env.emplace_back(variable);
        }
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.string());
    env.push_back("VELTRIN_TRACE=1");
    std::vector<char*> envp;
    // envp and argv point into the strings of env and argvStrings, which stay alive until
    // posix_spawn has run.
    for (std::string& variable : env) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<std::string> argvStrings{executable.string()};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    // On failure the constructor returns before spawning and the members keep their initial
    // values. O_CLOEXEC closes the child's copies of the original pipe ends at exec, leaving only
    // the duplicates on descriptors 1 and 2.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Taken just before the spawn, as the base for start-up timings.
    m_startedAt = MonotonicMs();
    // posix_spawn takes argv[0] as a path and does no PATH search.
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed just above, so a read returns end of file once the child
    // closes its ends.
    m_out = out[0];
    m_err = err[0];
}

StationProcess::~StationProcess() {
    // Kills only a child that has not been reaped, then waits for it so no zombie is left.
    if (m_pid > 0 && !m_exit) {
        ::kill(m_pid, SIGKILL);
        Reap(true);
    }
    if (m_out >= 0) ::close(m_out);
    if (m_err >= 0) ::close(m_err);
}

void StationProcess::Signal(int signal) const {
    // No signal is sent once the child has been reaped, since its pid may then belong to another
    // process.
    if (m_pid > 0 && !m_exit) ::kill(m_pid, signal);
}

// Returns false only when both pipes are closed; a timeout or a poll error still returns true so
// callers keep waiting on their own deadline.
bool StationProcess::Pump(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
    if (m_out < 0 && m_err < 0) return false;
    // poll skips entries with negative descriptors, so an already closed pipe is simply not
    // watched.
    if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return true;
    int* ends[2] = {&m_out, &m_err};
    std::string* sinks[2] = {&m_stdout, &m_stderr};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].revents == 0) continue;
        char buffer[4096];
        // A hang-up also sets revents; the read then returns 0 and the end is closed. An
        // interrupted read keeps the end open for the next pump.
        const ssize_t n = ::read(*ends[i], buffer, sizeof buffer);
        if (n > 0) {
            sinks[i]->append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            ::close(*ends[i]);
            *ends[i] = -1;
        }
    }
    return true;
}

// m_traceScan persists between calls, so every line is examined once: repeated waits for picture
// return successive events, and lines skipped while looking for one event are not seen again.
std::optional<double> StationProcess::WaitForTrace(std::string_view event,
                                                   std::chrono::milliseconds timeout) {
    const double deadline = MonotonicMs() + static_cast<double>(timeout.count());
    const std::string prefix = "veltrin-trace ";
    for (;;) {
        std::size_t end;
        while ((end = m_stderr.find('\n', m_traceScan)) != std::string::npos) {
            const std::string_view line(m_stderr.data() + m_traceScan, end - m_traceScan);
            m_traceScan = end + 1;
            if (!line.starts_with(prefix)) continue;
            // In "veltrin-trace 1234.5 first-paint" the space after the time splits the line,
            // giving 1234.5 for first-paint.
            const std::size_t space = line.find(' ', prefix.size());
            if (space == std::string_view::npos || line.substr(space + 1) != event) continue;
            // strtod reads the time and stops at the space before the event name.
            return std::strtod(std::string(line.substr(prefix.size(), space)).c_str(), nullptr);
        }
        const double left = deadline - MonotonicMs();
        // The extra millisecond keeps a remaining fraction from rounding to a zero-length poll;
        // closed pipes end the wait with no result.
        if (left <= 0 || !Pump(std::chrono::milliseconds(static_cast<long>(left) + 1))) {
            return std::nullopt;
        }
    }
}

void StationProcess::Reap(bool wait) {
    int status = 0;
    rusage usage{};
    // With WNOHANG a child still running makes wait4 return 0, and nothing is recorded.
    if (::wait4(m_pid, &status, wait ? 0 : WNOHANG, &usage) != m_pid) return;
    // A normal exit keeps its status; a death by signal gives 128 plus the signal, so SIGTERM
    // gives 143.
    m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // On Linux ru_maxrss is in kilobytes.
    m_peakKb = usage.ru_maxrss;
}

std::optional<int> StationProcess::WaitForExit(std::chrono::milliseconds timeout) {
    const double deadline = MonotonicMs() + static_cast<double>(timeout.count());
    // Keeps pumping while waiting so the child never blocks on a full pipe.
    while (!m_exit && m_pid > 0) {
        Pump(std::chrono::milliseconds(10));
        Reap(false);
        if (MonotonicMs() > deadline) break;
    }
    while (m_exit && (m_out >= 0 || m_err >= 0)) Pump(std::chrono::milliseconds(10));
    // Empty if the deadline passed before the child was reaped.
    return m_exit;
}
