// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock/TimeChangeDetector.h"
#include "tests/support/HandedTimer.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace {

using Result = CTimeChangeDetector::Result;

// Runs the wait on a thread of its own; a wait that should go on is ended by Stop().
Result WaitExpectingNoChange(CTimeChangeDetector& detector, uint32_t wakesBefore)
{
    auto waiting = std::async(std::launch::async, [&] { return detector.WaitForChange(); });
    EXPECT_TRUE(WaitFor([&] { return detector.WakeCount() > wakesBefore; }));
    detector.Stop();
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return waiting.get();
}

struct ToleranceCase
{
    int64_t movedMs;
    bool changed;
};

class ToleranceTest : public ::testing::TestWithParam<ToleranceCase>
{
};

}  // namespace

// Only a move of realtime against boottime beyond 2 s is a change of the time; a resume,
// after which both have moved alike, is none.
TEST_P(ToleranceTest, MovedDistanceDecides)
{
    HandedTimer timer;
    ASSERT_TRUE(timer.detector->IsValid());
    timer.MoveOffset(GetParam().movedMs);
    timer.Fire();
    if (GetParam().changed)
        EXPECT_EQ(timer.detector->WaitForChange(), Result::TimeChanged);
    else
        EXPECT_EQ(WaitExpectingNoChange(*timer.detector, 0), Result::Stopped);
    EXPECT_EQ(timer.detector->WakeCount(), 1u);
    // Re-armed far ahead after the wake-up.
    EXPECT_GT(timer.Armed().it_value.tv_sec, 365 * 24 * 3600);
}

INSTANTIATE_TEST_SUITE_P(Distances, ToleranceTest,
                         ::testing::Values(ToleranceCase{0, false}, ToleranceCase{1500, false},
                                           ToleranceCase{-1500, false}, ToleranceCase{2000, false},
                                           ToleranceCase{2001, true}, ToleranceCase{2500, true},
                                           ToleranceCase{-2500, true},
                                           ToleranceCase{-86400000, true}));

TEST(TimeChangeDetector, ComparesWithTheDistanceOfTheLastWake)
{
    HandedTimer timer;
    timer.MoveOffset(1500);
    timer.Fire();
    EXPECT_EQ(WaitExpectingNoChange(*timer.detector, 0), Result::Stopped);
    // Stop holds: the next wait ends at once.
    EXPECT_EQ(timer.detector->WaitForChange(), Result::Stopped);

    HandedTimer slewed(TFD_NONBLOCK);
    // Two small moves, each within the tolerance, add up to more without being a change:
    // each wake compares with the distance of the wake before.
    auto waiting = std::async(std::launch::async, [&] { return slewed.detector->WaitForChange(); });
    for (uint32_t i = 0; i < 2; ++i) {
        slewed.MoveOffset(1500);
        slewed.Fire();
        ASSERT_TRUE(WaitFor([&] { return slewed.detector->WakeCount() > i; }));
    }
    slewed.detector->Stop();
    EXPECT_EQ(waiting.get(), Result::Stopped);
}

TEST(TimeChangeDetector, FailsWithoutATimer)
{
    CTimeChangeDetector detector(-1, nullptr);
    EXPECT_FALSE(detector.IsValid());
    EXPECT_EQ(detector.WaitForChange(), Result::Failed);
    // A descriptor that is no timer cannot be armed.
    CTimeChangeDetector notATimer(dup(STDERR_FILENO), nullptr);
    EXPECT_EQ(notATimer.WaitForChange(), Result::Failed);
}

TEST(TimeChangeDetector, RealOffsetIsStable)
{
    const int64_t a = CTimeChangeDetector::ReadRealtimeOffsetMs();
    const int64_t b = CTimeChangeDetector::ReadRealtimeOffsetMs();
    EXPECT_LE(std::llabs(b - a), 5);
}

namespace {

// Sets the wall clock to what it reads now, carried forward by the monotonic time that passes
// meanwhile, so it ends where it would have been: no time is lost or gained, but the kernel
// cancels every CANCEL_ON_SET timer. False when this process may not set the clock.
bool SetClockToItself()
{
    timespec real{};
    timespec mono0{};
    timespec mono1{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_MONOTONIC, &mono0);
    clock_gettime(CLOCK_MONOTONIC, &mono1);
    const int64_t ns = real.tv_nsec + (int64_t(mono1.tv_sec) - mono0.tv_sec) * 1000000000 +
                       (mono1.tv_nsec - mono0.tv_nsec);
    real.tv_sec += ns / 1000000000;
    real.tv_nsec = ns % 1000000000;
    return clock_settime(CLOCK_REALTIME, &real) == 0;
}

}  // namespace

// The real kernel path: setting the clock cancels the timer. Needs the right to set the
// clock; the clock is set to its own time, so it is left as it was.
TEST(TimeChangeDetectorRoot, SettingTheClockCancelsTheTimer)
{
    CTimeChangeDetector real;
    ASSERT_TRUE(real.IsValid());
    HandedTimer handed;
    if (!SetClockToItself())
        GTEST_SKIP() << "this process may not set the clock (errno " << errno << ")";

    // The distance did not move: a setting to the same time is taken as no change.
    EXPECT_EQ(WaitExpectingNoChange(real, 0), Result::Stopped);
    EXPECT_EQ(real.CancelCount(), 1u);

    // Had the distance moved, the cancel would be a change.
    handed.MoveOffset(60000);
    EXPECT_EQ(handed.detector->WaitForChange(), Result::TimeChanged);
    EXPECT_EQ(handed.detector->CancelCount(), 1u);
}
