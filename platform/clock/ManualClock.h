#pragma once

#include "platform/clock/Clock.h"

// A clock that only moves when told to, for tests. The wall clock is kept in milliseconds so
// that a test can step in 200 ms ticks and see the whole seconds change as the real clock
// does; the tick count moves with it unless a test moves one of them alone (a suspend moves
// the wall clock, a change of the system time moves only the wall clock as well).
class CManualClock : public IClock
{
public:
    // The wall clock starts withinSecondMs into the second utcSeconds.
    explicit CManualClock(int64_t utcSeconds = 1'700'000'000, uint32_t tickMs = 1000,
                          int64_t withinSecondMs = 0)
        : m_utcMs(utcSeconds * 1000 + withinSecondMs), m_tickMs(tickMs)
    {
    }

    int64_t NowUtcSeconds() const override
    {
        // Floor division, so that times before 1970 still step once a second.
        return m_utcMs >= 0 ? m_utcMs / 1000 : -((-m_utcMs + 999) / 1000);
    }
    uint32_t TickCountMs() const override { return m_tickMs; }
    int64_t NowUtcMs() const override { return m_utcMs; }

    // Lets time pass: both clocks move by ms.
    void AdvanceMs(int64_t ms)
    {
        m_utcMs += ms;
        m_tickMs += static_cast<uint32_t>(ms);
    }
    // Moves only the wall clock, as a change of the system time or a suspend does (the tick
    // count of this program does not run while the machine sleeps).
    void ShiftWallMs(int64_t ms) { m_utcMs += ms; }
    void SetUtcMs(int64_t ms) { m_utcMs = ms; }
    void SetTickCountMs(uint32_t ms) { m_tickMs = ms; }
    int64_t UtcMs() const { return m_utcMs; }

private:
    int64_t m_utcMs;    // wall clock, in milliseconds since 1970
    uint32_t m_tickMs;  // tick count, in milliseconds
};
