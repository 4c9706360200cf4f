// SPDX-License-Identifier: GPL-3.0-or-later
#include "count/TimeChangeWatch.h"

#include "platform/clock/TimeChangeDetector.h"
#include "platform/clock/TimeChangeNotifier.h"
#include "platform/sync/NamedObjects.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// What the worker and the watch share. The worker holds a reference of its own, so a worker
// that outlives the watch still finds its detector and flags.
struct CTimeChangeWatch::Shared
{
    std::atomic<uint32_t> changed{0};      // the system time was changed
    std::atomic<uint32_t> stopRequest{0};  // the watch is going away
    std::shared_ptr<CNamedEvent> event;
    std::unique_ptr<CTimeChangeDetector> detector;

    std::mutex mutex;
    std::condition_variable ended;
    bool workerStarted = false;
    bool workerEnded = false;
};

CTimeChangeWatch::CTimeChangeWatch() : m_shared(std::make_shared<Shared>())
{
    m_shared->event = CNamedEvent::Open(EVENT_NAME, true, false);
}

CTimeChangeWatch::~CTimeChangeWatch()
{
    m_notifier.reset();
    std::shared_ptr<Shared> shared = m_shared;
    shared->stopRequest = 1;
    shared->event->Set();
    std::unique_lock lock(shared->mutex);
    if (!shared->workerStarted)
        return;
    if (shared->detector)
        shared->detector->Stop();
    shared->ended.wait_for(lock, std::chrono::milliseconds(STOP_WAIT_MS),
                           [&] { return shared->workerEnded; });
}

bool CTimeChangeWatch::StartWorker()
{
    return StartWorker(std::make_unique<CTimeChangeDetector>());
}

bool CTimeChangeWatch::StartWorker(std::unique_ptr<CTimeChangeDetector> detector)
{
    if (!detector || !detector->IsValid())
        return false;
    std::shared_ptr<Shared> shared = m_shared;
    if (IsWorkerRunning())
        return false;
    // With an event loop on this thread the clock is watched there: no thread waits for it.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        m_notifier = std::make_unique<CTimeChangeNotifier>(std::move(detector), [shared] {
            shared->changed = 1;
            shared->event->Set();
        });
        return true;
    }
    {
        std::lock_guard lock(shared->mutex);
        if (shared->workerStarted && !shared->workerEnded)
            return false;
        shared->detector = std::move(detector);
        shared->workerStarted = true;
        shared->workerEnded = false;
    }
    // The worker is detached and reports its end through the shared state, so destruction
    // can bound its wait.
    std::thread([shared] {
        while (!shared->stopRequest) {
            const CTimeChangeDetector::Result result = shared->detector->WaitForChange();
            if (result != CTimeChangeDetector::Result::TimeChanged)
                break;
            if (shared->stopRequest)
                break;
            shared->changed = 1;
            shared->event->Set();
        }
        std::lock_guard lock(shared->mutex);
        shared->workerEnded = true;
        shared->ended.notify_all();
    }).detach();
    return true;
}

bool CTimeChangeWatch::IsWatchedByEventLoop() const
{
    return m_notifier && m_notifier->IsWatching();
}

bool CTimeChangeWatch::IsWorkerRunning() const
{
    if (IsWatchedByEventLoop())
        return true;
    std::lock_guard lock(m_shared->mutex);
    return m_shared->workerStarted && !m_shared->workerEnded;
}

bool CTimeChangeWatch::IsTimeChanged() const
{
    return m_shared->changed != 0;
}

void CTimeChangeWatch::SetTimeChanged()
{
    m_shared->changed = 1;
    m_shared->event->Set();
}

void CTimeChangeWatch::ClearTimeChanged()
{
    m_shared->changed = 0;
    m_shared->event->Reset();
}

std::shared_ptr<CNamedEvent> CTimeChangeWatch::Event() const
{
    return m_shared->event;
}
