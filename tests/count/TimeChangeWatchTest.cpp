#include "count/TimeChangeWatch.h"
#include "platform/clock/TimeChangeDetector.h"
#include "platform/sync/NamedObjects.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <memory>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>

namespace {

// A detector over a timerfd of the test's own, with a realtime-minus-boottime distance the
// test moves. The test keeps a second descriptor of the timer to make it fire.
struct HandedDetector
{
    std::shared_ptr<std::atomic<int64_t>> offset = std::make_shared<std::atomic<int64_t>>(0);
    int fireFd = -1;
    std::unique_ptr<CTimeChangeDetector> detector;

    HandedDetector()
    {
        const int fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
        fireFd = dup(fd);
        auto source = offset;
        detector = std::make_unique<CTimeChangeDetector>(fd, [source] { return source->load(); });
    }
    ~HandedDetector() { close(fireFd); }

    // Lets the timer expire at once, which wakes the detector as a cancel would.
    void Fire() const
    {
        itimerspec soon{};
        soon.it_value.tv_nsec = 1000000;
        timerfd_settime(fireFd, 0, &soon, nullptr);
    }
};

// Waits for a condition that another thread brings about; fails after 10 s.
template <typename Condition> bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

}  // namespace

// In the program the watch starts on the thread of the running application: its event loop
// watches the clock, and no thread waits for it.
TEST(TimeChangeWatch, OnTheApplicationThreadTheEventLoopWatchesWithoutAThread)
{
    int argc = 1;
    char name[] = "watch";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    HandedDetector handed;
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
    HandedDetector handed;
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
    HandedDetector handed;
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
    HandedDetector handed;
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
