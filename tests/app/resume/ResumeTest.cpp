// SPDX-License-Identifier: GPL-3.0-or-later
#include "count/CountMode.h"
#include "platform/clock/SystemClock.h"
#include "platform/store/RegistryStore.h"
#include "settings/RunningCount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <functional>
#include <iostream>

namespace {

QString Binary()
{
    return qEnvironmentVariable("TAVREL_BINARY_DIR") + QStringLiteral("/tavrel");
}

// Each test runs the program with folders of its own, and systemd-run and systemctl that
// record their calls in calls.log.
class ResumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("config/tavrel"));
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        QFile::setPermissions(m_dir.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char* name : {"systemd-run", "systemctl"}) {
            QFile tool(m_dir.path() + QStringLiteral("/bin/") + QLatin1String(name));
            ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
            tool.write(
                QStringLiteral("#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '%1/calls.log'\n")
                    .arg(m_dir.path())
                    .toUtf8());
            tool.close();
            tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("PATH"),
                     m_dir.path() + QStringLiteral("/bin:") + m_env.value(QStringLiteral("PATH")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path() + QStringLiteral("/run"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("TAVREL_DIAGNOSTICS"), QStringLiteral("1"));
        // No sound server: the alert is seen by the program's own report of it.
        m_env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
    }

    QString StorePath() const
    {
        return m_dir.path() + QStringLiteral("/config/tavrel/registry.db");
    }

    // The program's running count in its store, as the text it wrote; empty when none.
    QString StoredText() const
    {
        std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(StorePath());
        if (!store)
            return QString();
        const std::optional<RegValue> value =
            store->Read(RunningCount::KeyPath(), RunningCount::ValueName());
        return value ? value->text : QString();
    }

    std::optional<CountSnapshot> Stored() const
    {
        QString why;
        std::optional<CountSnapshot> snapshot = RunningCount::Parse(
            StoredText(), RunningCount::ReadClock(CSystemClock::Instance()), &why);
        EXPECT_TRUE(snapshot) << why.toStdString();
        return snapshot;
    }

    void WriteStored(const QString& text)
    {
        std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(StorePath());
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->Write(RunningCount::KeyPath(), RunningCount::ValueName(),
                                 RegValue::String(text)));
    }

    // The stored count as if it had been written seconds earlier: the program did not run
    // for that long. Every instant it holds moves back.
    void MoveStoredBack(int64_t seconds)
    {
        QString text = StoredText();
        ASSERT_FALSE(text.isEmpty());
        for (const char* name : {"saved", "savedBoot", "reference", "start"}) {
            const QRegularExpression field(QStringLiteral(" %1=(-?\\d+)").arg(QLatin1String(name)));
            const QRegularExpressionMatch match = field.match(text);
            ASSERT_TRUE(match.hasMatch()) << name;
            const qint64 moved = match.captured(1).toLongLong() - seconds * 1000;
            text.replace(match.capturedStart(1), match.capturedLength(1), QString::number(moved));
        }
        WriteStored(text);
    }

    // Starts the program and waits for its first panel; the program's stderr so far.
    QString Start(QProcess& program, const QString& steps = QString(),
                  const QStringList& arguments = {})
    {
        QProcessEnvironment env = m_env;
        if (!steps.isEmpty()) {
            env.insert(QStringLiteral("TAVREL_SCREENSHOT"),
                       m_dir.path() + QStringLiteral("/x.png"));
            env.insert(QStringLiteral("TAVREL_SCREENSHOT_STEPS"), steps);
        }
        program.setProcessEnvironment(env);
        program.start(Binary(), arguments);
        EXPECT_TRUE(program.waitForStarted());
        QString log;
        EXPECT_TRUE(WaitFor(program, "first panel shown", log)) << log.toStdString();
        return log;
    }

    static bool WaitFor(QProcess& program, const char* text, QString& log, int timeoutMs = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!log.contains(QLatin1String(text)) && waited.elapsed() < timeoutMs) {
            program.waitForReadyRead(50);
            log += QString::fromUtf8(program.readAllStandardError());
        }
        return log.contains(QLatin1String(text));
    }

    // Reads what the program writes for a while.
    static void Collect(QProcess& program, QString& log, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            program.waitForReadyRead(50);
            log += QString::fromUtf8(program.readAllStandardError());
        }
    }

    static void Kill(QProcess& program)
    {
        ::kill(pid_t(program.processId()), SIGKILL);
        ASSERT_TRUE(program.waitForFinished(10000));
    }

    QStringList Calls() const
    {
        QFile file(m_dir.path() + QStringLiteral("/calls.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

// A count of 1 min killed with SIGKILL goes on at the next start with its end point where it
// was, registers its wake-up again, and when the end point passed while the program did not
// run, rings at once and is gone from the store once it has ended.
TEST_F(ResumeTest, CountKilledGoesOnAtTheNextStart)
{
    QProcess first;
    // 1 Min, then Start; the count then runs.
    QString log = Start(first, QStringLiteral("1006,1004,wait:600000"));
    QThread::msleep(1000);
    Kill(first);
    const std::optional<CountSnapshot> killed = Stored();
    ASSERT_TRUE(killed);
    EXPECT_EQ(killed->mode, COUNT_MODE_STOP);
    EXPECT_EQ(killed->engine.duration, 60);
    const int64_t end = killed->engine.reference + killed->engine.duration;

    // Started again before the end point: it counts on, and asks for its wake-up again.
    QFile::remove(m_dir.path() + QStringLiteral("/calls.log"));
    QProcess second;
    log = Start(second);
    EXPECT_TRUE(log.contains(QLatin1String("count resumed"))) << log.toStdString();
    Collect(second, log, 500);
    EXPECT_FALSE(log.contains(QLatin1String("alert started"))) << log.toStdString();
    const QStringList calls = Calls();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_TRUE(calls.last().startsWith(QLatin1String("systemd-run --user")))
        << calls.join('\n').toStdString();
    Kill(second);
    ASSERT_TRUE(Stored());
    EXPECT_EQ(Stored()->engine.reference + Stored()->engine.duration, end);

    // Started again 8 min after the end point: it rings at once and ends.
    MoveStoredBack(9 * 60);
    QProcess third;
    QElapsedTimer sinceStart;
    sinceStart.start();
    log = Start(third);
    EXPECT_TRUE(WaitFor(third, "alert started", log, 5000)) << log.toStdString();
    std::cout << "[ MEASURE  ] start to the resumed alert: " << sinceStart.elapsed() << " ms\n";
    EXPECT_TRUE(log.contains(QLatin1String("count resumed"))) << log.toStdString();
    Collect(third, log, 300);
    EXPECT_EQ(log.count(QLatin1String("alert started")), 1) << log.toStdString();
    EXPECT_TRUE(StoredText().isEmpty()) << StoredText().toStdString();
    Kill(third);

    // Nothing is left to resume.
    QProcess fourth;
    log = Start(fourth);
    Collect(fourth, log, 500);
    EXPECT_FALSE(log.contains(QLatin1String("count resumed"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("alert started"))) << log.toStdString();
    Kill(fourth);
}

// A count the user stopped leaves nothing to resume, however the program ends after.
TEST_F(ResumeTest, StoppedCountLeavesNothing)
{
    QProcess program;
    // 1 Min, Start, Stop.
    Start(program, QStringLiteral("1006,1004,1004,wait:600000"));
    QThread::msleep(1000);
    Kill(program);
    EXPECT_TRUE(StoredText().isEmpty()) << StoredText().toStdString();
}

// A stored count that cannot be placed starts nothing: a line on stderr, no alert, and it is
// gone from the store.
TEST_F(ResumeTest, CountThatCannotBePlacedIsNotResumed)
{
    QProcess first;
    Start(first, QStringLiteral("1006,1004,wait:600000"));
    QThread::msleep(1000);
    Kill(first);
    const QString whole = StoredText();
    ASSERT_FALSE(whole.isEmpty());
    // Instants on this boot's clock: years ahead, and an hour ahead of now.
    const int64_t boot = CSystemClock::Instance().BootMs();
    const QString years = QString::number(boot + 5LL * 365 * 86400 * 1000);
    const QString late = QString::number(boot + 3600LL * 1000);
    for (const QString& text :
         {whole.left(whole.size() - 10),
          QString(whole).replace(QStringLiteral("count 2 "), QStringLiteral("count 7 ")),
          QString(whole).replace(QRegularExpression(QStringLiteral("reference=\\d+")),
                                 QStringLiteral("reference=") + years),
          QString(whole).replace(QRegularExpression(QStringLiteral("savedBoot=\\d+")),
                                 QStringLiteral("savedBoot=") + late)}) {
        WriteStored(text);
        QProcess program;
        QString log = Start(program);
        Collect(program, log, 500);
        EXPECT_TRUE(log.contains(QLatin1String("no count resumed"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("alert started"))) << log.toStdString();
        EXPECT_TRUE(StoredText().isEmpty()) << text.toStdString();
        Kill(program);
    }
}

// The run-at-time request starts the program at the end point: with no instance running, the
// resumed count rings; a start while one runs only brings it forward, and the count rings
// once.
TEST_F(ResumeTest, SecondStartAtTheEndPointRingsOnce)
{
    QProcess first;
    QString log = Start(first, QStringLiteral("1006,1004,wait:600000"));
    QThread::msleep(1000);
    Kill(first);
    // The count of 1 min as if started 58 s ago: its end point is 2 s away.
    MoveStoredBack(57);

    QProcess running;
    log = Start(running);
    ASSERT_TRUE(log.contains(QLatin1String("count resumed"))) << log.toStdString();
    QProcess second;
    second.setProcessEnvironment(m_env);
    second.start(Binary(), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    const QString secondLog = QString::fromUtf8(second.readAllStandardError());
    EXPECT_FALSE(secondLog.contains(QLatin1String("count resumed"))) << secondLog.toStdString();
    EXPECT_TRUE(WaitFor(running, "show request", log)) << log.toStdString();
    EXPECT_TRUE(WaitFor(running, "alert started", log, 10000)) << log.toStdString();
    Collect(running, log, 1000);
    EXPECT_EQ(log.count(QLatin1String("alert started")), 1) << log.toStdString();
    Kill(running);
}

// The wake-ups a run killed with SIGKILL left in force (its user timer and its wake-alarm
// helper, which outlives it) are withdrawn by the next run before it asks for its own, so
// that nothing fires at the old due time; its Stop then withdraws its own. The program runs
// from a folder of its own, next to a recording helper that holds its alarm past the end of
// its stdin, as the real one does, until SIGTERM or the stop line.
TEST_F(ResumeTest, AKilledRunsWakeUpsAreWithdrawnByTheNextRun)
{
    const QString folder = m_dir.path() + QStringLiteral("/program");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(Binary(), folder + QStringLiteral("/tavrel")));
    QFile::setPermissions(folder + QStringLiteral("/tavrel"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The program's modules are found next to it.
    const QString built = qEnvironmentVariable("TAVREL_BINARY_DIR");
    for (const QString& module : QDir(built).entryList({QStringLiteral("*.so")}, QDir::Files))
        ASSERT_TRUE(
            QFile::link(built + QLatin1Char('/') + module, folder + QLatin1Char('/') + module));
    const QString alarms = m_dir.path() + QStringLiteral("/alarms.log");
    QFile helper(folder + QStringLiteral("/tavrel-wake-alarm"));
    ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
    helper.write(
        QStringLiteral("#!/bin/sh\n"
                       "[ \"$1\" = --check ] && exit 0\n"
                       "trap 'echo \"withdrawn $$\" >> \"%1\"; exit 1' TERM\n"
                       "echo \"start $$ $*\" >> '%1'\n"
                       "echo armed\n"
                       "while read -r line; do\n"
                       "  [ \"$line\" = stop ] && { echo \"stopped $$\" >> '%1'; exit 1; }\n"
                       "done\n"
                       "while :; do sleep 0.05; done\n")
            .arg(alarms)
            .toUtf8());
    helper.close();
    helper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto alarmLines = [&alarms] {
        QFile file(alarms);
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    };
    const auto waitForLine = [&](const QString& line) {
        QElapsedTimer waited;
        waited.start();
        while (!alarmLines().contains(line) && waited.elapsed() < 10000)
            QThread::msleep(20);
        return alarmLines().contains(line);
    };
    const auto binary = [&folder] { return folder + QStringLiteral("/tavrel"); };
    // However the test ends, no helper of its own holds on after it.
    struct HelperReaper
    {
        std::function<QStringList()> lines;
        QString folder;
        ~HelperReaper()
        {
            for (const QString& line : lines().filter(QStringLiteral("start "))) {
                const QString pid = line.section(QLatin1Char(' '), 1, 1);
                QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
                if (cmdline.open(QIODevice::ReadOnly) &&
                    cmdline.readAll().contains(QFile::encodeName(folder)))
                    ::kill(pid_t(pid.toInt()), SIGKILL);
            }
        }
    } reaper{alarmLines, folder};

    QProcess first;
    first.setProcessEnvironment(m_env);
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("TAVREL_SCREENSHOT"), m_dir.path() + QStringLiteral("/x.png"));
    env.insert(QStringLiteral("TAVREL_SCREENSHOT_STEPS"), QStringLiteral("1006,1004,wait:600000"));
    first.setProcessEnvironment(env);
    first.start(binary(), {});
    ASSERT_TRUE(first.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (alarmLines().isEmpty() && waited.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_EQ(alarmLines().size(), 1);
    const QString oldHelper = alarmLines()[0].section(QLatin1Char(' '), 1, 1);
    const QString oldUnit = QStringLiteral("tavrel-wakeup-%1-").arg(first.processId());
    waited.restart();
    while ((StoredText().isEmpty() ||
            RunningCount::ReadWakeUp(*CRegistryStore::Open(StorePath())).isEmpty()) &&
           waited.elapsed() < 10000)
        QThread::msleep(20);
    Kill(first);
    ASSERT_TRUE(Stored());
    // The helper holds its alarm after its program's death.
    QThread::msleep(200);
    EXPECT_EQ(::kill(pid_t(oldHelper.toInt()), 0), 0);
    QFile::remove(m_dir.path() + QStringLiteral("/calls.log"));

    QProcess second;
    env.insert(QStringLiteral("TAVREL_SCREENSHOT_STEPS"),
               QStringLiteral("wait:1500,1004,wait:600000"));
    second.setProcessEnvironment(env);
    second.start(binary(), {});
    ASSERT_TRUE(second.waitForStarted());
    QString log;
    ASSERT_TRUE(WaitFor(second, "count resumed", log)) << log.toStdString();
    EXPECT_TRUE(waitForLine(QStringLiteral("withdrawn ") + oldHelper))
        << alarmLines().join('\n').toStdString();
    QStringList calls = Calls();
    ASSERT_GE(calls.size(), 2) << calls.join('\n').toStdString();
    // The old timer goes before the new one is asked for.
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("systemctl --user stop ") + oldUnit))
        << calls.join('\n').toStdString();
    EXPECT_TRUE(calls[1].startsWith(QLatin1String("systemd-run --user"))) << calls[1].toStdString();
    const QStringList lines = alarmLines();
    ASSERT_EQ(lines.filter(QStringLiteral("start ")).size(), 2) << lines.join('\n').toStdString();
    const QString newHelper = lines.filter(QStringLiteral("start ")).last().section(' ', 1, 1);

    // Its Stop withdraws its own, and nothing of the first run is in force any more.
    EXPECT_TRUE(waitForLine(QStringLiteral("stopped ") + newHelper))
        << alarmLines().join('\n').toStdString();
    const QString ownStop =
        QStringLiteral("systemctl --user stop tavrel-wakeup-%1-").arg(second.processId());
    waited.restart();
    while (!(Calls().last().startsWith(ownStop) &&
             RunningCount::ReadWakeUp(*CRegistryStore::Open(StorePath())).isEmpty()) &&
           waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(Calls().last().startsWith(ownStop)) << Calls().join('\n').toStdString();
    EXPECT_TRUE(RunningCount::ReadWakeUp(*CRegistryStore::Open(StorePath())).isEmpty());
    Kill(second);
}

// SIGTERM (the end of a session) leaves a running count its wake-up and the autostart entry
// that resumes it at login; `--resume` goes on with it quietly, and Stop withdraws both.
TEST_F(ResumeTest, SigtermKeepsTheWakeUpAndTheAutostartEntry)
{
    const QString entry =
        m_dir.path() + QStringLiteral("/config/autostart/org.tavrel.Tavrel-resume.desktop");
    QProcess first;
    Start(first, QStringLiteral("1006,1004,wait:600000"));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(entry) && waited.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(entry));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(" --resume\n"));
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(Stored());
    for (const QString& call : Calls())
        EXPECT_FALSE(call.startsWith(QLatin1String("systemctl --user stop"))) << call.toStdString();

    // The login's quiet start goes on with it, and Stop ends it with its entry and timer.
    QProcess second;
    QString log = Start(second, QStringLiteral("1004,wait:600000"), {QStringLiteral("--resume")});
    EXPECT_TRUE(log.contains(QLatin1String("count resumed"))) << log.toStdString();
    waited.restart();
    while (QFile::exists(entry) && waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(StoredText().isEmpty());
    EXPECT_TRUE(Calls().last().startsWith(QLatin1String("systemctl --user stop")))
        << Calls().join('\n').toStdString();
    Kill(second);

    // With nothing stored, the quiet start ends at once and shows nothing.
    QProcess third;
    third.setProcessEnvironment(m_env);
    third.start(Binary(), {QStringLiteral("--resume")});
    ASSERT_TRUE(third.waitForFinished(20000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(third.readAllStandardError().contains("nothing to resume"));
}

}  // namespace
