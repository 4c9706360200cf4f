#include "output/WakeUp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

TEST_F(WakeUpSchedulerTest, DueTimeIsThreeSecondsEarlyInLocalTime)
{
    struct Case
    {
        uint32_t ms;
        int64_t now;
        const char* calendar;
    };
    const Case cases[] = {
        {2500, NOON, "2026-03-01 12:00:02"},    // under 3 s: no advance
        {3000, NOON, "2026-03-01 12:00:00"},    // exactly 3 s: now
        {3999, NOON, "2026-03-01 12:00:00"},    // the milliseconds are dropped
        {600000, NOON, "2026-03-01 12:09:57"},  // ten minutes
        // More than a day, across the end of February.
        {90000000, NOON - 13 * 3600, "2026-03-01 23:59:57"},
        {90000000, NOON - 12 * 3600, "2026-03-02 00:59:57"},
        {0xFFFFFFFFu, NOON, "2026-04-20 05:02:44"},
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

TEST_F(WakeUpSchedulerTest, LocalTimeFollowsTheTimeZone)
{
    qputenv("TZ", "JST-9");
    tzset();
    CWakeUpScheduler scheduler(Settings(NOON + 14 * 3600));
    EXPECT_EQ(scheduler.ScheduleWakeUp(600000), 1u);
    const QList<QStringList> calls = Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], Request(1, "2026-03-02 11:09:57", true));
}

TEST_F(WakeUpSchedulerTest, RefusedWakeSystemIsAskedAgainWithoutIt)
{
    Touch("refuse-wake");
    CWakeUpScheduler scheduler(Settings(NOON));
    EXPECT_EQ(scheduler.ScheduleWakeUp(600000), 1u);
    const QList<QStringList> calls = Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], Request(1, "2026-03-01 12:09:57", true));
    EXPECT_EQ(calls[1], Request(1, "2026-03-01 12:09:57", false));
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
    EXPECT_EQ(calls[0], Request(1, "2026-03-01 12:00:57", true));
    EXPECT_EQ(calls[1], (QStringList{"systemctl", "--user", "stop", Unit(1) + ".timer"}));
    EXPECT_EQ(calls[2], Request(2, "2026-03-01 12:01:57", true));
    EXPECT_EQ(calls[3], (QStringList{"systemctl", "--user", "stop", Unit(2) + ".timer"}));
    EXPECT_TRUE(scheduler.PendingUnit().isEmpty());
}

// A program that ends while a count runs (a signal, the session ending) takes its count
// with it; a timer left behind would start the program again at a due time nobody waits for.
TEST_F(WakeUpSchedulerTest, DestructionWithdrawsTheRequestInForce)
{
    {
        CWakeUpScheduler scheduler(Settings(NOON));
        ASSERT_EQ(scheduler.ScheduleWakeUp(60000), 1u);
    }
    const QList<QStringList> calls = Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1], (QStringList{"systemctl", "--user", "stop", Unit(1) + ".timer"}));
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

}  // namespace
