// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/RunningCount.h"

#include "count/CountMode.h"
#include "platform/store/RegistryStore.h"
#include "tests/support/CountFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint32_t SECOND = 1000;
constexpr uint32_t MINUTE = 60 * SECOND;

// A count that runs, is written to the store as the application writes it, and is then
// resumed by a second run of the program: a count of its own on the same clock, over the
// same store.
class RunningCountTest : public CountFixture
{
protected:
    struct Run
    {
        explicit Run(CManualClock& clock) : output(&clock), engine(clock, &output)
        {
            count.SetOptions(CountFixture::TestOptions());
        }
        CFakeEngineOutput output;
        CTimerEngine engine;
        CActionRecord endAction;
        CTimeChangeWatch watch;
        CTimerCount count{engine, endAction, watch};
        CRecordingWindow window;
    };

    // Writes the running count as the application does at every change.
    void Store()
    {
        ASSERT_TRUE(RunningCount::Write(*store, count.Snapshot(), RunningCount::ReadClock(clock)));
    }

    // The second run: reads the store and resumes what it holds.
    std::unique_ptr<Run> Resume(QString* note = nullptr)
    {
        auto run = std::make_unique<Run>(clock);
        QString why;
        const std::optional<CountSnapshot> snapshot =
            RunningCount::Read(*store, RunningCount::ReadClock(clock), &why, note);
        EXPECT_TRUE(snapshot) << why.toStdString();
        if (snapshot) {
            EXPECT_GE(run->count.ResumeCount(run->window.Handle(), *snapshot), 0);
        }
        return run;
    }
};

// A count killed a minute into ten, and started again 30 s before, at and 10 min after its
// end point, in each mode: the display and the alerts go on as if it had never stopped, and
// the machine is woken for the next alert still to come.
TEST_F(RunningCountTest, ResumesInEachModeAgainstTheWallClock)
{
    constexpr uint32_t SNOOZE = 5 * MINUTE;
    struct Case
    {
        uint32_t mode;
        int64_t resumeAt;  // from the start, in ms
        bool running;      // after the first tick
        bool pastEnd;
        uint32_t value;
        size_t alerts;
        std::vector<uint32_t> wakeUps;  // registered by the second run, in ms from then
        int32_t repeats;
    };
    const int64_t before = 570 * SECOND;
    const int64_t at = 600 * SECOND;
    const int64_t after = 1200 * SECOND;
    const Case cases[] = {
        {COUNT_MODE_STOP, before, true, false, 30 * SECOND, 0, {30 * SECOND}, 0},
        {COUNT_MODE_STOP, at, false, true, 0, 1, {}, 0},
        {COUNT_MODE_STOP, after, false, true, 0, 1, {}, 0},
        {COUNT_MODE_CONTINUE, before, true, false, 30 * SECOND, 0, {30 * SECOND}, 0},
        {COUNT_MODE_CONTINUE, at, true, true, 0, 1, {}, 0},
        {COUNT_MODE_CONTINUE, after, true, true, 10 * MINUTE, 1, {}, 0},
        {COUNT_MODE_REPEAT, before, true, false, 30 * SECOND, 0, {30 * SECOND}, 0},
        {COUNT_MODE_REPEAT, at, true, true, 0, 1, {10 * MINUTE}, 1},
        // Two periods ended meanwhile: one alert, both counted, the next in phase.
        {COUNT_MODE_REPEAT, after, true, true, 0, 1, {10 * MINUTE}, 2},
        {COUNT_MODE_SNOOZE, before, true, false, 30 * SECOND, 0, {30 * SECOND}, 0},
        {COUNT_MODE_SNOOZE, at, true, true, 0, 1, {SNOOZE}, 0},
        // Two snoozes would have come meanwhile (at the end point and 5 min past): one
        // alert, and the next at 15 min past, 5 min away.
        {COUNT_MODE_SNOOZE, after, true, true, 10 * MINUTE, 1, {SNOOZE}, 0},
        {COUNT_MODE_COUNT_UP, after, true, false, 1200 * SECOND, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.resumeAt / 1000);
        count.StopCount(AlertOnStop::End);
        count.ClearCount();
        clock.AdvanceMs(3600 * SECOND);
        if (c.mode != COUNT_MODE_COUNT_UP)
            Set(10 * MINUTE);
        Start(c.mode, c.mode == COUNT_MODE_SNOOZE ? SNOOZE : 0);
        RunFor(MINUTE);
        Store();
        clock.AdvanceMs(c.resumeAt - MINUTE);

        std::unique_ptr<Run> run = Resume();
        run->count.OnCountTick();
        EXPECT_EQ(run->engine.IsRunning(), c.running);
        EXPECT_EQ(run->count.IsPastEnd(), c.pastEnd);
        EXPECT_EQ(run->count.GetCountValue(), c.value);
        EXPECT_EQ(run->output.plays.size(), c.alerts);
        EXPECT_EQ(run->output.wakeUps, c.wakeUps);
        EXPECT_EQ(run->engine.GetRepeatCount(), c.repeats);
        // The elapsed time counts the time the program did not run.
        EXPECT_EQ(run->engine.GetElapsed(), c.resumeAt);

        // Nothing more rings until the next alert is due.
        for (int i = 0; i < 20; ++i) {
            clock.AdvanceMs(200);
            run->count.OnCountTick();
        }
        EXPECT_EQ(run->output.plays.size(), c.alerts);
    }
}

// A Repeat of 10 s killed and started again 95 s later rings once and shows the period it
// is in, 5 s from its end; the periods go on in phase with the first.
TEST_F(RunningCountTest, RepeatKilledOverSeveralPeriodsRingsOnce)
{
    Set(10 * SECOND);
    Start(COUNT_MODE_REPEAT);
    RunFor(3 * SECOND);
    Store();
    clock.AdvanceMs(92 * SECOND);

    std::unique_ptr<Run> run = Resume();
    run->count.OnCountTick();
    EXPECT_EQ(run->output.plays.size(), 1u);
    EXPECT_EQ(run->engine.GetRepeatCount(), 9);
    // The display shows the end point for a second, then the time left in this period.
    clock.AdvanceMs(1000);
    run->count.OnCountTick();
    EXPECT_EQ(run->count.GetCountValue(), 4 * SECOND);
    EXPECT_EQ(run->output.wakeUps, (std::vector<uint32_t>{5 * SECOND}));
    clock.AdvanceMs(4000);
    run->count.OnCountTick();
    EXPECT_EQ(run->output.plays.size(), 2u);
    EXPECT_EQ(run->engine.GetRepeatCount(), 10);
}

// What is written and read back is the same count, and the text names its version.
TEST_F(RunningCountTest, StoredCountReadsBackWhole)
{
    Set(10 * MINUTE);
    Start(COUNT_MODE_SNOOZE, 3 * MINUTE);
    RunFor(11 * MINUTE);
    const CountSnapshot snapshot = count.Snapshot();
    ASSERT_TRUE(snapshot.pastEnd);
    ASSERT_GT(snapshot.snoozeOffset, 0u);
    const QString text = RunningCount::Format(snapshot, RunningCount::ReadClock(clock));
    EXPECT_TRUE(text.startsWith(QStringLiteral("tavrel-count 2 boot=test-boot ")))
        << text.toStdString();
    QString why;
    const std::optional<CountSnapshot> back =
        RunningCount::Parse(text, RunningCount::ReadClock(clock), &why);
    ASSERT_TRUE(back) << why.toStdString();
    EXPECT_EQ(*back, snapshot);
}

// A state the program cannot place starts no count: it says why and never alerts.
TEST_F(RunningCountTest, StateThatCannotBePlacedResumesNothing)
{
    Set(10 * MINUTE);
    Start(COUNT_MODE_STOP);
    RunFor(MINUTE);
    const RunningCount::ClockReading now = RunningCount::ReadClock(clock);
    const QString good = RunningCount::Format(count.Snapshot(), now);
    const auto with = [&good](const char* name, const QString& value) {
        QStringList words = good.split(' ');
        for (QString& word : words) {
            if (word.startsWith(QLatin1String(name) + '='))
                word = QLatin1String(name) + '=' + value;
        }
        return words.join(' ');
    };
    const int64_t years = int64_t{3} * 365 * 86400 * 1000;
    struct Case
    {
        QString text;
        const char* why;
    };
    const Case cases[] = {
        {good.left(good.size() / 2), "not whole"},
        {good.section(' ', 0, -2), "not whole"},
        {with("mode", QStringLiteral("x")), "not whole"},
        {with("duration", QString()), "not whole"},
        {good + QStringLiteral(" extra=1"), "not whole"},
        {good + QStringLiteral(" mode=1"), "not whole"},
        {with("boot", QStringLiteral("a=b")), "not whole"},
        {QString(good).replace(QStringLiteral("tavrel-count 2"), QStringLiteral("tavrel-count 3")),
         "another version"},
        {QStringLiteral("hello"), "not one"},
        {QString(), "not one"},
        {with("mode", QStringLiteral("9")), "values no count has"},
        {with("pastEnd", QStringLiteral("2")), "values no count has"},
        {with("duration", QStringLiteral("-5")), "values no count has"},
        {with("reference", QString::number(now.bootMs + years)), "where no count can be"},
        {with("start", QString::number(now.bootMs + years)), "where no count can be"},
        // The same boot, at a boot time still to come: no record this boot wrote.
        {with("savedBoot", QString::number(now.bootMs + 3600 * 1000)), "still to come"},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_FALSE(RunningCount::Parse(c.text, now, &why)) << c.text.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.why)))
            << c.text.toStdString() << ": " << why.toStdString();
    }

    // Through the store: a value of the wrong type, and nothing stored at all.
    store->Write(RunningCount::KeyPath(), RunningCount::ValueName(), RegValue::Dword(1));
    QString why;
    EXPECT_FALSE(RunningCount::Read(*store, now, &why));
    EXPECT_FALSE(why.isEmpty());
    RunningCount::Clear(*store);
    EXPECT_FALSE(RunningCount::Read(*store, now, &why));
    EXPECT_TRUE(why.isEmpty());
}

// Placed again in the same boot, a count is exact whatever the wall clock did meanwhile;
// in a later boot it is placed by the wall clock, and a wall clock behind the moment it was
// written makes it go on from that moment, with a note that says so. A record of the first
// version (wall-clock seconds) is placed by the wall clock as well.
TEST_F(RunningCountTest, PlacedByTheBootAndTheWallClock)
{
    struct Case
    {
        const char* name;
        int64_t wallStepMs;  // the wall clock set by this much after the write
        bool reboot;
        int64_t leftMs;  // of the 10 min count when resumed, 30 s after the write
        bool note;
    };
    const Case cases[] = {
        {"same boot", 0, false, 510 * SECOND, false},
        {"same boot, clock 5 s behind", -5000, false, 510 * SECOND, false},
        {"same boot, clock an hour on", 3600 * 1000, false, 510 * SECOND, false},
        {"reboot", 0, true, 510 * SECOND, false},
        {"reboot, clock 5 s behind the write", -35000, true, 540 * SECOND, true},
        {"reboot, clock 20 s on", 20000, true, 490 * SECOND, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        count.StopCount(AlertOnStop::End);
        count.ClearCount();
        Set(10 * MINUTE);
        Start(COUNT_MODE_STOP);
        RunFor(MINUTE);
        Store();
        clock.AdvanceMs(30 * SECOND);
        clock.ShiftWallMs(c.wallStepMs);
        if (c.reboot)
            clock.Reboot("next-boot", 12000);
        QString note;
        std::unique_ptr<Run> run = Resume(&note);
        EXPECT_EQ(!note.isEmpty(), c.note) << note.toStdString();
        run->count.OnCountTick();
        EXPECT_EQ(run->count.GetCountValue(), c.leftMs);
        EXPECT_EQ(run->engine.EndPointMs() - clock.BootMs(), c.leftMs);
        clock.Reboot("test-boot", clock.BootMs());
    }

    // The first version: wall-clock seconds, no boot.
    const int64_t nowS = clock.NowUtcSeconds();
    const QString first =
        QStringLiteral("tavrel-count 1 saved=%1 mode=0 snoozeOffset=0 snoozeInterval=0 "
                       "setValue=600000 value=600000 pastEnd=0 valueSet=1 alerted=0 countUp=0 "
                       "reference=%2 duration=600 start=%2 accumulated=0 repeats=0")
            .arg(nowS - 60)
            .arg(nowS - 100);
    QString why;
    const std::optional<CountSnapshot> old =
        RunningCount::Parse(first, RunningCount::ReadClock(clock), &why);
    ASSERT_TRUE(old) << why.toStdString();
    // Whole seconds of the wall clock: within the second the clock was read in.
    EXPECT_NEAR(old->engine.reference + 600 * 1000 - clock.BootMs(), 500 * SECOND, 1000);
}

// A record read long after it was written (a wall clock decades behind at the write, a
// machine left off for months) places its instants further back than a record may hold:
// what it reads as is written again as a record that reads to the same count, a Repeat
// count keeps the phase of its periods, and a count down stands at its largest value past
// the end point.
TEST_F(RunningCountTest, ARecordReadLongAfterItsWriteIsWrittenAgainWhole)
{
    const RunningCount::ClockReading now{1767225600000, 3600000, "this-boot"};
    constexpr int64_t YEAR_MS = int64_t{365} * 24 * 3600 * 1000;
    constexpr int64_t DAY_MS = int64_t{24} * 3600 * 1000;
    struct Case
    {
        const char* name;
        const char* boot;
        int64_t savedUtc;
        int64_t savedBoot;
        uint32_t mode;
        int countUp;
        int64_t reference;  // and start, in ms before savedBoot
        int64_t duration;   // s
    };
    const Case cases[] = {
        {"another boot, the wall clock 30 years on", "old-boot", now.utcMs - 30 * YEAR_MS, 5000,
         COUNT_MODE_STOP, 0, 60000, 600},
        {"another boot, Repeat, 30 years on", "old-boot", now.utcMs - 30 * YEAR_MS, 5000,
         COUNT_MODE_REPEAT, 0, 3000, 7},
        {"another boot, count up, 200 days on", "old-boot", now.utcMs - 200 * DAY_MS, 5000,
         COUNT_MODE_COUNT_UP, 1, 60000, 0},
        {"another boot, saved at the epoch's start", "old-boot", 0, 5000, COUNT_MODE_STOP, 0, 1000,
         600},
        {"another boot, saved at the first ms there is", "old-boot",
         std::numeric_limits<int64_t>::min(), 5000, COUNT_MODE_REPEAT, 0, 1000, 7},
        {"the same boot, started as long before a write an hour ago as a record holds", "this-boot",
         now.utcMs - 3600000, 0, COUNT_MODE_CONTINUE, 0,
         2 * int64_t{CTimerEngine::MAX_VALUE_MS} - 1000, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t at = c.savedBoot - c.reference;
        const QString text =
            QStringLiteral("tavrel-count 2 boot=%1 saved=%2 savedBoot=%3 mode=%4 snoozeOffset=0 "
                           "snoozeInterval=0 setValue=0 value=0 pastEnd=0 valueSet=1 alerted=0 "
                           "countUp=%5 reference=%6 duration=%7 start=%6 accumulated=0 "
                           "repeats=0")
                .arg(QLatin1String(c.boot))
                .arg(c.savedUtc)
                .arg(c.savedBoot)
                .arg(c.mode)
                .arg(c.countUp)
                .arg(at)
                .arg(c.duration);
        QString why;
        const std::optional<CountSnapshot> read = RunningCount::Parse(text, now, &why);
        ASSERT_TRUE(read) << why.toStdString();
        const QString written = RunningCount::Format(*read, now);
        const std::optional<CountSnapshot> again = RunningCount::Parse(written, now, &why);
        ASSERT_TRUE(again) << why.toStdString() << "\n" << written.toStdString();
        EXPECT_EQ(RunningCount::Format(*again, now), written);
        if (c.mode == COUNT_MODE_REPEAT && c.savedUtc > 0) {
            // Where the periods fall had the instants not been moved: 7 s steps from there.
            const int64_t placed = now.bootMs - (now.utcMs - c.savedUtc) + (at - c.savedBoot);
            const int64_t period = c.duration * 1000;
            EXPECT_EQ(((read->engine.reference - placed) % period + period) % period, 0);
        }
        if (c.mode == COUNT_MODE_STOP) {
            clock.Reboot("this-boot", now.bootMs);
            CTimerEngine engine(clock, nullptr);
            CRecordingWindow window;
            ASSERT_GE(engine.Resume(window.Handle(), read->engine, 100), 0);
            uint32_t value = 0;
            bool pastEnd = false;
            engine.Update(value, pastEnd, 0);
            EXPECT_TRUE(pastEnd);
            EXPECT_GE(value, CTimerEngine::MAX_VALUE_MS - 1000);
            engine.Stop(AlertOnStop::End);
        }
    }
}

// The count tells of every change a user or an end point makes, so the application writes
// it then, and of nothing on a tick that only moves the value.
TEST_F(RunningCountTest, ChangesAreToldAtActsAndEndPointsOnly)
{
    int changes = 0;
    count.SetChangeHandler([&changes] { ++changes; });
    Set(10 * SECOND);
    EXPECT_EQ(changes, 0);
    Start(COUNT_MODE_REPEAT);
    EXPECT_EQ(changes, 1);
    RunFor(9 * SECOND);
    EXPECT_EQ(changes, 1);
    RunFor(1 * SECOND);  // the end point restarts the period
    EXPECT_EQ(changes, 2);
    count.SetCountMode(COUNT_MODE_CONTINUE, 0);
    EXPECT_EQ(changes, 3);
    count.StopCount(AlertOnStop::End);
    EXPECT_EQ(changes, 4);
    count.StopCount(AlertOnStop::End);  // nothing ran
    EXPECT_EQ(changes, 4);
}

}  // namespace

namespace {

// A program killed while it writes its count leaves the last whole state: a child process
// writes two states in turn as fast as it can and is killed at some moment; what the store
// then holds reads back as one of the two, never as a part.
TEST(RunningCountStoreTest, KilledWhileWritingLeavesAWholeState)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("registry.db"));
    const RunningCount::ClockReading now{int64_t{std::time(nullptr)} * 1000, 5'000'000, "boot"};
    CountSnapshot a;
    a.mode = COUNT_MODE_SNOOZE;
    a.snoozeInterval = 300000;
    a.setValue = a.countValue = 600000;
    a.engine.reference = a.engine.startTime = now.bootMs - 10000;
    a.engine.duration = 600;
    CountSnapshot b = a;
    b.mode = COUNT_MODE_REPEAT;
    b.engine.repeatCount = 12345;
    b.snoozeInterval = 0;
    {
        std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(path);
        ASSERT_TRUE(store && !store->IsInMemory());
        ASSERT_TRUE(RunningCount::Write(*store, a, now));
    }
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(path);
            for (uint64_t i = 0;; ++i)
                RunningCount::Write(*store, i % 2 ? a : b, now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(path);
        ASSERT_TRUE(store);
        QString why;
        const std::optional<CountSnapshot> read = RunningCount::Read(*store, now, &why);
        ASSERT_TRUE(read) << why.toStdString();
        EXPECT_TRUE(*read == a || *read == b);
    }
}

}  // namespace
