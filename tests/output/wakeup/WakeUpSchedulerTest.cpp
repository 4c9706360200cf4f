// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/WakeUp.h"

#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "wakealarm/WakeAlarmStatus.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Puts recording systemd-run and systemctl scripts first in PATH. Each call appends its
// arguments, one a line, and a line "--" to calls.log. systemd-run refuses a call with
// WakeSystem=yes when the file refuse-wake exists, and every call when refuse-all exists.
class WakeUpSchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString log = m_dir.filePath(QStringLiteral("calls.log"));
        const QString script =
            QStringLiteral(
                "#!/bin/sh\n"
                "{ echo \"$(basename \"$0\")\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; "
                "echo --; } >> '%1'\n"
                "[ -e '%2/refuse-all' ] && exit 1\n"
                "case \"$*\" in *WakeSystem=yes*) [ -e '%2/refuse-wake' ] && exit 1;; esac\n"
                "exit 0\n")
                .arg(log, m_dir.path());
        for (const char* name : {"systemd-run", "systemctl"}) {
            QFile file(m_dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(script.toUtf8());
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The recording wake-alarm helper: "start PID ARGUMENTS" and "end PID" lines in
        // alarms.log, or "released PID" when stdin ends without the stop line; it refuses
        // with the status in the file refuse-alarm, if any.
        QFile helper(m_dir.filePath(QStringLiteral("wake-alarm")));
        ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
        helper.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"start $$ $*\" >> '%1/alarms.log'\n"
                                    "[ -e '%1/refuse-alarm' ] && exit $(cat '%1/refuse-alarm')\n"
                                    "echo armed\n"
                                    "while read -r line; do\n"
                                    "  [ \"$line\" = stop ] && { echo \"end $$\" >> '%1/alarms.log'; "
                                    "exit 1; }\n"
                                    "done\n"
                                    "echo \"released $$\" >> '%1/alarms.log'\n")
                         .arg(m_dir.path())
                         .toUtf8());
        helper.close();
        helper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "UTC");
        tzset();
    }

    void TearDown() override
    {
        qputenv("PATH", m_oldPath);
        if (m_oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }

    WakeUpSettings Settings(int64_t now)
    {
        WakeUpSettings settings;
        settings.now = [now] { return now; };
        settings.executablePath = QStringLiteral("/usr/local/bin/tavrel");
        settings.wakeAlarm = m_dir.filePath(QStringLiteral("wake-alarm"));
        return settings;
    }

    // The recorded calls, each as its list of words (the program name first).
    QList<QStringList> Calls() const
    {
        QFile file(m_dir.filePath(QStringLiteral("calls.log")));
        QList<QStringList> calls;
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        QStringList current;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (line == QStringLiteral("--")) {
                calls.append(current);
                current.clear();
            } else if (!line.isEmpty()) {
                current.append(line);
            }
        }
        return calls;
    }

    // The lines of the recording helper.
    QStringList Alarms() const
    {
        QFile file(m_dir.filePath(QStringLiteral("alarms.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // The helpers started and not ended, by the log.
    int AlarmsInForce() const
    {
        int count = 0;
        for (const QString& line : Alarms())
            count += line.startsWith(QStringLiteral("start ")) ? 1
                     : line.startsWith(QStringLiteral("end "))  ? -1
                                                                : 0;
        return count;
    }

    static QString AlarmStart(pid_t pid, int64_t inMs)
    {
        return QStringLiteral("start %1 --in %2 %3")
            .arg(static_cast<qint64>(pid))
            .arg(static_cast<qint64>(inMs))
            .arg(static_cast<qint64>(::getpid()));
    }

    static QString AlarmEnd(pid_t pid) { return QStringLiteral("end %1").arg(pid); }

    void Touch(const char* name) const
    {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    static QString Unit(int n)
    {
        return QStringLiteral("tavrel-wakeup-%1-%2").arg(static_cast<qint64>(::getpid())).arg(n);
    }

    static QStringList Request(int n, const char* calendar, bool wakeSystem)
    {
        QStringList call = {QStringLiteral("systemd-run"), QStringLiteral("--user"),
                            QStringLiteral("--unit=") + Unit(n),
                            QStringLiteral("--on-calendar=") + QString::fromLatin1(calendar),
                            QStringLiteral("--timer-property=AccuracySec=1s")};
        if (wakeSystem)
            call.append(QStringLiteral("--timer-property=WakeSystem=yes"));
        call.append(QStringLiteral("/usr/local/bin/tavrel"));
        return call;
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    QByteArray m_oldTz;
};

// 2026-03-01 12:00:00 UTC.
constexpr int64_t NOON = 1772366400;

TEST_F(WakeUpSchedulerTest, DueTimeIsThreeSecondsEarlyInUtc)
{
    struct Case
    {
        uint32_t ms;
        int64_t now;
        const char* calendar;
    };
    const Case cases[] = {
        {2500, NOON, "2026-03-01 12:00:02 UTC"},    // under 3 s: no advance
        {3000, NOON, "2026-03-01 12:00:00 UTC"},    // exactly 3 s: now
        {3999, NOON, "2026-03-01 12:00:00 UTC"},    // the milliseconds are dropped
        {600000, NOON, "2026-03-01 12:09:57 UTC"},  // ten minutes
        // More than a day, across the end of February.
        {90000000, NOON - 13 * 3600, "2026-03-01 23:59:57 UTC"},
        {90000000, NOON - 12 * 3600, "2026-03-02 00:59:57 UTC"},
        {0xFFFFFFFFu, NOON, "2026-04-20 05:02:44 UTC"},
    };
    for (const Case& c : cases) {
        QFile::remove(m_dir.filePath(QStringLiteral("calls.log")));
        CWakeUpScheduler scheduler(Settings(c.now));
        EXPECT_EQ(scheduler.ScheduleWakeUp(c.ms), 1u) << c.ms;
        const QList<QStringList> calls = Calls();
        ASSERT_EQ(calls.size(), 1) << c.ms;
        EXPECT_EQ(calls[0], Request(1, c.calendar, true)) << c.ms;
    }
}

// The due time is written in UTC, so neither the time zone nor a change of daylight-saving
// time between the request and the due time moves it.
TEST_F(WakeUpSchedulerTest, TimeZoneChangesNothing)
{
    for (const char* zone : {"JST-9", "Europe/Berlin", "America/New_York"}) {
        qputenv("TZ", zone);
        tzset();
        QFile::remove(m_dir.filePath(QStringLiteral("calls.log")));
        // 2026-10-25 00:55 UTC, shortly before the autumn change in Europe.
        CWakeUpScheduler scheduler(Settings(1792889700));
        EXPECT_EQ(scheduler.ScheduleWakeUp(3600000), 1u);
        const QList<QStringList> calls = Calls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0], Request(1, "2026-10-25 01:54:57 UTC", true)) << zone;
    }
}

TEST_F(WakeUpSchedulerTest, RefusedWakeSystemIsAskedAgainWithoutIt)
{
    Touch("refuse-wake");
    CWakeUpScheduler scheduler(Settings(NOON));
    EXPECT_EQ(scheduler.ScheduleWakeUp(600000), 1u);
    const QList<QStringList> calls = Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], Request(1, "2026-03-01 12:09:57 UTC", true));
    EXPECT_EQ(calls[1], Request(1, "2026-03-01 12:09:57 UTC", false));
    EXPECT_EQ(scheduler.PendingUnit(), Unit(1));
}

TEST_F(WakeUpSchedulerTest, RefusedOrMissingUserManagerGivesZero)
{
    Touch("refuse-all");
    CWakeUpScheduler refused(Settings(NOON));
    EXPECT_EQ(refused.ScheduleWakeUp(600000), 0u);
    EXPECT_EQ(Calls().size(), 2);
    EXPECT_TRUE(refused.PendingUnit().isEmpty());
    refused.CancelWakeUp();  // nothing in force: systemctl is not called
    EXPECT_EQ(Calls().size(), 2);

    WakeUpSettings settings = Settings(NOON);
    settings.systemdRun = m_dir.filePath(QStringLiteral("no-such-systemd-run"));
    CWakeUpScheduler missing(settings);
    EXPECT_EQ(missing.ScheduleWakeUp(600000), 0u);
}

TEST_F(WakeUpSchedulerTest, CancelAndRescheduleStopTheTimerInForce)
{
    CWakeUpScheduler scheduler(Settings(NOON));
    ASSERT_EQ(scheduler.ScheduleWakeUp(60000), 1u);
    ASSERT_EQ(scheduler.ScheduleWakeUp(120000), 1u);
    scheduler.CancelWakeUp();
    scheduler.CancelWakeUp();
    const QList<QStringList> calls = Calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0], Request(1, "2026-03-01 12:00:57 UTC", true));
    EXPECT_EQ(calls[1], (QStringList{"systemctl", "--user", "stop", Unit(1) + ".timer"}));
    EXPECT_EQ(calls[2], Request(2, "2026-03-01 12:01:57 UTC", true));
    EXPECT_EQ(calls[3], (QStringList{"systemctl", "--user", "stop", Unit(2) + ".timer"}));
    EXPECT_TRUE(scheduler.PendingUnit().isEmpty());
}

// A program that ends while a count runs (a signal, the session ending) leaves its count
// stored, and the request in force with it: the timer starts the program again at the due
// time, and the wake alarm stays armed.
TEST_F(WakeUpSchedulerTest, DestructionKeepsTheRequestInForce)
{
    {
        CWakeUpScheduler scheduler(Settings(NOON));
        ASSERT_EQ(scheduler.ScheduleWakeUp(60000), 1u);
    }
    EXPECT_EQ(Calls().size(), 1);
    EXPECT_EQ(AlarmsInForce(), 1);
}

// The record of the request in force names its unit and its helper, is told to its handler
// at each change, and withdraws exactly that request once this scheduler is gone. A record
// from the store that names another kind of unit, another process or an id reused by one
// withdraws nothing.
TEST_F(WakeUpSchedulerTest, ARecordWithdrawsOnlyTheRequestItNames)
{
    QStringList told;
    QString record;
    {
        CWakeUpScheduler scheduler(Settings(NOON));
        scheduler.SetRecordHandler([&told](const QString& r) { told << r; });
        ASSERT_EQ(scheduler.ScheduleWakeUp(60000), 1u);
        record = scheduler.Record();
        const pid_t helper = scheduler.WakeAlarm().HelperPid();
        EXPECT_EQ(record, QStringLiteral("unit=%1 helper=%2:%3")
                              .arg(Unit(1))
                              .arg(helper)
                              .arg(CWakeAlarm::StartTimeOf(helper)));
        EXPECT_EQ(told, QStringList{record});
        scheduler.CancelWakeUp();
        EXPECT_EQ(told, (QStringList{record, QString()}));
        ASSERT_EQ(scheduler.ScheduleWakeUp(60000), 1u);
        record = scheduler.Record();
    }
    const int callsBefore = int(Calls().size());
    CWakeUpScheduler next(Settings(NOON));
    next.WithdrawLeftOver(record);
    ASSERT_EQ(Calls().size(), callsBefore + 1);
    EXPECT_EQ(Calls().last(), (QStringList{QStringLiteral("systemctl"), QStringLiteral("--user"),
                                           QStringLiteral("stop"), Unit(2) + ".timer"}));

    // This program is no helper; neither is a process that started at another time.
    const int64_t ownStart = CWakeAlarm::StartTimeOf(::getpid());
    ASSERT_GE(ownStart, 0);
    for (const QString& bad :
         {QStringLiteral("unit=sshd.service"), QStringLiteral("unit=tavrel-wakeup-1-2;reboot"),
          QStringLiteral("unit=../tavrel-wakeup-1-2"), QStringLiteral("helper=1:0"),
          QStringLiteral("helper=%1:%2").arg(::getppid()).arg(CWakeAlarm::StartTimeOf(getppid())),
          QStringLiteral("helper=%1:%2").arg(::getpid()).arg(ownStart + 1), QStringLiteral("x")}) {
        SCOPED_TRACE(bad.toStdString());
        next.WithdrawLeftOver(bad);
        EXPECT_EQ(Calls().size(), callsBefore + 1);
    }
    EXPECT_EQ(::kill(::getppid(), 0), 0);
}

TEST_F(WakeUpSchedulerTest, ExecutablePathIsOneArgumentNeverAShellLine)
{
    WakeUpSettings settings = Settings(NOON);
    settings.executablePath = QStringLiteral("/opt/my apps/tavrel; touch pwned $(id)");
    CWakeUpScheduler scheduler(settings);
    ASSERT_EQ(scheduler.ScheduleWakeUp(10000), 1u);
    const QList<QStringList> calls = Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].last(), settings.executablePath);
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST_F(WakeUpSchedulerTest, DefaultExecutableIsThisProgram)
{
    WakeUpSettings settings = Settings(NOON);
    settings.executablePath.clear();
    CWakeUpScheduler scheduler(settings);
    ASSERT_EQ(scheduler.ScheduleWakeUp(10000), 1u);
    const QList<QStringList> calls = Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].last(), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    EXPECT_TRUE(calls[0].last().endsWith(QStringLiteral("output_wakeup_test")) ||
                calls[0].last().endsWith(QStringLiteral("t_wakeup")));
}

// The wake alarm follows the run-at-time request: one helper for the request in force, for the
// same due time, ended before the next starts and when the request is withdrawn.
TEST_F(WakeUpSchedulerTest, OneWakeAlarmForTheRequestInForce)
{
    pid_t first = -1;
    pid_t second = -1;
    {
        CWakeUpScheduler scheduler(Settings(NOON));
        ASSERT_EQ(scheduler.ScheduleWakeUp(60000), 1u);
        EXPECT_EQ(scheduler.WakeAlarmStatus(), CWakeAlarm::ARMED);
        first = scheduler.WakeAlarm().HelperPid();
        EXPECT_EQ(Alarms(), QStringList{AlarmStart(first, 57000)});

        ASSERT_EQ(scheduler.ScheduleWakeUp(120000), 1u);
        second = scheduler.WakeAlarm().HelperPid();
        EXPECT_EQ(Alarms(), (QStringList{AlarmStart(first, 57000), AlarmEnd(first),
                                         AlarmStart(second, 117000)}));

        scheduler.CancelWakeUp();
        EXPECT_FALSE(scheduler.WakeAlarm().IsArmed());
        EXPECT_EQ(AlarmsInForce(), 0);
        EXPECT_EQ(Alarms().last(), AlarmEnd(second));

        ASSERT_EQ(scheduler.ScheduleWakeUp(30000), 1u);
        EXPECT_EQ(AlarmsInForce(), 1);
    }
    // The program's end leaves it armed, told by no stop line.
    EXPECT_EQ(AlarmsInForce(), 1);
    ASSERT_TRUE(WaitFor([this] { return Alarms().size() == 6; }));
    EXPECT_TRUE(Alarms().last().startsWith(QStringLiteral("released ")))
        << Alarms().last().toStdString();
}

// A due time under a second away needs no waking, and a missing user manager does not keep
// the machine from being woken.
TEST_F(WakeUpSchedulerTest, WakeAlarmIsArmedForADueTimeAheadOnly)
{
    CWakeUpScheduler scheduler(Settings(NOON));
    scheduler.ScheduleWakeUp(999);
    EXPECT_EQ(scheduler.WakeAlarmStatus(), WAKE_ALARM_PAST);
    EXPECT_TRUE(Alarms().isEmpty());
    scheduler.ScheduleWakeUp(3000);  // the 3-second advance leaves nothing to wait for
    EXPECT_TRUE(Alarms().isEmpty());

    Touch("refuse-all");
    EXPECT_EQ(scheduler.ScheduleWakeUp(1000), 0u);
    EXPECT_EQ(scheduler.WakeAlarmStatus(), CWakeAlarm::ARMED);
    EXPECT_EQ(Alarms(), QStringList{AlarmStart(scheduler.WakeAlarm().HelperPid(), 1000)});
}

// A helper that cannot arm the alarm (no capability, no wake clock, missing) leaves the
// run-at-time request in force, and says so once on stderr, not at every request.
TEST_F(WakeUpSchedulerTest, RefusedWakeAlarmIsToldOnce)
{
    struct Case
    {
        const char* refusal;  // the helper's status; null: no helper at all
        int status;
        const char* told;
    };
    const Case cases[] = {
        {"6", WAKE_ALARM_NO_PERMISSION, "lacks the capability cap_wake_alarm"},
        {"7", WAKE_ALARM_UNSUPPORTED, "no real-time clock that can wake it"},
        {nullptr, CWakeAlarm::NOT_STARTED, "is missing or does not answer"},
    };
    for (const Case& c : cases) {
        WakeUpSettings settings = Settings(NOON);
        QFile refusal(m_dir.filePath(QStringLiteral("refuse-alarm")));
        if (c.refusal) {
            ASSERT_TRUE(refusal.open(QIODevice::WriteOnly));
            refusal.write(c.refusal);
            refusal.close();
        } else {
            settings.wakeAlarm = m_dir.filePath(QStringLiteral("no-such-helper"));
        }
        CWakeUpScheduler scheduler(settings);
        testing::internal::CaptureStderr();
        EXPECT_EQ(scheduler.ScheduleWakeUp(60000), 1u) << c.status;
        EXPECT_EQ(scheduler.ScheduleWakeUp(90000), 1u) << c.status;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(scheduler.WakeAlarmStatus(), c.status);
        EXPECT_FALSE(scheduler.WakeAlarm().IsArmed());
        EXPECT_EQ(QString::fromStdString(told).count(QStringLiteral("will not be woken")), 1)
            << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_FALSE(scheduler.PendingUnit().isEmpty());
        refusal.remove();
    }
}

}  // namespace

namespace {

// The scheduler with the real helper on the real clock: the kernel holds a wake alarm for the
// due time while the request is in force, and none after.
TEST(WakeUpSchedulerRealHelperTest, TheKernelHoldsTheAlarmWhileTheRequestIsInForce)
{
    WakeUpSettings settings;
    settings.systemdRun = QStringLiteral("/nonexistent/systemd-run");
    settings.systemctl = QStringLiteral("/nonexistent/systemctl");
    settings.wakeAlarm = QStringLiteral(TAVREL_WAKE_ALARM);
    if (CWakeAlarm::Check(settings.wakeAlarm) != 0)
        GTEST_SKIP() << "no wake alarm here: "
                     << CWakeAlarm::StatusText(CWakeAlarm::Check(settings.wakeAlarm)).toStdString();
    CWakeUpScheduler scheduler(settings);
    const int64_t due = static_cast<int64_t>(std::time(nullptr)) + 597;
    scheduler.ScheduleWakeUp(600000);
    ASSERT_EQ(scheduler.WakeAlarmStatus(), CWakeAlarm::ARMED);
    const pid_t pid = scheduler.WakeAlarm().HelperPid();
    bool found = false;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/%1/fdinfo").arg(pid))
                                   .entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        QFile file(fd.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray info = file.readAll();
        if (!info.contains("clockid:"))
            continue;
        found = true;
        EXPECT_TRUE(info.contains("clockid: 9\n")) << info.toStdString();  // boot-time alarm
        const qsizetype at = info.indexOf("it_value: (") + 11;
        const int64_t left = info.mid(at, info.indexOf(',', at) - at).toLongLong();
        const int64_t expected = due - static_cast<int64_t>(std::time(nullptr));
        EXPECT_LE(left, expected);
        EXPECT_GE(left, expected - 2);
    }
    EXPECT_TRUE(found);
    scheduler.CancelWakeUp();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
}

}  // namespace

namespace {

// The wake-up of an alarm at a time of day stands beside the count's: the helper on the wall
// clock at the absolute due time (3 s early), and a timer named after the due time that
// starts the program then, in UTC. A new due time replaces both; the timer an earlier run
// left is stopped.
TEST_F(WakeUpSchedulerTest, AnAlarmAtATimeOfDayHasAWakeUpOfItsOwn)
{
    CWakeUpScheduler scheduler(Settings(NOON));
    ASSERT_EQ(scheduler.ScheduleWakeUp(600000), 1u);  // a count runs meanwhile
    QFile::remove(m_dir.filePath(QStringLiteral("calls.log")));

    QString unit = QStringLiteral("tavrel-alarm-1");  // left by a killed run
    const int64_t due = NOON + 7 * 3600 + 30 * 60;
    EXPECT_EQ(scheduler.ScheduleAlarmAt(due, &unit), 1u);
    EXPECT_EQ(unit, QStringLiteral("tavrel-alarm-%1").arg(due));
    QList<QStringList> calls = Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], (QStringList{QStringLiteral("systemctl"), QStringLiteral("--user"),
                                     QStringLiteral("stop"),
                                     QStringLiteral("tavrel-alarm-1.timer")}));
    EXPECT_TRUE(calls[1].contains(QStringLiteral("--unit=") + unit));
    EXPECT_TRUE(calls[1].contains(QStringLiteral("--on-calendar=2026-03-01 19:30:00 UTC")));
    EXPECT_TRUE(calls[1].contains(QStringLiteral("--timer-property=WakeSystem=yes")));
    EXPECT_EQ(scheduler.AlarmWakeStatus(), CWakeAlarm::ARMED);
    const pid_t first = scheduler.TimeOfDayAlarm().HelperPid();
    EXPECT_TRUE(Alarms().contains(QStringLiteral("start %1 %2 %3")
                                      .arg(first)
                                      .arg(due - 3)
                                      .arg(static_cast<qint64>(::getpid()))))
        << Alarms().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(scheduler.WakeAlarm().IsArmed()) << "the count's wake-up stays";

    // The next alarm moves: the old timer and helper go, the new ones come.
    QFile::remove(m_dir.filePath(QStringLiteral("calls.log")));
    const QString old = unit;
    EXPECT_EQ(scheduler.ScheduleAlarmAt(due + 86400, &unit), 1u);
    calls = Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].last(), old + QStringLiteral(".timer"));
    EXPECT_TRUE(WaitFor([&] {
        return Alarms().contains(QStringLiteral("released %1").arg(first));
    }));

    // No alarm is on any more.
    QFile::remove(m_dir.filePath(QStringLiteral("calls.log")));
    const QString last = unit;
    EXPECT_EQ(scheduler.ScheduleAlarmAt(-1, &unit), 0u);
    EXPECT_TRUE(unit.isEmpty());
    calls = Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].last(), last + QStringLiteral(".timer"));
    EXPECT_FALSE(scheduler.TimeOfDayAlarm().IsArmed());
}

}  // namespace
