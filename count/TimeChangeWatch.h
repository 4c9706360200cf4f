// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class CNamedEvent;
class CTimeChangeDetector;
class CTimeChangeNotifier;

// Watches for changes of the system time while the program runs. Started on the thread of a
// running Qt application, the event loop watches the time-change detector; elsewhere a worker
// thread waits on it. When somebody sets the clock it raises the changed flag and sets the
// named event. The count clears the flag at every start and stops when it finds it raised.
// A suspend and resume is no change of the time and never raises the flag.
class CTimeChangeWatch
{
public:
    static constexpr const char* EVENT_NAME = "ZORVEX_SYSTEM_TIME_EVENT1.0";
    static constexpr uint32_t STOP_WAIT_MS = 30000;  // how long destruction waits for the worker

    CTimeChangeWatch();
    // Sets the stop request, signals the event, waits up to STOP_WAIT_MS for the worker and
    // closes the event. A worker that does not end in time is left to end on its own; it
    // keeps what it uses alive itself.
    ~CTimeChangeWatch();

    CTimeChangeWatch(const CTimeChangeWatch&) = delete;
    CTimeChangeWatch& operator=(const CTimeChangeWatch&) = delete;

    // Starts watching a detector of the real clock; false when the watch runs already or the
    // detector cannot be used.
    bool StartWorker();
    // Starts watching the given detector (tests hand one over a timerfd of their own).
    bool StartWorker(std::unique_ptr<CTimeChangeDetector> detector);
    // True while the event loop watches, false while a worker thread does or nothing does.
    bool IsWatchedByEventLoop() const;
    bool IsWorkerRunning() const;

    bool IsTimeChanged() const;
    // Raises the flag and sets the event, as the worker does on a change.
    void SetTimeChanged();
    // Lowers the flag and resets the event (at every start of a count).
    void ClearTimeChanged();

    std::shared_ptr<CNamedEvent> Event() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;  // held by the worker as well
    std::unique_ptr<CTimeChangeNotifier> m_notifier;
};
