#pragma once

#include <cstdint>

// The two time sources of a count: the UTC wall clock that a count is measured against, and
// the millisecond tick count that measures short holds. Both are handed to the code that
// needs them, so a test can run a ten-minute count in a millisecond.
class IClock
{
public:
    virtual ~IClock() = default;

    // The UTC wall-clock time in whole seconds since 1970-01-01 00:00 UTC. It follows every
    // change of the system time and keeps running while the machine is suspended.
    virtual int64_t NowUtcSeconds() const = 0;
    // A millisecond counter that only moves forward and wraps around at 2^32.
    virtual uint32_t TickCountMs() const = 0;
    // The wall clock in milliseconds, for keeping a timer in phase with its seconds. A clock
    // that knows only whole seconds gives the start of the second.
    virtual int64_t NowUtcMs() const { return NowUtcSeconds() * 1000; }
};
