/*
 * Routes messages and timer requests by handle to registered targets. The message and timer calls
 * look the handle up in one mutex-guarded table, so a removed handle yields 0 or false. Messages
 * run on the application object's thread, directly or through its event queue; with no application
 * object they run on the caller's.
 */
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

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
        // The lock ends with the lookup, so a WindowProc can itself register, remove or send
        // without deadlocking on this non-recursive mutex.
        std::lock_guard lock(m_mutex);
        auto it = m_targets.find(hwnd);
        return it == m_targets.end() ? nullptr : it->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<HWND, IMessageTarget*> m_targets;
    // Starts above 0, which RegisterWindow returns for a null target; handles run 0x10000, 0x10001
    // and so on.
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

} // namespace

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
    // The lambda can write here by reference because the blocking call holds this frame until it
    // has run.
    LRESULT result = 0;
    // The window is looked up again on the UI thread: it may have gone while we waited.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { result = Deliver(hwnd, message, wParam, lParam); },
        Qt::BlockingQueuedConnection);
    return result;
}

bool PostMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd))
        return false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return Deliver(hwnd, message, wParam, lParam), true;
    // Captures by value, since this function returns before the lambda runs. Deliver looks the
    // handle up again then, so true means queued, not handled.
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
    // True says the handle was live, not that such a timer was running.
    return true;
}

void PumpWaitingMessages()
{
    // Does nothing off the UI thread; on it, stops once no events wait or 50 ms have passed.
    if (QCoreApplication::instance() && OnUiThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
