#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Processes events until the condition holds. Waits only for the event loop to deliver what is
// already on its way; the limit is a safety net against a hang, never a time in which something
// should happen.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs an action that opens a modal box; as soon as the box is up, inspect() looks at it and the
// box is closed with close(). Returns whether a box showed up at all.
inline bool WithModalBox(const std::function<void()>& action,
                         const std::function<void(QWidget&)>& inspect,
                         const std::function<void(QWidget&)>& close) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || seen) return;
        seen = true;
        poll.stop();
        inspect(*modal);
        close(*modal);
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}
