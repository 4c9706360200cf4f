// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/CountFixture.h"

#include <gmock/gmock.h>

#include <vector>

using ::testing::ElementsAreArray;

namespace {

constexpr uint32_t SECOND = 1000;
constexpr uint32_t MINUTE = 60 * SECOND;

// A count whose tick timer fires as the window's would: each tick comes after the wait the
// timer holds, counted from the tick before or from the moment the timer was set.
class UnseenCount : public CountFixture
{
protected:
    int ticks = 0;

    int StartUnseen(uint32_t mode, uint32_t snoozeMs = 0)
    {
        engine.SetUnseen(true);
        const int id = Start(mode, snoozeMs);
        Armed();
        return id;
    }

    // The timer was (perhaps) set again just now.
    void Armed()
    {
        if (window.timerStarts != m_starts) {
            m_starts = window.timerStarts;
            m_armedAt = clock.BootMs();
        }
    }

    // Runs the timer's ticks up to sinceStartMs after the start (or until the count stops);
    // the clock stays at the last tick.
    void RunUntil(int64_t sinceStartMs)
    {
        while (engine.IsRunning()) {
            const uint32_t wait = window.timers.at(engine.GetTickTimerId());
            const int64_t next = m_armedAt + wait;
            if (next - startMs > sinceStartMs)
                return;
            clock.AdvanceMs(next - clock.BootMs());
            ++ticks;
            count.OnCountTick();
            m_starts = window.timerStarts;
            m_armedAt = clock.BootMs();
        }
    }

    // The alerts' distances from the boundary of their second, counted in whole seconds from
    // the second the count started in: the second and the ms past its boundary.
    std::vector<std::pair<int64_t, int64_t>> AlertSeconds() const
    {
        const int64_t base = startMs - startMs % 1000;
        std::vector<std::pair<int64_t, int64_t>> seconds;
        for (const auto& play : output.plays)
            seconds.emplace_back((play.atBootMs - base) / 1000, (play.atBootMs - base) % 1000);
        return seconds;
    }

private:
    int m_starts = 0;
    int64_t m_armedAt = 0;
};

struct UnseenCase
{
    const char* name;
    uint32_t mode;
    uint32_t snoozeMs;
    uint32_t setMs;
    uint32_t checkPointMs;  // 0: none
    int64_t runMs;
    std::vector<int64_t> alertSeconds;  // since the start second
};

class UnseenModeTest : public UnseenCount, public ::testing::WithParamInterface<UnseenCase>
{
};

const UnseenCase UNSEEN_CASES[] = {
    {"Stop", COUNT_MODE_STOP, 0, 10 * SECOND, 4 * SECOND, 30000, {6, 10}},
    {"Continue", COUNT_MODE_CONTINUE, 0, 10 * SECOND, 0, 60000, {10}},
    {"Repeat", COUNT_MODE_REPEAT, 0, 15 * SECOND, 0, 50000, {15, 30, 45}},
    {"Snooze", COUNT_MODE_SNOOZE, MINUTE, 10 * SECOND, 0, 200000, {10, 70, 130, 190}},
    {"CountUp", COUNT_MODE_COUNT_UP, 0, 0, 25 * SECOND, 60000, {25}},
};

}  // namespace

// Unseen, every alert still comes within 200 ms of its second, while the timer wakes only
// for what is due (at most every UNSEEN_MAX_WAIT_S between them) instead of five times a
// second.
TEST_P(UnseenModeTest, AlertsOnTimeWithoutTheTick)
{
    const UnseenCase& c = GetParam();
    if (c.setMs)
        Set(c.setMs);
    if (c.checkPointMs)
        engine.AddCheckPoint(c.checkPointMs);
    ASSERT_GE(StartUnseen(c.mode, c.snoozeMs), 0);
    RunUntil(c.runMs);

    const auto alerts = AlertSeconds();
    std::vector<int64_t> seconds;
    for (const auto& [second, pastMs] : alerts) {
        seconds.push_back(second);
        EXPECT_LT(pastMs, 200) << "alert of second " << second;
    }
    EXPECT_THAT(seconds, ElementsAreArray(c.alertSeconds));
    const int64_t bound =
        c.runMs / (CTimerEngine::UNSEEN_MAX_WAIT_S * 1000) + 2 * int64_t(seconds.size()) + 2;
    EXPECT_LE(ticks, bound) << "a seen count ticks " << c.runMs / 200 << " times";
}

INSTANTIATE_TEST_SUITE_P(Modes, UnseenModeTest, ::testing::ValuesIn(UNSEEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Seen again in the middle of a wait, the count ticks at once with the value of the moment,
// and from there ticks at each of its own seconds.
TEST_F(UnseenCount, SeenAgainShowsTheValueAtOnceAndTicksAgain)
{
    Set(10 * MINUTE);
    ASSERT_GE(StartUnseen(COUNT_MODE_STOP), 0);
    RunUntil(95000);
    EXPECT_LT(ticks, 15);
    clock.AdvanceMs(startMs + 95500 - clock.BootMs());

    engine.SetUnseen(false);
    Armed();
    const uint32_t id = engine.GetTickTimerId();
    EXPECT_EQ(window.timers.at(id), 1u);
    const int before = ticks;
    RunUntil(95501);
    EXPECT_EQ(ticks, before + 1);
    EXPECT_EQ(count.GetCountValue(), (600 - 95) * SECOND);

    // Then once a second, a few ms after each of the count's seconds.
    RunUntil(98010);
    EXPECT_EQ(ticks - before, 4);
    EXPECT_EQ(window.timers.at(id), 1000u);
    EXPECT_EQ((clock.BootMs() - startMs) % 1000, CTimerEngine::TICK_PHASE_MS);
    EXPECT_EQ(count.GetCountValue(), (600 - 98) * SECOND);

    // Unseen once more, the next tick plans a wait to the next due moment: the next value
    // that is a multiple of ten seconds (5:00 at 100 s), then ten seconds.
    engine.SetUnseen(true);
    RunUntil(100010);
    EXPECT_EQ(count.GetCountValue(), 500 * SECOND);
    EXPECT_EQ(window.timers.at(id), 10000u);
    EXPECT_TRUE(output.plays.empty());
}

// The idle timer is reset every 50 s of the wall clock while unseen, as while seen.
TEST_F(UnseenCount, IdleResetsKeepTheirPeriod)
{
    count.SetPlayNoSuspend(true);
    Set(2 * MINUTE);
    ASSERT_GE(StartUnseen(COUNT_MODE_STOP), 0);
    RunUntil(121000);
    ASSERT_EQ(output.idleResets.size(), 3u);
    EXPECT_EQ(output.idleResets[1] / 1000 - output.idleResets[0] / 1000, 50);
    EXPECT_EQ(output.idleResets[2] / 1000 - output.idleResets[1] / 1000, 50);
    EXPECT_EQ(output.plays.size(), 1u);
    EXPECT_LT(ticks, 20);
}

// A mode changed while unseen moves the planned wait to the new next alert.
TEST_F(UnseenCount, ModeChangePastTheEndMovesTheWait)
{
    Set(10 * SECOND);
    ASSERT_GE(StartUnseen(COUNT_MODE_SNOOZE, 3 * MINUTE), 0);
    RunUntil(20000);
    ASSERT_EQ(output.plays.size(), 1u);
    ASSERT_EQ(count.SetCountMode(COUNT_MODE_SNOOZE, MINUTE), 1);
    Armed();
    RunUntil(75000);
    const auto alerts = AlertSeconds();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].first, 70);
    EXPECT_LT(alerts[1].second, 200);
}

struct StepCase
{
    const char* name;
    uint32_t mode;
    uint32_t setMs;
};

class UnseenStepTest : public UnseenCount, public ::testing::WithParamInterface<StepCase>
{
};

// Unseen, the waits end where the value is a whole multiple of ten seconds, whatever length
// the count began with, so a reader at the tick finds each minute (and each ten seconds) as
// it begins: counting down from an odd length, past the end point, and counting up.
TEST_P(UnseenStepTest, WaitsEndOnTheValuesTenSeconds)
{
    const StepCase& c = GetParam();
    if (c.setMs)
        Set(c.setMs);
    ASSERT_GE(StartUnseen(c.mode), 0);
    std::vector<uint32_t> values;
    for (int i = 0; i < 8; ++i) {
        const int before = ticks;
        RunUntil(clock.BootMs() - startMs + 11000);
        ASSERT_GT(ticks, before) << "no tick within 11 s";
        values.push_back(count.GetCountValue() / SECOND);
    }
    // The first wait ends on the step or earlier; an end point's second may come between.
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] != 0) {
            EXPECT_EQ(values[i] % 10, 0u) << "tick " << i << " at the value " << values[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, UnseenStepTest,
                         ::testing::Values(StepCase{"Down", COUNT_MODE_STOP, 127 * SECOND},
                                           StepCase{"PastTheEnd", COUNT_MODE_CONTINUE, 23 * SECOND},
                                           StepCase{"Up", COUNT_MODE_COUNT_UP, 0}),
                         [](const auto& info) { return std::string(info.param.name); });
