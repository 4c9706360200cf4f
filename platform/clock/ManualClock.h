// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock/Clock.h"

// A clock that only moves when told to, for tests. The wall clock is kept in milliseconds so
// that a test can step in 200 ms ticks and see the whole seconds change as the real clock
// does. The boot-time clock starts at the wall clock's reading and moves with it; the tick
// count moves with both unless a test moves some alone: a suspend moves the wall and the
// boot-time clock, a change of the system time moves only the wall clock.
class CManualClock : public IClock
{
public:
    // The wall clock starts withinSecondMs into the second utcSeconds.
    explicit CManualClock(int64_t utcSeconds = 1'700'000'000, uint32_t tickMs = 1000,
                          int64_t withinSecondMs = 0)
        : m_utcMs(utcSeconds * 1000 + withinSecondMs), m_bootMs(m_utcMs), m_tickMs(tickMs)
    {
    }

    int64_t NowUtcSeconds() const override
    {
        // Floor division, so that times before 1970 still step once a second.
        return m_utcMs >= 0 ? m_utcMs / 1000 : -((-m_utcMs + 999) / 1000);
    }
    uint32_t TickCountMs() const override { return m_tickMs; }
    int64_t NowUtcMs() const override { return m_utcMs; }
    int64_t BootMs() const override { return m_bootMs; }
    std::string BootId() const override { return m_bootId; }

    // Lets time pass: every clock moves by ms.
    void AdvanceMs(int64_t ms)
    {
        m_utcMs += ms;
        m_bootMs += ms;
        m_tickMs += static_cast<uint32_t>(ms);
    }
    // Moves only the wall clock, as a change of the system time does.
    void ShiftWallMs(int64_t ms) { m_utcMs += ms; }
    // A suspend of ms: the wall and the boot-time clock move, the tick count of this program
    // does not run while the machine sleeps.
    void SuspendMs(int64_t ms)
    {
        m_utcMs += ms;
        m_bootMs += ms;
    }
    // Sets the wall clock and moves the boot-time clock with it, as time passing would.
    void SetUtcMs(int64_t ms)
    {
        m_bootMs += ms - m_utcMs;
        m_utcMs = ms;
    }
    // A new boot: the boot-time clock starts again from bootMs under another id.
    void Reboot(const std::string& id, int64_t bootMs)
    {
        m_bootId = id;
        m_bootMs = bootMs;
    }
    void SetTickCountMs(uint32_t ms) { m_tickMs = ms; }

private:
    int64_t m_utcMs;    // wall clock, in milliseconds since 1970
    int64_t m_bootMs;   // boot-time clock, in milliseconds since the boot
    uint32_t m_tickMs;  // tick count, in milliseconds
    std::string m_bootId = "test-boot";
};
