// SPDX-License-Identifier: GPL-3.0-or-later
// The count in words and the moments a listener hears of it.
#include "settings/CountMoments.h"
#include "settings/SpokenCount.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SpokenCountTest, DurationsAreSaidInWholeParts)
{
    const struct
    {
        uint32_t ms;
        const char* said;
    } cases[] = {
        {0, "0 seconds"},
        {999, "0 seconds"},
        {1000, "1 second"},
        {252'000, "4 minutes 12 seconds"},
        {60'000, "1 minute"},
        {3'600'000, "1 hour"},
        {3'605'000, "1 hour 5 seconds"},
        {7'322'000, "2 hours 2 minutes 2 seconds"},
        {4'294'967'295u, "1193 hours 2 minutes 47 seconds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpokenCount::Duration(c.ms).toStdString(), c.said) << c.ms;
    EXPECT_EQ(SpokenCount::Left(61'000).toStdString(), "1 minute 1 second left");
    EXPECT_EQ(SpokenCount::TimeIsUp().toStdString(), "Time is up");
    EXPECT_EQ(SpokenCount::SideName(CountSide::Left).toStdString(), "Time left");
    EXPECT_EQ(SpokenCount::SideName(CountSide::PastEnd).toStdString(), "Time past the end");
    EXPECT_EQ(SpokenCount::SideName(CountSide::Elapsed).toStdString(), "Elapsed");
}

struct Step
{
    CountView view;
    CountMoment expected;
};

void RunSteps(const std::vector<Step>& steps)
{
    CCountMoments moments;
    int index = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(int(moments.Take(step.view)), int(step.expected)) << "step " << index;
        ++index;
    }
}

constexpr auto L = CountSide::Left;

// A count of 1:12 from Start to its end point: the start, the whole minute, each of the last
// ten seconds and the end; the ticks between seconds and the other seconds are silent.
TEST(CountMomentsTest, AStopCountIsHeardAtItsMoments)
{
    RunSteps({
        {{false, L, 72'000, 0}, CountMoment::None},
        {{true, L, 72'000, 0}, CountMoment::Started},
        {{true, L, 72'000, 0}, CountMoment::None},
        {{true, L, 71'000, 0}, CountMoment::None},
        {{true, L, 60'000, 0}, CountMoment::WholeMinute},
        {{true, L, 60'000, 0}, CountMoment::None},
        {{true, L, 11'000, 0}, CountMoment::None},
        {{true, L, 10'000, 0}, CountMoment::LastSeconds},
        {{true, L, 10'000, 0}, CountMoment::None},
        {{true, L, 9'000, 0}, CountMoment::LastSeconds},
        {{true, L, 1'000, 0}, CountMoment::LastSeconds},
        // The Stop count stops at its end point and plays its alert on the same tick.
        {{false, L, 0, 1}, CountMoment::EndPoint},
        {{false, L, 10'000, 1}, CountMoment::None},
    });
}

// A check point's alert, the end point of a Continue count and the time past it, the user's
// Stop, and a count up, which has no last seconds.
TEST(CountMomentsTest, CheckPointsContinueStopAndCountUp)
{
    RunSteps({
        {{true, L, 125'000, 0}, CountMoment::None},
        {{true, L, 124'000, 1}, CountMoment::CheckPoint},
        {{true, L, 1'000, 1}, CountMoment::LastSeconds},
        {{true, CountSide::PastEnd, 0, 2}, CountMoment::EndPoint},
        {{true, CountSide::PastEnd, 5'000, 2}, CountMoment::None},
        {{true, CountSide::PastEnd, 60'000, 2}, CountMoment::WholeMinute},
        {{false, CountSide::PastEnd, 61'000, 2}, CountMoment::Stopped},
        {{true, CountSide::Elapsed, 0, 2}, CountMoment::Started},
        {{true, CountSide::Elapsed, 5'000, 2}, CountMoment::None},
        {{true, CountSide::Elapsed, 60'000, 2}, CountMoment::WholeMinute},
    });
}

// A Repeat count shows 0 for a moment at each end point, then the new period.
TEST(CountMomentsTest, ARepeatCountIsHeardAtEachEndPoint)
{
    RunSteps({
        {{true, L, 2'000, 0}, CountMoment::None},
        {{true, L, 1'000, 0}, CountMoment::LastSeconds},
        {{true, L, 0, 1}, CountMoment::EndPoint},
        {{true, L, 0, 1}, CountMoment::None},
        {{true, L, 90'000, 1}, CountMoment::None},
        {{true, L, 60'000, 1}, CountMoment::WholeMinute},
    });
}

}  // namespace
