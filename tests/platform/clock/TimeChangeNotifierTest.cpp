// SPDX-License-Identifier: GPL-3.0-or-later
// The time-change detector watched from an event loop: changes of the wall clock reach the
// handler on the loop's thread, a resume from suspend does not, and no thread is started.
#include "platform/clock/TimeChangeNotifier.h"
#include "platform/clock/TimeChangeDetector.h"

#include <QCoreApplication>

#include "tests/support/EventLoopWait.h"
#include "tests/support/ThreadCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

class TimeChangeNotifierTest : public ::testing::Test
{
protected:
    TimeChangeNotifierTest() : m_app(m_argc, m_argv)
    {
        const int fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
        m_fireFd = dup(fd);
        auto offset = m_offset;
        m_detector = std::make_unique<CTimeChangeDetector>(
            fd, [offset] { return offset->load(); }, m_periodMs);
    }
    ~TimeChangeNotifierTest() override { close(m_fireFd); }

    // Lets the timer expire at once, which wakes the detector as a cancel would.
    void Fire() const
    {
        itimerspec soon{};
        soon.it_value.tv_nsec = 1000000;
        timerfd_settime(m_fireFd, 0, &soon, nullptr);
    }

    int m_argc = 1;
    char m_name[8] = "notify";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app;
    int m_periodMs = 60000;
    std::shared_ptr<std::atomic<int64_t>> m_offset = std::make_shared<std::atomic<int64_t>>(0);
    std::unique_ptr<CTimeChangeDetector> m_detector;
    int m_fireFd = -1;
};

TEST_F(TimeChangeNotifierTest, ASettingOfTheClockReachesTheHandlerAndAResumeDoesNot)
{
    const int threads = ThreadCount();
    CTimeChangeDetector* detector = m_detector.get();
    int changes = 0;
    CTimeChangeNotifier notifier(std::move(m_detector), [&changes] { ++changes; });
    ASSERT_TRUE(notifier.IsWatching());

    // A resume: realtime and boottime moved together, the distance stays within the tolerance.
    m_offset->store(1500);
    Fire();
    ASSERT_TRUE(ProcessUntil([&] { return detector->WakeCount() >= 1; }));
    EXPECT_EQ(changes, 0);

    // The clock set an hour ahead, then back: each is one change.
    m_offset->store(3600 * 1000);
    Fire();
    EXPECT_TRUE(ProcessUntil([&] { return changes == 1; }));
    m_offset->store(0);
    Fire();
    EXPECT_TRUE(ProcessUntil([&] { return changes == 2; }));
    EXPECT_TRUE(notifier.IsWatching());
    EXPECT_EQ(ThreadCount(), threads);
}

TEST_F(TimeChangeNotifierTest, TheSlowPeriodCatchesASettingThatRaisedNoWakeUp)
{
    m_periodMs = 30;
    const int fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
    auto offset = m_offset;
    auto detector = std::make_unique<CTimeChangeDetector>(
        fd, [offset] { return offset->load(); }, 30);
    int changes = 0;
    CTimeChangeNotifier notifier(std::move(detector), [&changes] { ++changes; });
    m_offset->store(-5000);
    EXPECT_TRUE(ProcessUntil([&] { return changes == 1; }));
}

TEST_F(TimeChangeNotifierTest, ADetectorItCannotUseIsNotWatched)
{
    CTimeChangeNotifier none(nullptr, [] {});
    EXPECT_FALSE(none.IsWatching());
    CTimeChangeNotifier broken(std::make_unique<CTimeChangeDetector>(-1, nullptr), [] {});
    EXPECT_FALSE(broken.IsWatching());
}

}  // namespace
