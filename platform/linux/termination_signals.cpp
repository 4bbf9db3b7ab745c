/*
 * Turns SIGINT and SIGTERM into a callback on the Qt event loop through a process-wide pipe: the
 * handler writes one byte, and a notifier on the read end drains the pipe and calls back.
 */
#include "platform/linux/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <utility>

namespace {
std::array<int, 2> g_pipe{-1, -1};

extern "C" void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : m_onSignal(std::move(onSignal)) {
    // A pipe that is already open, or a failing pipe2, leaves no notifier: Installed() is then
    // false and the destructor skips all cleanup.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Draining every byte lets several signals that arrive together produce one call.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (m_onSignal) m_onSignal();
    });
    SetHandler(OnTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    if (m_notifier == nullptr) return;
    // Default handlers come back before the pipe closes, so a late signal never writes to a closed
    // end; the -1 reset lets a new instance install again.
    SetHandler(SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe = {-1, -1};
}
