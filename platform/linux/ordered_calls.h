#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

// Window calls applied on the GUI thread in the order they were made, from whichever thread.
// A call from another thread is queued and a drain is posted with the context object, so calls
// still pending when the context is destroyed are dropped with it. A call from the GUI thread
// first applies everything queued before it, then itself, so it never overtakes the worker.
class OrderedCalls {
  public:
    explicit OrderedCalls(QObject& context) : m_context(context) {}

    void Post(std::function<void()> call);
    // GUI thread: applies every pending call, in order.
    void Flush();
    bool OnGuiThread() const;

  private:
    QObject& m_context;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_pending;
    bool m_drainPosted = false;
};
