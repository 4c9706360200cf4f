// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// Notices that somebody set the system's wall clock.
//
// A timerfd on CLOCK_REALTIME, armed far ahead with TFD_TIMER_ABSTIME and
// TFD_TIMER_CANCEL_ON_SET, is cancelled by the kernel (read fails with ECANCELED) whenever the
// realtime clock is set. The kernel cancels it after every resume from suspend as well,
// because the realtime clock jumps over the time slept. A suspend must never stop a count, so
// each wake-up is judged by the distance between CLOCK_REALTIME and CLOCK_BOOTTIME: boottime
// counts the time slept, so that distance stays put across a suspend and moves only when the
// wall clock is set. A move beyond the tolerance is a change of the time.
//
// The distance is also looked at on a slow period, which keeps the reference close to the
// clock while NTP slews it and catches a setting that slipped between a cancel and the
// re-arm.
class CTimeChangeDetector
{
public:
    // Reads realtime minus boottime, in milliseconds.
    using OffsetSource = std::function<int64_t()>;

    enum class Result
    {
        TimeChanged,  // the wall clock was set by more than the tolerance
        Stopped,      // Stop() was called
        Failed,       // the timerfd cannot be used; no change will ever be seen
        Unchanged,    // HandleWake() only: the wake-up was no change of the time
    };

    static constexpr int64_t TOLERANCE_MS = 2000;
    static constexpr int CHECK_PERIOD_MS = 60000;

    // Opens a timerfd of its own on CLOCK_REALTIME and reads the real clocks.
    CTimeChangeDetector();
    // Uses the timerfd it is handed (a CLOCK_REALTIME timerfd; the detector arms it and
    // closes it at destruction) and the given distance source, so a test can stand in for
    // the clocks. The timer is armed, and the distance taken, here.
    CTimeChangeDetector(int timerFd, OffsetSource offsetSource,
                        int checkPeriodMs = CHECK_PERIOD_MS);
    ~CTimeChangeDetector();

    CTimeChangeDetector(const CTimeChangeDetector&) = delete;
    CTimeChangeDetector& operator=(const CTimeChangeDetector&) = delete;

    bool IsValid() const { return m_timerFd >= 0 && m_stopFd >= 0; }

    // Blocks until the time was changed, Stop() was called or the timerfd failed. A resume
    // from suspend, or a setting within the tolerance, only re-arms and goes on waiting.
    Result WaitForChange();
    // May be called from any thread; makes the current and every later wait return Stopped.
    void Stop();

    // For an event loop that watches instead of a thread that waits: the descriptor that
    // becomes readable on a cancel or an expiry, and the period at which the distance is to
    // be looked at anyway. HandleWake() takes one wake-up (readable or period) without
    // blocking: TimeChanged, Unchanged, or Failed when the timer cannot be used any more.
    int WakeFd() const { return m_timerFd; }
    int CheckPeriodMs() const { return m_checkPeriodMs; }
    Result HandleWake();

    // The real distance of CLOCK_REALTIME from CLOCK_BOOTTIME, in milliseconds.
    static int64_t ReadRealtimeOffsetMs();

    // How many times the wait woke up (expiry, cancel or period) and how many of those were
    // cancels by the kernel; for tests and diagnostics.
    uint32_t WakeCount() const { return m_wakeCount.load(); }
    uint32_t CancelCount() const { return m_cancelCount.load(); }

private:
    bool Arm();
    // Handles one wake-up; true when it was a change of the time.
    bool CheckOffset();

    int m_timerFd = -1;
    int m_stopFd = -1;  // eventfd written by Stop()
    OffsetSource m_offsetSource;
    int m_checkPeriodMs;
    int64_t m_referenceOffsetMs = 0;  // realtime minus boottime at the last look, in ms
    bool m_armed = false;
    std::atomic<uint32_t> m_wakeCount{0};
    std::atomic<uint32_t> m_cancelCount{0};
};
