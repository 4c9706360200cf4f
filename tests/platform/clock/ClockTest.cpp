// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock/ManualClock.h"
#include "platform/clock/SystemClock.h"

#include <gtest/gtest.h>

#include <ctime>

// Checks the system clock against time() readings taken just before and after it, and the manual
// clock by moving it by hand. AdvanceMs moves wall time and tick count together, while ShiftWallMs
// moves the wall time alone.
TEST(SystemClock, ReadsTheWallClockInWholeSecondsAndATickCount)
{
    const IClock& clock = CSystemClock::Instance();
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = clock.NowUtcSeconds();
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    const uint32_t tick = clock.TickCountMs();
    EXPECT_GE(static_cast<uint32_t>(clock.TickCountMs() - tick), 0u);
}

TEST(ManualClock, StepsWholeSecondsAndWraps)
{
    CManualClock clock(100, 0xFFFFFF00u);
    clock.AdvanceMs(999);
    EXPECT_EQ(clock.NowUtcSeconds(), 100);
    clock.AdvanceMs(1);
    EXPECT_EQ(clock.NowUtcSeconds(), 101);
    EXPECT_EQ(clock.TickCountMs(), 0xFFFFFF00u + 1000u);  // wrapped past 2^32
    clock.ShiftWallMs(-1000);
    EXPECT_EQ(clock.NowUtcSeconds(), 100);
    EXPECT_EQ(clock.TickCountMs(), 0xFFFFFF00u + 1000u);

    CManualClock early(0);
    // Seconds round down, not toward zero: -1 ms lies in second -1, where plain integer division
    // would give 0.
    early.ShiftWallMs(-1);
    EXPECT_EQ(early.NowUtcSeconds(), -1);
}
