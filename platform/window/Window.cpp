// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/Window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace {

// The process-wide window table. Handles are never reused, so a stale handle held by a
// worker can only ever name a dead window.
class CWindowTable
{
public:
    static CWindowTable& Instance()
    {
        static CWindowTable table;
        return table;
    }

    HWND Add(IMessageTarget* target)
    {
        std::lock_guard lock(m_mutex);
        HWND hwnd = m_next++;
        m_targets[hwnd] = target;
        return hwnd;
    }

    void Remove(HWND hwnd)
    {
        std::lock_guard lock(m_mutex);
        m_targets.erase(hwnd);
    }

    IMessageTarget* Find(HWND hwnd)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_targets.find(hwnd);
        return it == m_targets.end() ? nullptr : it->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<HWND, IMessageTarget*> m_targets;
    HWND m_next = 0x10000;
};

bool OnUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

LRESULT Deliver(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    IMessageTarget* target = CWindowTable::Instance().Find(hwnd);
    return target ? target->WindowProc(message, wParam, lParam) : 0;
}

// Messages sent from worker threads. The message and its answer pass through this queue
// under its own lock, and the UI thread is only woken to drain it, so the hand-over is
// ordered by the standard library's primitives alone (which the thread checker sees)
// rather than by the toolkit's event queue.
class CCrossThreadSends
{
public:
    static CCrossThreadSends& Instance()
    {
        static CCrossThreadSends sends;
        return sends;
    }

    LRESULT Send(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
    {
        Pending pending{hwnd, message, wParam, lParam};
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(&pending);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { Instance().Drain(); }, Qt::QueuedConnection);
        std::unique_lock lock(m_mutex);
        m_answered.wait(lock, [&pending] { return pending.done; });
        return pending.result;
    }

    // On the UI thread: delivers every waiting message. The window is looked up only now,
    // as it may have gone while the message waited.
    void Drain()
    {
        for (;;) {
            Pending copy;
            Pending* pending = nullptr;
            {
                std::lock_guard lock(m_mutex);
                if (m_queue.empty())
                    return;
                pending = m_queue.front();
                m_queue.pop_front();
                copy = *pending;
            }
            const LRESULT result = Deliver(copy.hwnd, copy.message, copy.wParam, copy.lParam);
            {
                std::lock_guard lock(m_mutex);
                pending->result = result;
                pending->done = true;
            }
            m_answered.notify_all();
        }
    }

private:
    struct Pending
    {
        HWND hwnd = 0;
        uint32_t message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        LRESULT result = 0;
        bool done = false;
    };

    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::deque<Pending*> m_queue;
};

}  // namespace

HWND RegisterWindow(IMessageTarget* target)
{
    return target ? CWindowTable::Instance().Add(target) : 0;
}

void UnregisterWindow(HWND hwnd)
{
    CWindowTable::Instance().Remove(hwnd);
}

bool IsWindow(HWND hwnd)
{
    return CWindowTable::Instance().Find(hwnd) != nullptr;
}

LRESULT SendMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (OnUiThread())
        return Deliver(hwnd, message, wParam, lParam);
    return CCrossThreadSends::Instance().Send(hwnd, message, wParam, lParam);
}

bool PostMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd))
        return false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return Deliver(hwnd, message, wParam, lParam), true;
    QMetaObject::invokeMethod(
        app, [=] { Deliver(hwnd, message, wParam, lParam); }, Qt::QueuedConnection);
    return true;
}

uint32_t SetTimer(HWND hwnd, uint32_t id, uint32_t ms)
{
    IMessageTarget* target = CWindowTable::Instance().Find(hwnd);
    if (!target || !target->StartTimer(id, ms))
        return 0;
    return id;
}

bool KillTimer(HWND hwnd, uint32_t id)
{
    IMessageTarget* target = CWindowTable::Instance().Find(hwnd);
    if (!target)
        return false;
    target->StopTimer(id);
    return true;
}

void PumpWaitingMessages()
{
    if (!QCoreApplication::instance() || !OnUiThread())
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    // The glib event dispatcher looks at the window system's queue again only when woken,
    // so input held back here would wait for the next event of the display; waking it
    // hands that input over as soon as the wait is over.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}
