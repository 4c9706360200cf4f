// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread created suspended: it exists at once but runs its body only when resumed, so a
// list of workers can be complete before any of them runs. Destroying one that was never
// resumed ends it without running its body; destroying one that runs joins it.
class CWorkerThread
{
public:
    explicit CWorkerThread(std::function<void()> body);
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    void Resume();
    // Waits for the body to end; once only.
    void Join();

private:
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_resumed = false;
    bool m_cancelled = false;
    std::function<void()> m_body;
    std::thread m_thread;
};
