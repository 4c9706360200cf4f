// SPDX-License-Identifier: GPL-3.0-or-later
#include "VectorCountModeList.h"
#include "res/ResourceIds.h"
#include "tests/support/CountFixture.h"

#include "platform/resource/ResourceModule.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr uint32_t SECOND = 1000;
constexpr uint32_t MINUTE = 60 * SECOND;

// What a count set to setMs and started in mode does over runMs on 200 ms ticks.
struct EndPointCase
{
    const char* name;
    uint32_t setMs;
    uint32_t mode;
    uint32_t snoozeMs;
    int64_t runMs;
    std::vector<int64_t> alertsAtMs;  // since the start
    int64_t stoppedAtMs;              // -1: still running at the end
    bool pastEnd;
    uint32_t valueMs;
    int32_t repeatCount;
    std::vector<uint32_t> wakeUps;
};

const EndPointCase END_POINT_CASES[] = {
    {"Stop", MINUTE, COUNT_MODE_STOP, 0, 70000, {60000}, 60000, true, 0, 0, {60000}},
    {"ContinueAlertsOnce",
     10 * SECOND,
     COUNT_MODE_CONTINUE,
     0,
     30000,
     {10000},
     -1,
     true,
     20 * SECOND,
     0,
     {10000}},
    {"SnoozeEveryInterval",
     MINUTE,
     COUNT_MODE_SNOOZE,
     5 * MINUTE,
     1000000,
     {60000, 360000, 660000, 960000},
     -1,
     true,
     940 * SECOND,
     0,
     {60000, 300000, 300000, 300000, 300000}},
    {"RepeatKeepsPeriod",
     10 * SECOND,
     COUNT_MODE_REPEAT,
     0,
     35000,
     {10000, 20000, 30000},
     -1,
     false,
     5 * SECOND,
     3,
     {10000, 10000, 10000, 10000}},
    {"CountUpFromNothing", 0, COUNT_MODE_COUNT_UP, 0, 3600000, {}, -1, false, 3600 * SECOND, 0, {}},
    {"CountUpFromSetValue",
     MINUTE,
     COUNT_MODE_COUNT_UP,
     0,
     30000,
     {},
     -1,
     false,
     90 * SECOND,
     0,
     {}},
    // A Repeat with nothing to repeat counts up from 0.
    {"RepeatWithNothingSet", 0, COUNT_MODE_REPEAT, 0, 20000, {}, -1, false, 20 * SECOND, 0, {}},
};

class EndPointTest : public CountFixture, public ::testing::WithParamInterface<EndPointCase>
{
};

}  // namespace

TEST_P(EndPointTest, AlertsAndStateOnTheManualClock)
{
    const EndPointCase& c = GetParam();
    if (c.setMs)
        Set(c.setMs);
    ASSERT_GE(Start(c.mode, c.snoozeMs), 256);
    const int64_t stopped = RunFor(c.runMs);

    EXPECT_EQ(stopped, c.stoppedAtMs);
    EXPECT_THAT(AlertTimes(), ElementsAreArray(c.alertsAtMs));
    EXPECT_EQ(engine.IsRunning(), c.stoppedAtMs < 0);
    EXPECT_EQ(count.IsPastEnd(), c.pastEnd);
    EXPECT_EQ(count.GetCountValue(), c.valueMs);
    EXPECT_EQ(engine.GetRepeatCount(), c.repeatCount);
    EXPECT_THAT(output.wakeUps, ElementsAreArray(c.wakeUps));
    for (const auto& play : output.plays) {
        EXPECT_EQ(play.record, &endAction);
        EXPECT_EQ(play.owner, window.Handle());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, EndPointTest, ::testing::ValuesIn(END_POINT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Wherever within a second of the wall clock the count starts, a minute ends 60 s later, and
// the display leaves 01:00 1 s after the start: the count's seconds are its own.
TEST_F(CountFixture, MinuteEndsSixtySecondsAfterTheStart)
{
    for (int phaseMs : {0, 1, 200, 500, 999}) {
        SCOPED_TRACE(phaseMs);
        clock.SetUtcMs((START_UTC_S + 100) * 1000 + phaseMs);
        count.ClearCount();
        output.plays.clear();
        Set(MINUTE);
        ASSERT_GE(Start(COUNT_MODE_STOP), 0);

        int64_t firstChange = -1;
        int64_t stoppedAt = -1;
        while (clock.BootMs() - startMs < 61000) {
            const int stopped = Tick();
            if (firstChange < 0 && count.GetCountValue() == 59 * SECOND)
                firstChange = clock.BootMs() - startMs;
            if (stopped) {
                stoppedAt = clock.BootMs() - startMs;
                break;
            }
        }
        EXPECT_EQ(firstChange, 1000);
        EXPECT_EQ(stoppedAt, 60000);
        EXPECT_EQ(output.plays.size(), 1u);
        EXPECT_FALSE(count.IsValueSet());
        EXPECT_FALSE(count.IsCountBusy(Busy::Counting));
        // RESTORE_START_TIME: the set time shows again once the alert has ended.
        count.RestoreStartTime();
        EXPECT_EQ(count.GetCountValue(), MINUTE);
        EXPECT_FALSE(count.IsPastEnd());
    }
}

// A count paused (Stop) and started again goes on within the second it was paused in: its
// value changes, and it ends, as if the pause had not been, while the value shown stays whole
// seconds. A time entered during the pause starts whole.
TEST_F(CountFixture, APauseKeepsThePartOfASecondThatRan)
{
    struct Case
    {
        const char* name;
        uint32_t mode;
        int64_t runMs;         // before the pause
        bool enterTime;        // the same time entered again during the pause
        uint32_t valueShown;   // while paused
        int64_t nextChangeMs;  // after the resume
        int64_t endMs;         // after the resume; -1 for none within 15 s
    };
    const Case cases[] = {
        {"Stop, 3.4 s into 10", COUNT_MODE_STOP, 3400, false, 7 * SECOND, 600, 6600},
        {"Stop, in its first second", COUNT_MODE_STOP, 400, false, 10 * SECOND, 600, 9600},
        {"Stop, a time entered", COUNT_MODE_STOP, 3400, true, 10 * SECOND, 1000, 10000},
        {"Count Up, 2.6 s from 10", COUNT_MODE_COUNT_UP, 2600, false, 12 * SECOND, 400, -1},
        {"Continue, 1.3 s past the end", COUNT_MODE_CONTINUE, 11300, false, 1 * SECOND, 700, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        count.StopCount(AlertOnStop::End);
        count.ClearCount();
        Set(10 * SECOND);
        ASSERT_GE(Start(c.mode), 0);
        for (int64_t ms = 0; ms < c.runMs; ms += 100) {
            clock.AdvanceMs(100);
            count.OnCountTick();
        }
        count.StopCount(AlertOnStop::End);
        if (c.enterTime) {
            count.ClearCount();
            Set(10 * SECOND);
        }
        EXPECT_EQ(count.GetCountValue(), c.valueShown);
        clock.AdvanceMs(5000);
        output.wakeUps.clear();
        ASSERT_GE(Start(c.mode), 0);
        if (c.endMs > 0) {
            ASSERT_EQ(output.wakeUps.size(), 1u);
            EXPECT_EQ(output.wakeUps[0], uint32_t(c.endMs));
        }
        int64_t change = -1;
        int64_t end = -1;
        for (int64_t ms = 1; ms <= 15000 && end < 0; ++ms) {
            clock.AdvanceMs(1);
            if (count.OnCountTick() == 1)
                end = ms;
            if (change < 0 && count.GetCountValue() != c.valueShown)
                change = ms;
        }
        EXPECT_EQ(change, c.nextChangeMs);
        EXPECT_EQ(end, c.endMs);
    }
}

TEST_F(CountFixture, StopStopsTheTickTimerAndWithdrawsTheWakeUp)
{
    Set(MINUTE);
    const int id = Start(COUNT_MODE_STOP);
    ASSERT_EQ(window.timers.count(static_cast<uint32_t>(id)), 1u);
    // The first tick comes when the value first changes, a few ms after it.
    EXPECT_EQ(window.timers[static_cast<uint32_t>(id)], 1000u + CTimerEngine::TICK_PHASE_MS);
    RunFor(61000);
    EXPECT_TRUE(window.timers.empty());
    EXPECT_EQ(engine.GetTickTimerId(), 0u);
    EXPECT_EQ(output.cancelWakeUps, 1);
}

// A count whose end point sounds makes the sound device ready half a minute before the end
// point (at its start when the end point is nearer), also when nobody sees it and its ticks
// come only when something is due, and keeps it until it stops; at a Stop end point it is let
// go only once the alert has taken it. A count without a sound holds nothing.
TEST_F(CountFixture, TheSoundDeviceIsReadyFromHalfAMinuteBeforeASoundingEndPoint)
{
    const struct
    {
        const char* name;
        uint32_t playMode;
        uint32_t soundType;
        uint32_t countMs;
        bool unseen;
        int preparesAtStart;
        int prepares;  // from SOUND_LEAD_MS before the end point on
    } cases[] = {
        {"sound", CActionRecord::PLAY_SOUND, CActionRecord::SOUND_BUILTIN, MINUTE, false, 0, 1},
        {"sound, unseen", CActionRecord::PLAY_SOUND, CActionRecord::SOUND_BUILTIN, 10 * MINUTE,
         true, 0, 1},
        {"short count", CActionRecord::PLAY_SOUND, CActionRecord::SOUND_BUILTIN, 10 * SECOND,
         false, 1, 1},
        {"sound off", CActionRecord::PLAY_LED, CActionRecord::SOUND_BUILTIN, MINUTE, false, 0, 0},
        {"no sound chosen", CActionRecord::PLAY_SOUND, CActionRecord::SOUND_NONE, MINUTE, false,
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        count.ClearCount();
        output = CFakeEngineOutput(&clock);
        endAction.m_playMode = c.playMode;
        endAction.m_soundType = c.soundType;
        engine.SetUnseen(c.unseen);
        Set(c.countMs);
        const int id = Start(COUNT_MODE_STOP);
        ASSERT_GE(id, 0);
        EXPECT_EQ(output.soundPrepares, c.preparesAtStart);
        // Ticks only when the engine asks for one.
        while (output.plays.empty() && clock.BootMs() - startMs < int64_t(c.countMs) + SECOND) {
            const int64_t left = startMs + c.countMs - clock.BootMs();
            if (left > CTimerCount::SOUND_LEAD_MS) {
                EXPECT_EQ(output.soundPrepares, c.preparesAtStart) << left << " ms before the end";
            }
            ASSERT_EQ(window.timers.count(uint32_t(id)), 1u);
            clock.AdvanceMs(window.timers[uint32_t(id)]);
            count.OnCountTick();
        }
        ASSERT_EQ(output.plays.size(), 1u);
        EXPECT_EQ(output.soundPrepares, c.prepares);
        EXPECT_EQ(output.soundReleases, 1);
        EXPECT_EQ(output.playsAtSoundRelease, 1u) << "let go before the alert took it";
        engine.SetUnseen(false);
    }

    // Repeat rings on the kept device period after period; the user's Stop lets it go, and a
    // resumed count takes it again when its end point comes near.
    count.ClearCount();
    output = CFakeEngineOutput(&clock);
    endAction.m_playMode = CActionRecord::PLAY_SOUND;
    endAction.m_soundType = CActionRecord::SOUND_BUILTIN;
    Set(MINUTE);
    ASSERT_GE(Start(COUNT_MODE_REPEAT), 0);
    RunFor(2 * MINUTE + 500);
    EXPECT_EQ(output.plays.size(), 2u);
    EXPECT_EQ(output.soundPrepares, 1);
    EXPECT_EQ(output.soundReleases, 0);
    const CountSnapshot snapshot = count.Snapshot();
    count.StopCount(AlertOnStop::End);
    EXPECT_EQ(output.soundReleases, 1);
    ASSERT_GE(count.ResumeCount(window.Handle(), snapshot), 0);
    EXPECT_EQ(output.soundPrepares, 1);
    RunFor(MINUTE - CTimerCount::SOUND_LEAD_MS);
    EXPECT_EQ(output.soundPrepares, 2);
    count.StopCount(AlertOnStop::End);
    EXPECT_EQ(output.soundReleases, 2);
}

// The Repeat restart shows the end point (0) for one second before the new period.
TEST_F(CountFixture, RepeatHoldsTheDisplayAtZeroForOneSecond)
{
    Set(10 * SECOND);
    Start(COUNT_MODE_REPEAT);
    RunFor(10000);  // the tick of the end point
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(count.GetCountValue(), 0u);
    for (int i = 0; i < 4; ++i) {
        Tick();
        EXPECT_EQ(count.GetCountValue(), 0u) << "tick " << i;
        EXPECT_TRUE(count.IsDisplayHeld());
    }
    Tick();  // 1000 ms after the restart
    EXPECT_FALSE(count.IsDisplayHeld());
    EXPECT_EQ(count.GetCountValue(), 9 * SECOND);
    EXPECT_EQ(engine.GetRepeatCount(), 1);

    // A stop during a period keeps the value; at 0 the set value comes back.
    count.StopCount(AlertOnStop::KeepPlaying);
    EXPECT_EQ(count.GetCountValue(), 9 * SECOND);
}

TEST_F(CountFixture, PauseAfterTwentySecondsResumesAtFortyLeft)
{
    Set(MINUTE);
    Start(COUNT_MODE_STOP);
    RunFor(20000);
    count.StopCount(AlertOnStop::KeepPlaying);
    EXPECT_EQ(count.GetCountValue(), 40 * SECOND);
    EXPECT_EQ(engine.GetAccumulated(), 20000);
    EXPECT_FALSE(count.IsCountBusy(Busy::CountingOrPlaying));

    // The pause itself does not count: a minute passes without ticks.
    clock.AdvanceMs(60000);
    count.OnCountTick();  // a tick left in the queue changes nothing
    EXPECT_EQ(count.GetCountValue(), 40 * SECOND);

    Start(COUNT_MODE_STOP);
    Tick();
    EXPECT_EQ(count.GetCountValue(), 40 * SECOND);
    EXPECT_EQ(engine.GetElapsed(), 20000);
    EXPECT_EQ(RunFor(41000), 40000);
    EXPECT_EQ(engine.GetElapsed(), 60000);
    EXPECT_EQ(output.plays.size(), 1u);
}

// A start from the full set value clears the elapsed time; a resume carries it on.
TEST_F(CountFixture, FreshStartClearsTheCounters)
{
    Set(MINUTE);
    Start(COUNT_MODE_STOP);
    RunFor(10000);
    count.StopCount(AlertOnStop::KeepPlaying);
    count.RestoreStartTime();
    Start(COUNT_MODE_STOP);
    Tick();
    EXPECT_EQ(engine.GetElapsed(), 0);
}

// A suspend stops only the tick count: the count has gone on meanwhile and does not stop.
TEST_F(CountFixture, SuspendKeepsTheCountGoing)
{
    Set(MINUTE);
    Start(COUNT_MODE_STOP);
    RunFor(10000);
    EXPECT_EQ(count.GetCountValue(), 50 * SECOND);
    clock.SuspendMs(30000);
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(count.GetCountValue(), 20 * SECOND);
    EXPECT_TRUE(engine.IsRunning());
    EXPECT_TRUE(output.plays.empty());

    // Waking after the end point (within the late limit) alerts on the first tick.
    clock.SuspendMs(5 * 60 * 1000);
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(output.plays.size(), 1u);
}

// The wall clock stepped forward or back during a count moves none of its alerts, in any
// mode; the time-change flag only has the running count written again.
TEST_F(CountFixture, ClockStepsMoveNoAlert)
{
    struct Case
    {
        uint32_t mode;
        uint32_t snoozeMs;
        std::vector<int64_t> alerts;  // since the start, in ms
    };
    const Case cases[] = {
        {COUNT_MODE_STOP, 0, {10000}},
        {COUNT_MODE_CONTINUE, 0, {10000}},
        {COUNT_MODE_REPEAT, 0, {10000, 20000, 30000}},
        {COUNT_MODE_SNOOZE, 10 * SECOND, {10000, 20000, 30000}},
    };
    const int64_t steps[] = {1000, -1000, 3000, -3000, 3600000, -3600000};
    for (const Case& c : cases) {
        for (const int64_t step : steps) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " step " << step);
            count.StopCount(AlertOnStop::End);
            count.ClearCount();
            output.plays.clear();
            int changes = 0;
            count.SetChangeHandler([&changes] { ++changes; });
            Set(10 * SECOND);
            Start(c.mode, c.snoozeMs);
            RunFor(4000);
            clock.ShiftWallMs(step);
            watch.SetTimeChanged();
            const int before = changes;
            RunFor(200);
            EXPECT_EQ(changes, before + 1) << "the stored count is written again";
            EXPECT_FALSE(count.IsTimeChanged());
            EXPECT_TRUE(engine.IsRunning());
            RunFor(31000 - 4200);
            EXPECT_EQ(AlertTimes(), c.alerts);
            count.SetChangeHandler(nullptr);
        }
    }
}

TEST_F(CountFixture, BacklightAndIdleResetFollowTheOptions)
{
    count.SetPlayBackLightOff(true);
    count.SetPlayNoSuspend(true);
    Set(2 * MINUTE);
    Start(COUNT_MODE_STOP);
    EXPECT_EQ(output.backlightHolds, 1);
    RunFor(121000);
    // The first tick resets, then every 50 s of the wall clock (in its whole seconds).
    ASSERT_EQ(output.idleResets.size(), 3u);
    EXPECT_EQ(output.idleResets[1] / 1000 - output.idleResets[0] / 1000, 50);
    EXPECT_EQ(output.idleResets[2] / 1000 - output.idleResets[1] / 1000, 50);
    // The end point gives the backlight back.
    EXPECT_GE(output.backlightReleases, 1);
}

// A stopped count lets the machine go idle at once; the next count keeps it awake from its
// first tick, not only once the 50 s since the last reset have passed.
TEST_F(CountFixture, StopLetsTheMachineIdleAndTheNextCountResetsAtOnce)
{
    count.SetPlayNoSuspend(true);
    Set(2 * MINUTE);
    Start(COUNT_MODE_STOP);
    RunFor(10000);
    ASSERT_EQ(output.idleResets.size(), 1u);
    count.StopCount(AlertOnStop::End);
    EXPECT_EQ(output.idleReleases, 1);

    clock.AdvanceMs(5000);
    Start(COUNT_MODE_STOP);
    Tick();
    ASSERT_EQ(output.idleResets.size(), 2u);
    EXPECT_EQ(output.idleResets[1] - output.idleResets[0], 15000);
}

TEST_F(CountFixture, StartRefusedWhenAnAlertDoesNotEnd)
{
    Set(MINUTE);
    output.outputActive = true;
    output.stopEndsOutput = false;
    output.mutexAvailable = false;
    EXPECT_EQ(Start(COUNT_MODE_STOP), -1);
    EXPECT_FALSE(count.IsCountBusy(Busy::Counting));
    EXPECT_TRUE(count.IsCountBusy(Busy::CountingOrPlaying));
    EXPECT_THAT(output.mutexWaits, ElementsAre(20000u));
    // The wake-up registered for it is withdrawn, and the backlight is not held.
    EXPECT_EQ(output.cancelWakeUps, 1);
    EXPECT_EQ(output.backlightHolds, 0);
    EXPECT_TRUE(window.timers.empty());
}

TEST_F(CountFixture, PresetTimesAddAndSubtract)
{
    Set(5 * SECOND);
    EXPECT_FALSE(count.AddPresetTime(10 * SECOND, false));
    EXPECT_EQ(count.GetCountValue(), 15 * SECOND);
    EXPECT_EQ(count.GetSetValue(), 15 * SECOND);
    count.ClearCount();
    Set(5 * SECOND);
    count.AddPresetTime(10 * SECOND, true);
    EXPECT_EQ(count.GetCountValue(), 0u);
    EXPECT_FALSE(count.IsValueSet());

    // Entering a time while Count Up is selected asks the panel to switch to Stop.
    count.SetCountMode(COUNT_MODE_COUNT_UP, 0);
    EXPECT_TRUE(count.AddPresetTime(SECOND, false));
    EXPECT_TRUE(count.PushTenKeyDigit(1));
    count.SetResetUpCount(false);
    EXPECT_FALSE(count.AddPresetTime(SECOND, false));

    // Sums stay in the 32-bit field instead of wrapping round to a short time.
    for (int i = 0; i < 2000; ++i)
        count.AddPresetTime(3600000u, false);
    EXPECT_EQ(count.GetCountValue(), CTimerEngine::MAX_VALUE_MS);
}

TEST_F(CountFixture, EnteringATimePastTheEndStartsFromZero)
{
    Set(10 * SECOND);
    Start(COUNT_MODE_CONTINUE);
    RunFor(15000);
    count.StopCount(AlertOnStop::KeepPlaying);
    ASSERT_TRUE(count.IsPastEnd());
    count.AddPresetTime(MINUTE, false);
    EXPECT_FALSE(count.IsPastEnd());
    EXPECT_EQ(count.GetCountValue(), MINUTE);
    EXPECT_EQ(engine.GetElapsed(), 0);
}

TEST_F(CountFixture, TenKeyEntrySplitsTheValueWithinTheLength)
{
    Set((12 * 3600 + 34 * 60 + 56) * SECOND);
    count.SetTenKeyEntry(true);
    // Length 4: the hour digits are not part of the entry.
    EXPECT_EQ(count.GetTenKeyDigit(5), 0);
    EXPECT_EQ(count.GetTenKeyDigit(4), 0);
    EXPECT_EQ(count.GetTenKeyDigit(3), 3);
    EXPECT_EQ(count.GetTenKeyDigit(0), 6);
    count.SetTenKeyEntry(true);  // no change when already open
    count.SetTenKeyEntry(false);
    EXPECT_EQ(count.GetCountValue(), (34 * 60 + 56) * SECOND);

    count.ClearCount();
    count.SetTenKeyLength(6);
    Set(12 * 3600 * SECOND);
    count.SetTenKeyEntry(true);
    EXPECT_EQ(count.GetTenKeyDigit(5), 1);
    EXPECT_EQ(count.GetTenKeyDigit(4), 2);
}

// The mode change of a count standing past its end point in Continue or Snooze keeps the
// distance of the next alert. The count was set to 10 s; it runs in fromMode with fromSnooze
// for runMs and then takes toMode with toSnooze.
namespace {

struct ModeChangeCase
{
    const char* name;
    uint32_t fromMode;
    uint32_t fromSnooze;
    int64_t runMs;
    uint32_t toMode;
    uint32_t toSnooze;
    uint32_t offsetAfter;   // the new snooze offset
    uint32_t wakeUpAfter;   // the wake-up scheduled by the change (0: none)
    uint32_t alertedAfter;  // the end-point record's alerted flag
    int64_t nextAlertAtMs;  // since the start; -1: none within 400 s
};

const ModeChangeCase MODE_CHANGE_CASES[] = {
    // 20 s past the end of a 1-minute snooze: the next alert 3 minutes past the end.
    {"LongerSnoozeBeforeTheFirstSnooze", COUNT_MODE_SNOOZE, MINUTE, 30000, COUNT_MODE_SNOOZE,
     3 * MINUTE, 3 * MINUTE, 160 * SECOND, 0, 190000},
    // 70 s past the end, one snooze alert given at 60 s: 30 s after that one.
    {"ShorterSnoozeAfterASnooze", COUNT_MODE_SNOOZE, MINUTE, 80000, COUNT_MODE_SNOOZE, 30 * SECOND,
     90 * SECOND, 20 * SECOND, 0, 100000},
    // The new interval has passed since the last alert already: one interval from now.
    {"SnoozeShorterThanTimeSinceLastAlert", COUNT_MODE_SNOOZE, MINUTE, 80000, COUNT_MODE_SNOOZE,
     5 * SECOND, 75 * SECOND, 5 * SECOND, 0, 85000},
    {"ContinueToSnooze", COUNT_MODE_CONTINUE, 0, 30000, COUNT_MODE_SNOOZE, MINUTE, MINUTE,
     40 * SECOND, 0, 70000},
    // To Continue: the alert of this end point counts as given.
    {"SnoozeToContinue", COUNT_MODE_SNOOZE, MINUTE, 30000, COUNT_MODE_CONTINUE, 0, 20 * SECOND, 0,
     1, -1},
    // To Stop: the end point is reached at once and the count stops with its alert.
    {"SnoozeToStop", COUNT_MODE_SNOOZE, MINUTE, 30000, COUNT_MODE_STOP, 0, 20 * SECOND, 0, 0,
     30200},
};

class ModeChangeTest : public CountFixture, public ::testing::WithParamInterface<ModeChangeCase>
{
};

}  // namespace

TEST_P(ModeChangeTest, PastEndOffsets)
{
    const ModeChangeCase& c = GetParam();
    Set(10 * SECOND);
    Start(c.fromMode, c.fromSnooze);
    RunFor(c.runMs);
    ASSERT_TRUE(count.IsPastEnd());
    const size_t alertsBefore = output.plays.size();
    const size_t wakeUpsBefore = output.wakeUps.size();

    uint32_t next = 12345;
    EXPECT_EQ(count.SetCountMode(c.toMode, c.toSnooze, &next), 1);
    EXPECT_EQ(count.GetSnoozeOffset(), c.offsetAfter);
    EXPECT_EQ(next, c.offsetAfter);
    EXPECT_EQ(count.GetMode(), c.toMode);
    EXPECT_EQ(count.GetSnoozeInterval(), c.toSnooze);
    EXPECT_EQ(endAction.m_alerted, c.alertedAfter);
    if (c.wakeUpAfter) {
        ASSERT_EQ(output.wakeUps.size(), wakeUpsBefore + 1);
        EXPECT_EQ(output.wakeUps.back(), c.wakeUpAfter);
    } else {
        EXPECT_EQ(output.wakeUps.size(), wakeUpsBefore);
    }

    RunFor(400000 - c.runMs);
    if (c.nextAlertAtMs < 0) {
        EXPECT_EQ(output.plays.size(), alertsBefore);
    } else {
        ASSERT_GT(output.plays.size(), alertsBefore);
        EXPECT_EQ(AlertTimes()[alertsBefore], c.nextAlertAtMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ModeChangeTest, ::testing::ValuesIn(MODE_CHANGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the machine is still set to wake for an alert after a mode change past the end
// point: only while an alert is still to come. The count was set to 10 s and ran 30 s in
// fromMode with fromSnooze (a Snooze of 1 minute has re-armed for 70 s by then).
namespace {

struct WakeUpAfterChangeCase
{
    const char* name;
    uint32_t fromMode;
    uint32_t fromSnooze;
    uint32_t toMode;
    uint32_t toSnooze;
    bool wakeUpInForce;
};

const WakeUpAfterChangeCase WAKE_UP_AFTER_CHANGE_CASES[] = {
    {"SnoozeToContinue", COUNT_MODE_SNOOZE, MINUTE, COUNT_MODE_CONTINUE, 0, false},
    {"SnoozeToZeroSnooze", COUNT_MODE_SNOOZE, MINUTE, COUNT_MODE_SNOOZE, 0, false},
    {"SnoozeToCountUp", COUNT_MODE_SNOOZE, MINUTE, COUNT_MODE_COUNT_UP, 0, false},
    {"SnoozeToLongerSnooze", COUNT_MODE_SNOOZE, MINUTE, COUNT_MODE_SNOOZE, 3 * MINUTE, true},
    {"ContinueToSnooze", COUNT_MODE_CONTINUE, 0, COUNT_MODE_SNOOZE, MINUTE, true},
};

class WakeUpAfterChangeTest : public CountFixture,
                              public ::testing::WithParamInterface<WakeUpAfterChangeCase>
{
};

}  // namespace

TEST_P(WakeUpAfterChangeTest, FollowsTheNextAlert)
{
    const WakeUpAfterChangeCase& c = GetParam();
    Set(10 * SECOND);
    Start(c.fromMode, c.fromSnooze);
    RunFor(30000);
    ASSERT_TRUE(count.IsPastEnd());
    count.SetCountMode(c.toMode, c.toSnooze);
    EXPECT_EQ(output.wakeUpInForce, c.wakeUpInForce);
}

INSTANTIATE_TEST_SUITE_P(Modes, WakeUpAfterChangeTest,
                         ::testing::ValuesIn(WAKE_UP_AFTER_CHANGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CountFixture, ModeChangeOutsideThePastEnd)
{
    uint32_t next = 7;
    EXPECT_EQ(count.SetCountMode(5, 0, &next), 0);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(count.GetMode(), COUNT_MODE_STOP);

    // A stopped count takes its value as the set value and starts its counters afresh.
    Set(MINUTE);
    Start(COUNT_MODE_STOP);
    RunFor(20000);
    count.StopCount(AlertOnStop::KeepPlaying);
    EXPECT_EQ(count.SetCountMode(COUNT_MODE_SNOOZE, MINUTE, &next), 1);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(count.GetSetValue(), 40 * SECOND);
    EXPECT_EQ(engine.GetElapsed(), 0);
    EXPECT_EQ(count.GetSnoozeInterval(), MINUTE);

    // Leaving Snooze before the end point drops the offset.
    Start(COUNT_MODE_SNOOZE, MINUTE);
    EXPECT_EQ(count.SetCountMode(COUNT_MODE_CONTINUE, 0, &next), 1);
    EXPECT_EQ(count.GetSnoozeOffset(), 0u);
    EXPECT_EQ(count.GetSetValue(), 40 * SECOND);  // unchanged while running
}

TEST_F(CountFixture, ResumingPastTheEndInContinueGivesNoSecondAlert)
{
    Set(10 * SECOND);
    Start(COUNT_MODE_CONTINUE);
    RunFor(15000);
    count.StopCount(AlertOnStop::KeepPlaying);
    ASSERT_EQ(output.plays.size(), 1u);
    Start(COUNT_MODE_CONTINUE);
    RunFor(10000);
    EXPECT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(count.GetCountValue(), 15 * SECOND);

    // Count Up from past the end: the time past the end shrinks to 0, then counts up.
    count.StopCount(AlertOnStop::KeepPlaying);
    Start(COUNT_MODE_COUNT_UP);
    RunFor(5000);
    EXPECT_TRUE(count.IsPastEnd());
    EXPECT_EQ(count.GetCountValue(), 10 * SECOND);
    RunFor(15000);
    EXPECT_FALSE(count.IsPastEnd());
    EXPECT_EQ(count.GetCountValue(), 5 * SECOND);
}

TEST_F(CountFixture, SnoozeOfZeroLengthAlertsOnce)
{
    Set(10 * SECOND);
    Start(COUNT_MODE_SNOOZE, 0);
    RunFor(20000);
    EXPECT_EQ(output.plays.size(), 1u);
}

TEST_F(CountFixture, FillCountModeListEntries)
{
    CVectorCountModeList list;
    count.FillCountModeList(list, COUNT_MODE_STOP, false);
    EXPECT_THAT(list.Data(), ElementsAre(-1, -2, -3, -5, 60000, 180000, 300000, 600000));
    EXPECT_EQ(list.Texts().at(0), LoadResString(IDS_MODE_STOP, "Non"));
    EXPECT_EQ(list.Texts().at(3), "---------");
    EXPECT_EQ(list.Texts().at(4), "Snooze 1");
    EXPECT_EQ(list.selected, 0);

    // The selection is kept across a refill.
    list.SetCurSel(6);
    count.FillCountModeList(list, COUNT_MODE_SNOOZE, false);
    EXPECT_EQ(list.selected, 6);

    // Count Up puts "Up Count" first and selects it.
    count.FillCountModeList(list, COUNT_MODE_COUNT_UP, false);
    EXPECT_THAT(list.Data(), ElementsAre(-4, -1, -2, -3, -5, 60000, 180000, 300000, 600000));
    EXPECT_EQ(list.selected, 0);

    // Past the end while counting: the short list.
    Set(SECOND);
    Start(COUNT_MODE_SNOOZE, 300000);
    RunFor(3000);
    ASSERT_TRUE(count.IsPastEnd());
    list.SetCurSel(7);  // the 5-minute entry
    count.FillCountModeList(list, COUNT_MODE_SNOOZE, true);
    EXPECT_THAT(list.Data(), ElementsAre(-2, -5, 60000, 180000, 300000, 600000));
    EXPECT_EQ(list.selected, 4);
    count.FillCountModeList(list, COUNT_MODE_COUNT_UP, true);
    EXPECT_THAT(list.Data(), ElementsAre(-4, -2, -5, 60000, 180000, 300000, 600000));
    EXPECT_EQ(list.Texts().at(1), LoadResString(IDS_MODE_COUNT_DOWN, "Count Down"));
}

TEST(CountModeData, ReadsEveryKindOfEntry)
{
    struct Row
    {
        int64_t data;
        bool ok;
        uint32_t mode;
        uint32_t snooze;
    };
    const Row rows[] = {
        {-1, true, COUNT_MODE_STOP, 0},
        {-2, true, COUNT_MODE_CONTINUE, 0},
        {-3, true, COUNT_MODE_REPEAT, 0},
        {-4, true, COUNT_MODE_COUNT_UP, 0},
        {300000, true, COUNT_MODE_SNOOZE, 300000},
        {-5, false, 0, 0},
        {0, false, 0, 0},
        {-99, false, 0, 0},
    };
    for (const Row& row : rows) {
        uint32_t mode = 0;
        uint32_t snooze = 0;
        EXPECT_EQ(CTimerCount::ReadCountModeData(row.data, mode, snooze), row.ok) << row.data;
        if (row.ok) {
            EXPECT_EQ(mode, row.mode);
            EXPECT_EQ(snooze, row.snooze);
        }
    }
}

TEST(CountModeData, SeparatorMovesInTheDirectionOfTravel)
{
    CVectorCountModeList list;
    for (int64_t data : {-1, -2, -3, -5, 60000, 180000})
        list.SetItemData(list.AddString("x"), data);
    EXPECT_EQ(CTimerCount::ResolveCountModeSelection(list, 3, 2), 4);  // moving down
    EXPECT_EQ(CTimerCount::ResolveCountModeSelection(list, 3, 4), 2);  // moving up
    EXPECT_EQ(CTimerCount::ResolveCountModeSelection(list, 1, 4), 1);  // no separator
    EXPECT_EQ(CTimerCount::ResolveCountModeSelection(list, -1, 0), -1);

    CVectorCountModeList edge;
    for (int64_t data : {-5, -1})
        edge.SetItemData(edge.AddString("x"), data);
    EXPECT_EQ(CTimerCount::ResolveCountModeSelection(edge, 0, 1), 1);  // clamped, turned round
}

// An end point found more than the limit late (10 min by default) is missed: told, not rung;
// one found 9 min late still rings, and a limit of 0 rings every one.
TEST_F(CountFixture, LateEndPointsAreMissedPastTheLimit)
{
    struct Case
    {
        uint32_t mode;
        int64_t lateMin;
        uint32_t limitMs;
        bool rings;
    };
    const Case cases[] = {
        {COUNT_MODE_STOP, 9, 10 * MINUTE, true},      {COUNT_MODE_STOP, 11, 10 * MINUTE, false},
        {COUNT_MODE_CONTINUE, 9, 10 * MINUTE, true},  {COUNT_MODE_CONTINUE, 11, 10 * MINUTE, false},
        {COUNT_MODE_REPEAT, 11, 10 * MINUTE, false},  {COUNT_MODE_SNOOZE, 11, 10 * MINUTE, false},
        {COUNT_MODE_STOP, 11, 0, true},               {COUNT_MODE_STOP, 180, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " late " << c.lateMin << " limit "
                                        << c.limitMs);
        CountOptions options = TestOptions();
        options.missedAfterMs = c.limitMs;
        count.SetOptions(options);
        count.StopCount(AlertOnStop::End);
        count.ClearCount();
        output.plays.clear();
        const uint32_t missedBefore = count.GetMissedCount();
        Set(MINUTE);
        Start(c.mode, c.mode == COUNT_MODE_SNOOZE ? 30 * MINUTE : 0);
        RunFor(30 * SECOND);
        // The machine sleeps through the end point.
        clock.SuspendMs(30 * SECOND + c.lateMin * MINUTE);
        Tick();
        EXPECT_EQ(output.plays.size(), c.rings ? 1u : 0u);
        EXPECT_EQ(count.GetMissedCount() - missedBefore, c.rings ? 0u : 1u);
        if (!c.rings) {
            EXPECT_GE(count.GetMissedLateMs(), c.lateMin * MINUTE);
            EXPECT_TRUE(count.MissedText(clock.NowUtcMs()).startsWith("Missed: ended at "))
                << count.MissedText(clock.NowUtcMs()).toStdString();
            EXPECT_TRUE(count.MissedText(clock.NowUtcMs()).endsWith(
                QStringLiteral("%1 min ago").arg(c.lateMin)));
        }
        // The count goes on as after a rung end point.
        EXPECT_EQ(engine.IsRunning(), c.mode != COUNT_MODE_STOP);
    }
    count.SetOptions(TestOptions());
}
