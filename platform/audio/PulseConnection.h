// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;

// One client connection to the PulseAudio server (PipeWire serves the same protocol) on a
// threaded main loop of its own. The callers block on a condition variable of ours rather
// than in the main loop, so every wait has a time limit and can watch a stop flag: a server
// that is missing, hangs or dies never holds up the program for long.
class CPulseConnection
{
public:
    // server: a PulseAudio server address such as "unix:/run/user/1000/pulse/native"; empty
    // for the environment's default (PULSE_SERVER, then the usual places).
    explicit CPulseConnection(std::string server);
    ~CPulseConnection();
    CPulseConnection(const CPulseConnection&) = delete;
    CPulseConnection& operator=(const CPulseConnection&) = delete;

    // Connects and waits until the context is ready; false on failure, time-out or when
    // stopped() holds.
    // Never starts a server of its own.
    using StopTest = std::function<bool()>;
    bool Connect(std::chrono::milliseconds timeout, const StopTest& stopped = {});
    // Starts connecting and returns at once, so that a connection wanted later is ready by
    // then; false when connecting could not even begin. WaitReady finishes it.
    bool BeginConnect();
    // Waits until the context is ready; false on failure, time-out or when stopped() holds.
    bool WaitReady(std::chrono::milliseconds timeout, const StopTest& stopped = {});

    pa_threaded_mainloop* Loop() const { return m_loop; }
    pa_context* Context() const { return m_context; }
    // True once the context has failed or ended (the server went away).
    bool Broken() const { return m_broken.load(); }

    // Main loop lock, needed around every libpulse call made outside a callback.
    void Lock();
    void Unlock();

    // Wakes the waiters; called from the callbacks after they changed what a waiter tests.
    void Notify();
    // Waits in short slices until done() holds, the connection broke, stopped() holds or the time
    // is up; true only when done() held. Called without the main loop lock.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                   const StopTest& stopped = {});
    // Starts an operation that reports success (start is called under the main loop lock and
    // hands the given callback and user data to libpulse) and waits for its answer. Called
    // without the main loop lock; true when the server confirmed it.
    using SuccessCallback = void (*)(pa_context*, int, void*);
    bool RunSuccessOperation(const std::function<pa_operation*(SuccessCallback, void*)>& start,
                             std::chrono::milliseconds timeout);
    // Releases an operation the caller started, cancelling it when it still runs. Called
    // without the main loop lock.
    void Release(pa_operation* op);

private:
    static void OnContextState(pa_context* context, void* user);

    std::string m_server;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_broken{false};
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
};
