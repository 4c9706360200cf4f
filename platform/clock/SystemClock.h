#pragma once

#include "platform/clock/Clock.h"

// The clocks of this machine: CLOCK_REALTIME for the wall clock and CLOCK_MONOTONIC for the
// tick count.
class CSystemClock : public IClock
{
public:
    // One instance serves the whole program; it has no state.
    static CSystemClock& Instance();

    int64_t NowUtcSeconds() const override;
    uint32_t TickCountMs() const override;
    int64_t NowUtcMs() const override;
};
