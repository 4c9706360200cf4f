// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/WorkerThread.h"

// Two flags under one mutex hold the new thread at a gate until Resume or the destructor sets one
// and notifies.
CWorkerThread::CWorkerThread(std::function<void()> body) : m_body(std::move(body))
{
    m_thread = std::thread([this] {
        {
            std::unique_lock lock(m_mutex);
            m_gate.wait(lock, [this] { return m_resumed || m_cancelled; });
            // Resume outranks cancellation, so a body resumed just before destruction still runs.
            if (m_cancelled && !m_resumed)
                return;
        }
        m_body();
    });
}

CWorkerThread::~CWorkerThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_gate.notify_all();
    Join();
}

void CWorkerThread::Resume()
{
    {
        std::lock_guard lock(m_mutex);
        m_resumed = true;
    }
    m_gate.notify_all();
}

// Without an earlier Resume, a direct call waits forever at the closed gate.
void CWorkerThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}
