// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/PulseConnection.h"

#include "platform/audio/AudioLibraries.h"

namespace {

// The slice in which waiters look at their stop flag, in milliseconds. Small, so that a stop
// ends a play within a few milliseconds of being asked.
constexpr std::chrono::milliseconds WAIT_SLICE(2);

}  // namespace

CPulseConnection::CPulseConnection(std::string server) : m_server(std::move(server))
{
    // Without libpulse there is no server to reach, as when none answers.
    if (!PulseLibrary::Get()) {
        // A broken connection may have a null m_loop, so the flag must make BeginConnect and
        // RunSuccessOperation return before they reach Lock.
        m_broken = true;
        return;
    }
    m_loop = Pulse().pa_threaded_mainloop_new();
    if (!m_loop) {
        m_broken = true;
        return;
    }
    m_context = Pulse().pa_context_new(Pulse().pa_threaded_mainloop_get_api(m_loop), "Tavrel");
    if (!m_context) {
        m_broken = true;
        return;
    }
    // Set before the loop thread starts, so no lock is needed yet and no state change can come
    // before the callback is in place.
    Pulse().pa_context_set_state_callback(m_context, &CPulseConnection::OnContextState, this);
    if (Pulse().pa_threaded_mainloop_start(m_loop) < 0)
        m_broken = true;
}

CPulseConnection::~CPulseConnection()
{
    // Stopping ends the loop thread, so the context can then be taken down without the lock. The
    // caller must not hold the main loop lock here, or the stop could never finish. The loop is
    // freed last because the context uses its API.
    if (m_loop)
        Pulse().pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        // Disconnecting changes the state, which would call OnContextState on an object being
        // destroyed.
        Pulse().pa_context_set_state_callback(m_context, nullptr, nullptr);
        Pulse().pa_context_disconnect(m_context);
        Pulse().pa_context_unref(m_context);
    }
    if (m_loop)
        Pulse().pa_threaded_mainloop_free(m_loop);
}

void CPulseConnection::OnContextState(pa_context* context, void* user)
{
    auto* self = static_cast<CPulseConnection*>(user);
    // m_ready is never cleared: after a server loss both flags are true, and WaitReady still
    // returns true. A caller reusing a connection has to test Broken as well.
    switch (Pulse().pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        self->m_ready = true;
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        self->m_broken = true;
        break;
    default:
        break;
    }
    self->Notify();
}

bool CPulseConnection::Connect(std::chrono::milliseconds timeout, const StopTest& stopped)
{
    return BeginConnect() && WaitReady(timeout, stopped);
}

bool CPulseConnection::BeginConnect()
{
    if (m_broken)
        return false;
    Lock();
    const int rc = Pulse().pa_context_connect(
        m_context, m_server.empty() ? nullptr : m_server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr);
    Unlock();
    if (rc < 0) {
        // A failure to begin leaves the connection broken for good: m_broken is never cleared, so
        // a new try needs a new object.
        m_broken = true;
        return false;
    }
    return true;
}

bool CPulseConnection::WaitReady(std::chrono::milliseconds timeout, const StopTest& stopped)
{
    return WaitUntil([this] { return m_ready.load(); }, timeout, stopped);
}

void CPulseConnection::Lock()
{
    Pulse().pa_threaded_mainloop_lock(m_loop);
}

void CPulseConnection::Unlock()
{
    Pulse().pa_threaded_mainloop_unlock(m_loop);
}

void CPulseConnection::Notify()
{
    // Taking the mutex orders the change before the waiter's next test of it.
    {
        std::lock_guard lock(m_waitMutex);
    }
    m_wake.notify_all();
}

bool CPulseConnection::WaitUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds timeout, const StopTest& stopped)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(m_waitMutex);
    for (;;) {
        // Tested before the failure checks, so an answer that came just before a break or the
        // deadline still counts. done runs under m_waitMutex and must not call Notify, which takes
        // the same mutex.
        if (done())
            return true;
        if (m_broken || (stopped && stopped()))
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // A stop flag sends no wake-up, hence the slice; near the end the wait shrinks, to 1 ms
        // when 1 ms is left.
        m_wake.wait_for(lock,
                        std::min<std::chrono::steady_clock::duration>(WAIT_SLICE, deadline - now));
    }
}

namespace {

struct SuccessWait
{
    CPulseConnection* connection = nullptr;
    std::atomic<int> answer{-1};  // -1 no answer yet, 0 refused, 1 done
};

void OnSuccess(pa_context*, int success, void* user)
{
    auto* wait = static_cast<SuccessWait*>(user);
    wait->answer = success ? 1 : 0;
    wait->connection->Notify();
}

}  // namespace

bool CPulseConnection::RunSuccessOperation(
    const std::function<pa_operation*(SuccessCallback, void*)>& start,
    std::chrono::milliseconds timeout)
{
    if (m_broken)
        return false;
    // Shared with the callback, which may still run after a time-out until the operation is
    // cancelled under the lock below.
    SuccessWait wait;
    wait.connection = this;
    Lock();
    pa_operation* op = start(&OnSuccess, &wait);
    Unlock();
    if (!op)
        return false;
    // The result is not needed: an answer may still come between a time-out and Release, so the
    // answer itself decides below.
    WaitUntil([&] { return wait.answer.load() >= 0; }, timeout);
    Release(op);
    return wait.answer.load() == 1;
}

void CPulseConnection::Release(pa_operation* op)
{
    if (!op)
        return;
    Lock();
    if (Pulse().pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        Pulse().pa_operation_cancel(op);
    Pulse().pa_operation_unref(op);
    Unlock();
}
