// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The time sources of a count: the boot-time clock a count is measured on, the UTC wall clock
// for what shows or is carried as a time of day, and the millisecond tick count that measures
// short holds. They are handed to the code that needs them, so a test can run a ten-minute
// count in a millisecond and step the wall clock under it.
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
    // The time since the machine booted, in ms, counting the time it was suspended. Setting
    // the wall clock moves it not at all, so a count measured on it keeps its length whatever
    // the clock is set to.
    virtual int64_t BootMs() const = 0;
    // What names this boot of the machine: a boot-time reading means something only within
    // the boot it was taken in.
    virtual std::string BootId() const = 0;
};
