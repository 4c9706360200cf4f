// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/RecordingWindow.h"

#include "count/TimerEngine.h"
#include "platform/clock/ManualClock.h"

#include <gmock/gmock.h>
#include <algorithm>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

class EngineTest : public ::testing::Test
{
protected:
    CManualClock clock{1'700'000'000, 1000, CTimerEngine::TICK_PHASE_MS};
    CFakeEngineOutput output{&clock};
    CTimerEngine engine{clock, &output};
    CRecordingWindow window;

    // Advances by ms in 200 ms ticks, updating the engine on each; returns the value.
    uint32_t Run(int64_t ms, uint32_t& value, bool& pastEnd, uint32_t offset = 0)
    {
        for (int64_t t = 0; t < ms; t += 200) {
            clock.AdvanceMs(200);
            engine.Update(value, pastEnd, offset);
        }
        return value;
    }
};

}  // namespace

TEST_F(EngineTest, StartTwiceIsRefused)
{
    const int id = engine.Start(window.Handle(), 10000, 10000, CountDirection::Down,
                                ValueSide::BeforeEnd, Period::Once);
    ASSERT_GE(id, 256);
    EXPECT_EQ(engine.GetTickTimerId(), static_cast<uint32_t>(id));
    EXPECT_EQ(engine.Start(window.Handle(), 10000, 10000, CountDirection::Down,
                           ValueSide::BeforeEnd, Period::Once),
              -1);
    EXPECT_EQ(window.timers.size(), 1u);
    // Each automatic start takes the next id of the program.
    engine.Stop(AlertOnStop::KeepPlaying);
    EXPECT_EQ(engine.Start(window.Handle(), 10000, 10000, CountDirection::Down,
                           ValueSide::BeforeEnd, Period::Once),
              id + 1);
    // A given id is used as it is.
    engine.Stop(AlertOnStop::KeepPlaying);
    EXPECT_EQ(engine.Start(window.Handle(), 10000, 10000, CountDirection::Down,
                           ValueSide::BeforeEnd, Period::Once, 200, 4000),
              4000);
    EXPECT_EQ(window.timers.count(4000u), 1u);
}

TEST_F(EngineTest, StartOnADeadWindowIsRefused)
{
    window.Close();
    EXPECT_EQ(engine.Start(window.Handle(), 10000, 10000, CountDirection::Down,
                           ValueSide::BeforeEnd, Period::Once),
              -1);
    EXPECT_FALSE(engine.IsRunning());
    // The wake-up it registered is withdrawn.
    EXPECT_THAT(output.wakeUps, ElementsAre(10000u));
    EXPECT_EQ(output.cancelWakeUps, 1);
}

TEST_F(EngineTest, RepeatStartKeepsTheFullPeriod)
{
    // A repeat resumed at 4 s left of 10: the end point is 4 s away, the next period 10 s.
    engine.Start(window.Handle(), 4000, 10000, CountDirection::Down, ValueSide::BeforeEnd,
                 Period::Repeat);
    EXPECT_EQ(engine.GetDuration(), 10);
    EXPECT_EQ(engine.GetReference(), clock.BootMs() - 6000);
    uint32_t value = 4000;
    bool pastEnd = false;
    clock.AdvanceMs(4000);
    EXPECT_EQ(engine.Update(value, pastEnd, 0), 1);
    engine.RestartPeriod();
    EXPECT_THAT(output.wakeUps, ElementsAre(4000u, 10000u));
    clock.AdvanceMs(1000);
    engine.Update(value, pastEnd, 0);
    EXPECT_EQ(value, 9000u);
    EXPECT_FALSE(pastEnd);
}

TEST_F(EngineTest, CheckPointsCountingDownAlertTheOneNearestTheEnd)
{
    CActionRecord& at30 = engine.AddCheckPoint(30000);
    CActionRecord& at20 = engine.AddCheckPoint(20000);
    CActionRecord& at50 = engine.AddCheckPoint(50000);
    engine.Start(window.Handle(), 60000, 60000, CountDirection::Down, ValueSide::BeforeEnd,
                 Period::Once);
    uint32_t value = 60000;
    bool pastEnd = false;
    Run(5000, value, pastEnd);
    EXPECT_TRUE(output.plays.empty());
    Run(5000, value, pastEnd);  // 50 s left
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].record, &at50);

    // A jump over two points (a suspend) gives one alert, the one nearest the end.
    clock.SuspendMs(35000);
    Run(200, value, pastEnd);
    ASSERT_EQ(output.plays.size(), 2u);
    EXPECT_EQ(output.plays[1].record, &at20);
    EXPECT_EQ(at30.m_alerted, 1u);
    Run(30000, value, pastEnd);
    EXPECT_EQ(output.plays.size(), 2u);
}

TEST_F(EngineTest, CheckPointsCountingUpAlertTheLargestPassed)
{
    engine.AddCheckPoint(10000);
    CActionRecord& at20 = engine.AddCheckPoint(20000);
    engine.Start(window.Handle(), 0, 0, CountDirection::Up, ValueSide::BeforeEnd, Period::Once);
    uint32_t value = 0;
    bool pastEnd = false;
    clock.SuspendMs(25000);
    Run(200, value, pastEnd);
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].record, &at20);
}

// The previews of the display dialogs have an engine of their own that must neither register
// nor withdraw the one wake-up of the program.
TEST_F(EngineTest, NoWakeUpEngineLeavesTheWakeUpAlone)
{
    engine.SetWakeUps(WakeUps::Never);
    engine.Start(window.Handle(), 10000, 10000, CountDirection::Down, ValueSide::BeforeEnd,
                 Period::Once);
    engine.RestartPeriod();
    engine.RearmSnooze(5000);
    engine.Stop(AlertOnStop::KeepPlaying);
    EXPECT_TRUE(output.wakeUps.empty());
    EXPECT_EQ(output.cancelWakeUps, 0);
}

TEST_F(EngineTest, StopKeepsTheAccumulatedTimeAndEndsTheOutputOnRequest)
{
    engine.Start(window.Handle(), 60000, 60000, CountDirection::Down, ValueSide::BeforeEnd,
                 Period::Once);
    clock.AdvanceMs(12000);
    output.outputActive = true;
    engine.Stop(AlertOnStop::KeepPlaying);
    EXPECT_EQ(output.stopOutputCalls, 0);
    EXPECT_EQ(engine.GetAccumulated(), 12000);
    engine.Stop(AlertOnStop::End);  // the clock stands already; the output is still stopped
    EXPECT_EQ(output.stopOutputCalls, 1);
    EXPECT_EQ(engine.GetAccumulated(), 12000);
    EXPECT_TRUE(window.timers.empty());

    engine.IncrementRepeat();
    engine.ClearCounters();
    EXPECT_EQ(engine.GetAccumulated(), 0);
    EXPECT_EQ(engine.GetElapsed(), 0);
    EXPECT_EQ(engine.GetRepeatCount(), 0);
}

TEST_F(EngineTest, OutputCallsCarryTheOwnerAndNotifyFlag)
{
    CActionRecord record;
    engine.Start(window.Handle(), 1000, 1000, CountDirection::Down, ValueSide::BeforeEnd,
                 Period::Once);
    engine.SetNotifyOwner(false);
    engine.PlayAction(record);
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].owner, window.Handle());
    EXPECT_FALSE(output.plays[0].notifyOwner);
    EXPECT_TRUE(output.plays[0].force);

    CTimerEngine silent(clock, nullptr);
    EXPECT_EQ(silent.PlayAction(record), 0u);
    EXPECT_FALSE(silent.IsOutputActive());
    silent.StopOutput();
    silent.ResetIdleTimerIfDue();
}

// A count's Stop ends the count's own alert; an alarm at a time of day that took the sound
// since (another caller of the same output) rings on.
TEST_F(EngineTest, StopEndsOnlyTheAlertTheEngineStarted)
{
    CActionRecord record;
    engine.Start(window.Handle(), 60000, 60000, CountDirection::Down, ValueSide::BeforeEnd,
                 Period::Once);
    engine.PlayAction(record);
    output.outputActive = true;
    EXPECT_TRUE(engine.OwnsPlayingAlert());

    ++output.alertNumber;  // an alarm's alert replaces the count's
    EXPECT_FALSE(engine.OwnsPlayingAlert());
    EXPECT_TRUE(engine.IsOutputActive()) << "the output still plays, for the alarm";
    engine.Stop(AlertOnStop::End);
    EXPECT_EQ(output.stopOutputCalls, 0);

    engine.PlayAction(record);  // the count's next alert takes the sound back
    engine.Stop(AlertOnStop::End);
    EXPECT_EQ(output.stopOutputCalls, 1);
}

// The idle timer is reset every 50 s of the boot-time clock, whatever the wall clock does.
TEST_F(EngineTest, IdleResetIgnoresTheWallClock)
{
    engine.ResetIdleTimerIfDue();
    clock.AdvanceMs(20000);
    engine.ResetIdleTimerIfDue();
    EXPECT_EQ(output.idleResets.size(), 1u);
    clock.ShiftWallMs(-3600000);
    engine.ResetIdleTimerIfDue();
    clock.ShiftWallMs(7200000);
    engine.ResetIdleTimerIfDue();
    EXPECT_EQ(output.idleResets.size(), 1u);
    clock.AdvanceMs(30000);
    engine.ResetIdleTimerIfDue();
    EXPECT_EQ(output.idleResets.size(), 2u);
}

// Steps of the wall clock forward and back move no end point: a count of 60 s ends 60 s
// after its start, and shows the same values on the way, in either direction of count.
TEST_F(EngineTest, ClockStepsMoveNoEndPoint)
{
    const int64_t steps[] = {1000, -1000, 3000, -3000, 3600000, -3600000};
    for (const int64_t step : steps) {
        SCOPED_TRACE(step);
        CTimerEngine down(clock, &output);
        CTimerEngine up(clock, &output);
        const int64_t start = clock.BootMs();
        down.Start(window.Handle(), 60000, 60000, CountDirection::Down, ValueSide::BeforeEnd,
                   Period::Once);
        up.Start(window.Handle(), 0, 0, CountDirection::Up, ValueSide::BeforeEnd, Period::Once);
        uint32_t value = 60000;
        uint32_t upValue = 0;
        bool pastEnd = false;
        bool upPastEnd = false;
        int64_t endedAfter = -1;
        for (int tick = 1; tick <= 400 && endedAfter < 0; ++tick) {
            clock.AdvanceMs(200);
            if (tick == 50)
                clock.ShiftWallMs(step);
            up.Update(upValue, upPastEnd, 0);
            if (down.Update(value, pastEnd, 0) == 1)
                endedAfter = clock.BootMs() - start;
            if (endedAfter < 0) {
                EXPECT_EQ(value, 60000 - (clock.BootMs() - start) / 1000 * 1000);
                EXPECT_EQ(upValue, (clock.BootMs() - start) / 1000 * 1000);
            }
        }
        EXPECT_EQ(endedAfter, 60000);
        EXPECT_FALSE(upPastEnd);
        down.Stop(AlertOnStop::KeepPlaying);
        up.Stop(AlertOnStop::KeepPlaying);
        clock.ShiftWallMs(-step);
    }
}

TEST_F(EngineTest, ValuesStayWithinTheirFields)
{
    engine.Start(window.Handle(), 0, 0, CountDirection::Up, ValueSide::BeforeEnd, Period::Once);
    uint32_t value = 0;
    bool pastEnd = false;
    clock.SuspendMs(int64_t{100} * 24 * 3600 * 1000);  // a hundred days
    Run(200, value, pastEnd);
    EXPECT_EQ(value, CTimerEngine::MAX_VALUE_MS);
    EXPECT_EQ(engine.GetElapsed(), INT32_MAX);
}

namespace {

// Seen, the tick comes a few ms after each boundary of the count's own seconds (its start
// plus k s), wherever within a second of the wall clock Start was pressed, and nowhere
// between: the value changes only there. A change of the wall clock moves none of it.
TEST_F(EngineTest, TickComesAtTheCountsOwnSeconds)
{
    const int64_t startPlaces[] = {0, 4, 20, 123, 999};
    for (const int64_t place : startPlaces) {
        SCOPED_TRACE(place);
        CTimerEngine engine(clock, &output);
        clock.SetUtcMs(1'700'000'000'000 + place);
        const int64_t start = clock.BootMs();
        const int id = engine.Start(window.Handle(), 60000, 60000, CountDirection::Down,
                                    ValueSide::BeforeEnd, Period::Once);
        ASSERT_GT(id, 0);
        uint32_t value = 60000;
        bool pastEnd = false;
        for (int second = 1; second <= 5; ++second) {
            // The timer's wait, and a tick that comes a little late.
            clock.AdvanceMs(window.timers[id] + (second == 3 ? 9 : 0));
            EXPECT_EQ(clock.BootMs() - start,
                      second * 1000 + CTimerEngine::TICK_PHASE_MS + (second == 3 ? 9 : 0));
            engine.Update(value, pastEnd, 0);
            EXPECT_EQ(value, 60000u - second * 1000u);
            if (second == 2)
                clock.ShiftWallMs(-70);
            if (second == 4)
                clock.ShiftWallMs(3600000);
            engine.PlanNextTick(0);
        }
        engine.Stop(AlertOnStop::KeepPlaying);
    }
}

// A tick timer whose interval does not divide a second (a preview's) is left alone.
TEST_F(EngineTest, TickOfAnotherIntervalIsNotPhased)
{
    clock.SetUtcMs(1'700'000'000'123);
    const int id = engine.Start(window.Handle(), 60000, 60000, CountDirection::Down,
                                ValueSide::BeforeEnd, Period::Once, 300);
    EXPECT_EQ(window.timers[id], 300u);
    clock.AdvanceMs(300);
    engine.PlanNextTick(0);
    EXPECT_EQ(window.timers[id], 300u);
}

}  // namespace

TEST_F(EngineTest, AddTimeMovesTheEndPointByExactlyTheTimeAdded)
{
    const struct
    {
        int64_t add;
        int64_t left;  // seconds left after the move, the 2 s run taken off the 5 min
    } cases[] = {
        {60, 358},
        {-60, 238},
        {0, 298},
        // Never below 0 s left: the end point is the second now begun, reached at once.
        {-600, 0},
        // Never past what the 32-bit value holds.
        {int64_t(CTimerEngine::MAX_VALUE_MS / 1000) + 5, int64_t(CTimerEngine::MAX_VALUE_MS / 1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.add);
        engine.Stop(AlertOnStop::KeepPlaying);
        output.wakeUps.clear();
        output.cancelWakeUps = 0;
        ASSERT_GE(engine.Start(window.Handle(), 300000, 300000, CountDirection::Down,
                               ValueSide::BeforeEnd, Period::Once),
                  0);
        uint32_t value = 300000;
        bool pastEnd = false;
        Run(2600, value, pastEnd);
        ASSERT_EQ(value, 298000u);
        const int64_t endBefore = engine.EndPointMs();
        EXPECT_EQ(engine.AddTime(c.add, false), c.left);
        if (c.left > 0 && c.left < int64_t(CTimerEngine::MAX_VALUE_MS / 1000)) {
            EXPECT_EQ(engine.EndPointMs() - endBefore, c.add * 1000);
        }
        // The wake-up follows the end point; one now due is withdrawn, the tick reaches it.
        ASSERT_FALSE(output.wakeUps.empty());
        if (c.left == 0) {
            EXPECT_EQ(output.cancelWakeUps, 1);
        } else {
            EXPECT_EQ(int64_t(output.wakeUps.back()),
                      std::clamp<int64_t>(engine.EndPointMs() - clock.BootMs(), 0,
                                          CTimerEngine::MAX_VALUE_MS));
        }
        // A read now gives the new time left, and an end point now due is reached.
        EXPECT_EQ(engine.IsUpdateDue(), true);
        EXPECT_EQ(engine.Update(value, pastEnd, 0), c.left == 0 ? 1 : 0);
        EXPECT_EQ(value, uint32_t(c.left * 1000));
    }
}

TEST_F(EngineTest, AddTimeIsRefusedWithoutTimeLeft)
{
    uint32_t value = 0;
    bool pastEnd = false;
    // Stopped.
    EXPECT_EQ(engine.AddTime(60, false), -1);
    // Counting up.
    engine.Start(window.Handle(), 0, 0, CountDirection::Up, ValueSide::BeforeEnd, Period::Once);
    EXPECT_EQ(engine.AddTime(60, false), -1);
    engine.Stop(AlertOnStop::KeepPlaying);
    // Past the end point.
    engine.Start(window.Handle(), 5000, 10000, CountDirection::Down, ValueSide::PastEnd,
                 Period::Once);
    Run(1000, value, pastEnd);
    EXPECT_EQ(engine.AddTime(60, false), -1);
    engine.Stop(AlertOnStop::KeepPlaying);
    // Repeat, whose periods keep the set length.
    engine.Start(window.Handle(), 10000, 10000, CountDirection::Down, ValueSide::BeforeEnd,
                 Period::Repeat);
    const int64_t end = engine.EndPointMs();
    EXPECT_EQ(engine.AddTime(60, true), -1);
    EXPECT_EQ(engine.EndPointMs(), end);
}
