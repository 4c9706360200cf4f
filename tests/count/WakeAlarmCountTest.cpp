// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/WaitFor.h"

#include "count/CountMode.h"
#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "output/ActionRecord.h"
#include "output/WakeUp.h"
#include "platform/clock/ManualClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A count whose wake-ups go to the real scheduler, with a recording wake-alarm helper and
// systemd tools that accept everything: the helpers in force follow the count.
class WakeAlarmCountTest : public ::testing::Test
{
protected:
    // The recording output with the wake-ups handed to the scheduler.
    class COutput : public CFakeEngineOutput
    {
    public:
        COutput(const CManualClock* clock, CWakeUpScheduler& scheduler)
            : CFakeEngineOutput(clock), m_scheduler(scheduler)
        {
        }
        uint32_t ScheduleWakeUp(uint32_t ms) override
        {
            // The fake only records the request; the id returned is the scheduler's.
            CFakeEngineOutput::ScheduleWakeUp(ms);
            return m_scheduler.ScheduleWakeUp(ms);
        }
        void CancelWakeUp() override
        {
            CFakeEngineOutput::CancelWakeUp();
            m_scheduler.CancelWakeUp();
        }

    private:
        CWakeUpScheduler& m_scheduler;
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Script("wake-alarm", "echo \"start $$\" >> '%1/alarms.log'\necho armed\n"
                             "while read -r line; do [ \"$line\" = stop ] && break; done\n"
                             "echo \"end $$\" >> '%1/alarms.log'\n");
        Script("systemd-run", "exit 0\n");
        Script("systemctl", "exit 0\n");
        WakeUpSettings settings;
        settings.now = [this] { return clock.NowUtcSeconds(); };
        settings.systemdRun = m_dir.filePath(QStringLiteral("systemd-run"));
        settings.systemctl = m_dir.filePath(QStringLiteral("systemctl"));
        settings.wakeAlarm = m_dir.filePath(QStringLiteral("wake-alarm"));
        settings.executablePath = QStringLiteral("/usr/local/bin/tavrel");
        scheduler = std::make_unique<CWakeUpScheduler>(settings);
        output = std::make_unique<COutput>(&clock, *scheduler);
        engine = std::make_unique<CTimerEngine>(clock, output.get());
        count = std::make_unique<CTimerCount>(*engine, endAction, watch);
    }

    void Script(const char* name, const char* body)
    {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The first arg puts the body in place of %1, and the second fills the %1 marks the body
        // itself brought in with the directory's path.
        file.write(QStringLiteral("#!/bin/sh\n%1")
                       .arg(QString::fromLatin1(body))
                       .arg(m_dir.path())
                       .toUtf8());
        // Closing flushes the text and releases the write handle; a script still open for writing
        // may fail to execute.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The helpers started and not ended.
    int InForce() const
    {
        QFile file(m_dir.filePath(QStringLiteral("alarms.log")));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        int count = 0;
        // Starts add one and ends take one away: start, end, start gives 1.
        for (const QByteArray& line : file.readAll().split('\n'))
            count += line.startsWith("start ") ? 1 : line.startsWith("end ") ? -1 : 0;
        return count;
    }

    int Started() const
    {
        QFile file(m_dir.filePath(QStringLiteral("alarms.log")));
        // Ended helpers count too, so this number never falls while the log exists.
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("start ")) : 0;
    }

    void Tick()
    {
        clock.AdvanceMs(200);
        count->OnCountTick();
    }

    // Declared first and so destroyed last: the scripts and the log outlive the scheduler that
    // uses them.
    QTemporaryDir m_dir;
    CManualClock clock{1'700'000'000, 1000, CTimerEngine::TICK_PHASE_MS};
    std::unique_ptr<CWakeUpScheduler> scheduler;
    std::unique_ptr<COutput> output;
    std::unique_ptr<CTimerEngine> engine;
    CActionRecord endAction;
    CTimeChangeWatch watch;
    std::unique_ptr<CTimerCount> count;
    CRecordingWindow window;
};

TEST_F(WakeAlarmCountTest, OneHelperWhileAWakeUpIsInForce)
{
    count->AddPresetTime(10000, false);
    count->StartCount(window.Handle(), COUNT_MODE_REPEAT, 0);
    EXPECT_EQ(InForce(), 1);
    // Three periods: each registers the next wake-up, with one helper in force throughout.
    for (int i = 0; i < 150; ++i) {
        Tick();
        ASSERT_LE(InForce(), 1);
    }
    EXPECT_EQ(Started(), 4);
    EXPECT_EQ(InForce(), 1);

    // Stop withdraws it.
    count->StopCount(AlertOnStop::End);
    EXPECT_EQ(InForce(), 0);

    // A change of the system time leaves the count and its wake-up as they are.
    count->StartCount(window.Handle(), COUNT_MODE_STOP, 0);
    EXPECT_EQ(InForce(), 1);
    watch.SetTimeChanged();
    Tick();
    EXPECT_TRUE(engine->IsRunning());
    EXPECT_EQ(InForce(), 1);
    count->StopCount(AlertOnStop::End);
    EXPECT_EQ(InForce(), 0);

    // The program's end leaves the alarm of a running count armed: its helper is told no
    // stop (this one ends with its stdin all the same).
    count->AddPresetTime(10000, false);
    count->StartCount(window.Handle(), COUNT_MODE_STOP, 0);
    EXPECT_EQ(InForce(), 1);
    count.reset();
    engine.reset();
    scheduler.reset();
    EXPECT_TRUE(WaitFor([this] { return InForce() == 0; }));
}

}  // namespace
