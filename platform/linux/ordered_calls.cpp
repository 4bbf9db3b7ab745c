/*
 * Post appends under the mutex; off the GUI thread at most one queued drain is outstanding, and on
 * the GUI thread Post drains at once. Flush pops one call at a time and clears m_drainPosted once
 * the queue is empty.
 */
#include "platform/linux/ordered_calls.h"

#include <QMetaObject>
#include <QThread>
#include <utility>

bool OrderedCalls::OnGuiThread() const {
    return QThread::currentThread() == m_context.thread();
}

void OrderedCalls::Post(std::function<void()> call) {
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(call));
        if (!OnGuiThread()) {
            if (m_drainPosted) return;
            m_drainPosted = true;
            QMetaObject::invokeMethod(
                &m_context, [this] { Flush(); }, Qt::QueuedConnection);
            return;
        }
    }
    Flush();
}

void OrderedCalls::Flush() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty()) {
                m_drainPosted = false;
                return;
            }
            call = std::move(m_pending.front());
            m_pending.pop_front();
        }
        // Run outside the lock, so a call that posts again does not block on the mutex it would
        // otherwise hold.
        call();
    }
}
