// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock/Clock.h"

// The clocks of this machine: CLOCK_REALTIME for the wall clock, CLOCK_BOOTTIME for the
// boot-time clock, CLOCK_MONOTONIC for the tick count, and the kernel's boot id.
class CSystemClock : public IClock
{
public:
    // One instance serves the whole program; it has no state.
    static CSystemClock& Instance();

    int64_t NowUtcSeconds() const override;
    uint32_t TickCountMs() const override;
    int64_t NowUtcMs() const override;
    int64_t BootMs() const override;
    std::string BootId() const override;
};
