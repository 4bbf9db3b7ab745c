#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGINT and SIGTERM turned into a call on the GUI thread: the handler only writes a byte to a
// pipe (all a signal handler may safely do); the notifier reads it in the event loop and runs
// the close, so the worker stops and no file is left half-written. One per process.
class TerminationSignals final : public QObject {
  public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals() override;
    bool Installed() const { return m_notifier != nullptr; }

  private:
    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
