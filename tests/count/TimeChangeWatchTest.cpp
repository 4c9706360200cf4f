// SPDX-License-Identifier: GPL-3.0-or-later
#include "count/TimeChangeWatch.h"
#include "platform/clock/TimeChangeDetector.h"
#include "platform/sync/NamedObjects.h"
#include "tests/support/HandedTimer.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// In the program the watch starts on the thread of the running application: its event loop
// watches the clock, and no thread waits for it.
TEST(TimeChangeWatch, OnTheApplicationThreadTheEventLoopWatchesWithoutAThread)
{
    int argc = 1;
    char name[] = "watch";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    HandedTimer handed;
    const int threads = ThreadCount();
    {
        CTimeChangeWatch watch;
        std::shared_ptr<CNamedEvent> event = CNamedEvent::Open(CTimeChangeWatch::EVENT_NAME);
        watch.ClearTimeChanged();
        ASSERT_TRUE(watch.StartWorker(std::move(handed.detector)));
        EXPECT_TRUE(watch.IsWatchedByEventLoop());
        EXPECT_TRUE(watch.IsWorkerRunning());
        EXPECT_FALSE(watch.StartWorker(std::make_unique<CTimeChangeDetector>()));
        EXPECT_EQ(ThreadCount(), threads);

        handed.offset->store(3600 * 1000);
        handed.Fire();
        QElapsedTimer timer;
        timer.start();
        while (!watch.IsTimeChanged() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(watch.IsTimeChanged());
        EXPECT_TRUE(event->IsSet());
    }
    EXPECT_EQ(ThreadCount(), threads);
}

TEST(TimeChangeWatch, TimeChangeRaisesTheFlagAndTheNamedEvent)
{
    HandedTimer handed;
    CTimeChangeWatch watch;
    std::shared_ptr<CNamedEvent> event = CNamedEvent::Open(CTimeChangeWatch::EVENT_NAME);
    EXPECT_FALSE(event->IsSet());
    ASSERT_TRUE(watch.StartWorker(std::move(handed.detector)));
    EXPECT_TRUE(watch.IsWorkerRunning());
    EXPECT_FALSE(watch.StartWorker(std::make_unique<CTimeChangeDetector>()));

    handed.offset->store(3600 * 1000);  // the clock was set an hour ahead
    handed.Fire();
    EXPECT_TRUE(event->Wait(10000));
    EXPECT_TRUE(watch.IsTimeChanged());

    watch.ClearTimeChanged();
    EXPECT_FALSE(watch.IsTimeChanged());
    EXPECT_FALSE(event->IsSet());
    // The worker goes on watching.
    handed.offset->store(0);
    handed.Fire();
    EXPECT_TRUE(event->Wait(10000));
}

TEST(TimeChangeWatch, ResumeFromSuspendRaisesNothing)
{
    HandedTimer handed;
    CTimeChangeDetector* detector = handed.detector.get();
    CTimeChangeWatch watch;
    ASSERT_TRUE(watch.StartWorker(std::move(handed.detector)));
    // After a suspend realtime and boottime have moved together: the distance stays.
    handed.offset->store(1500);
    handed.Fire();
    ASSERT_TRUE(WaitFor([&] { return detector->WakeCount() >= 1; }));
    EXPECT_FALSE(watch.IsTimeChanged());
    EXPECT_TRUE(watch.IsWorkerRunning());
}

TEST(TimeChangeWatch, DestructionEndsTheWorker)
{
    HandedTimer handed;
    std::weak_ptr<std::atomic<int64_t>> alive = handed.offset;
    std::shared_ptr<CNamedEvent> event = CNamedEvent::Open(CTimeChangeWatch::EVENT_NAME);
    {
        CTimeChangeWatch watch;
        ASSERT_TRUE(watch.StartWorker(std::move(handed.detector)));
    }
    // Destruction signalled the event and the worker let go of its detector.
    EXPECT_TRUE(event->IsSet());
    handed.offset.reset();
    EXPECT_TRUE(WaitFor([&] { return alive.expired(); }));
}

TEST(TimeChangeWatch, RefusesADetectorItCannotUse)
{
    CTimeChangeWatch watch;
    EXPECT_FALSE(watch.StartWorker(nullptr));
    EXPECT_FALSE(watch.StartWorker(std::make_unique<CTimeChangeDetector>(-1, nullptr)));
    EXPECT_FALSE(watch.IsWorkerRunning());
    // The real detector works on this machine.
    EXPECT_TRUE(watch.StartWorker());
}
