// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/RecordingWindow.h"

#include "count/TimerEngine.h"
#include "platform/clock/ManualClock.h"

#include <gtest/gtest.h>

// Its own program, so that its counts are the first of the run.
TEST(TickTimerIds, FirstCountOfTheProgramUses256ThenCountsOn)
{
    CManualClock clock;
    CTimerEngine engine(clock, nullptr);
    CTimerEngine other(clock, nullptr);
    CRecordingWindow window;
    EXPECT_EQ(engine.Start(window.Handle(), 1000, 1000, CountDirection::Down, ValueSide::BeforeEnd,
                           Period::Once),
              256);
    engine.Stop(AlertOnStop::KeepPlaying);
    // Stop does not give 256 back: a restart of the same engine takes a fresh id.
    EXPECT_EQ(engine.Start(window.Handle(), 1000, 1000, CountDirection::Down, ValueSide::BeforeEnd,
                           Period::Once),
              257);
    // The sequence is shared by the engines, so one that never started before gets 258, not 256.
    EXPECT_EQ(other.Start(window.Handle(), 1000, 1000, CountDirection::Down, ValueSide::BeforeEnd,
                          Period::Once),
              258);
    // Stop removed timer 256; 257 and 258 run side by side on one window, which needs distinct
    // ids.
    EXPECT_EQ(window.timers.size(), 2u);
}
