// SPDX-License-Identifier: GPL-3.0-or-later
// The running program's count as scripts and status bars reach it: the real binary on a
// private session bus, spoken to by its own command line and by D-Bus calls of the test.
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/ProgramEnvironment.h"

#include "platform/instance/SingleInstance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

// Drives the count and the alarms of a running tavrel from outside, by further starts of the same
// executable and by direct D-Bus calls. One private bus serves the whole run, while each test has
// its own folder, its own program process and its own connection. The usual path is StartProgram,
// WaitForName before the first direct call, commands through Run or Call, and State to see the
// effect. TearDown ends the program and waits for its name to leave the bus, so that a test does
// not meet the program of the one before.
const QString NAME = QStringLiteral("org.tavrel.Tavrel");
const QString PATH = QStringLiteral("/org/tavrel/Tavrel");
// The standard interface for properties; the tests use its GetAll and Set methods and its
// PropertiesChanged signal.
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");
// Expected where the arguments have the right D-Bus types but a value that is not accepted. A call
// with the wrong types is answered with UnknownMethod instead.
const QString INVALID_ARGS = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// The i3blocks test also uses the folder of this path, to put the built program first in PATH.
QString Binary()
{
    return qEnvironmentVariable("TAVREL_BINARY_DIR") + QStringLiteral("/tavrel");
}

// One bus daemon for the whole run; each test starts a program of its own on it.
CFakeNotificationServer* Bus()
{
    // The static is set up by the first call and later calls get the same server. It is not
    // deleted here, so its lifetime does not depend on the order in which statics are destroyed.
    static CFakeNotificationServer* bus = [] {
        auto* made = new CFakeNotificationServer;
        // A failure is recorded and the object is returned all the same; SetUp then stops at the
        // empty address.
        if (!made->Start(false))
            ADD_FAILURE() << made->Error().toStdString();
        return made;
    }();
    return bus;
}

// What the PropertiesChanged signals of the program said.
class CPropertyRecorder : public QObject
{
    Q_OBJECT

public:
    // One entry per signal, in the order of arrival. A property that did not change is missing
    // from its map, so readers check with contains first.
    std::vector<QVariantMap> changes;

public slots:
    // The parameters follow the signal: interface, changed properties, names of invalidated ones.
    // SLOT names this signature as text, so a change here has to be made there as well. It is
    // called only while the test's event loop runs, for instance in ProcessUntil.
    void Changed(const QString&, const QVariantMap& changed, const QStringList&)
    {
        changes.push_back(changed);
    }
};

// Holds the one long-lived program of a test in m_program; the short commands that talk to it get
// a process of their own in Run.
class ControlBinaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The bus is made on the first call of Bus, and an empty address means that it did not
        // start.
        ASSERT_FALSE(Bus()->Address().isEmpty());
        m_env = ProgramEnvironment(m_dir.path());
        ASSERT_FALSE(m_env.isEmpty());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("TAVREL_DIAGNOSTICS"), QStringLiteral("1"));
        // Sends the child processes to the private bus instead of the session bus of the desktop
        // that runs the tests.
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Bus()->Address());
        // Names a socket in the test's own folder that no test creates, so the program finds no
        // sound server there and the alerts stay silent on the machine.
        m_env.insert(QStringLiteral("PULSE_SERVER"),
                     QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("no-sound-server")));
        // Qt keeps connections by name for the whole process and returns the existing one when a
        // name is used again, so TearDown has to close it before the next test asks.
        m_bus = QDBusConnection::connectToBus(Bus()->Address(), QStringLiteral("control-test"));
        ASSERT_TRUE(m_bus.isConnected());
    }

    void TearDown() override
    {
        // Some tests end the program themselves; then there is nothing left to signal.
        if (m_program.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_program.processId()), SIGTERM);
            EXPECT_TRUE(m_program.waitForFinished(15000));
            // Each test that leaves its program running thereby also checks that SIGTERM ends it
            // with status 0.
            EXPECT_EQ(m_program.exitCode(), 0);
        }
        // The program's name goes with it, so the next test finds nobody on the bus.
        EXPECT_TRUE(ProcessUntil([this] { return !HasName(); }));
        // Comes last because HasName, which the wait above calls, still needs the connection.
        QDBusConnection::disconnectFromBus(QStringLiteral("control-test"));
    }

    // Filled by position in Run, so the order of the fields matters there.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs one command to its end. Without env it uses the test's environment; a caller passes its
    // own to point at a missing bus or to trace the loader. The test's event loop stands still
    // meanwhile, so signals for the recorder are delivered afterwards.
    Result Run(const QStringList& arguments, const QProcessEnvironment* env = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(env ? *env : m_env);
        process.start(Binary(), arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << "tavrel did not end";
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Starts the program and waits until its first panel is up; its name may come later.
    void StartProgram(const QStringList& arguments = {})
    {
        m_program.setProcessEnvironment(m_env);
        // The program's stdout goes straight to that of the test, while stderr is still captured,
        // because the loop below waits for a line on it.
        m_program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_program.start(Binary(), arguments);
        ASSERT_TRUE(m_program.waitForStarted());
        QString err;
        // At most 300 rounds of 100 ms, about 30 seconds. The text is gathered over the rounds, as
        // a line may come in pieces.
        for (int i = 0; i < 300 && !err.contains(QLatin1String("first panel shown")); ++i) {
            m_program.waitForReadyRead(100);
            err += QString::fromUtf8(m_program.readAllStandardError());
        }
        ASSERT_TRUE(err.contains(QLatin1String("first panel shown"))) << err.toStdString();
    }

    // Needed before the first Call or State, which are addressed to the name and would fail
    // without an owner. Commands started through Run do not need it, since they wait for a
    // starting program themselves.
    void WaitForName()
    {
        ASSERT_TRUE(ProcessUntil([this] { return HasName(); }));
    }

    // Asks the bus daemon and not the program, so it can also be used when no program is there to
    // answer.
    bool HasName()
    {
        const QDBusMessage reply =
            m_bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("NameHasOwner"))
                       << NAME);
        return reply.arguments().value(0).toBool();
    }

    // A blocking call to the program; NAME serves as both the bus name and the interface. A
    // refusal comes back as a message of type ErrorMessage, so the tests look at the type or the
    // error name. The C++ types of the arguments decide the D-Bus signature.
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(NAME, PATH, NAME, method);
        call.setArguments(arguments);
        return m_bus.call(call);
    }

    // Reads all properties in one call, so the values belong to the same moment.
    QVariantMap State()
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(NAME, PATH, PROPERTIES, QStringLiteral("GetAll"));
        call << NAME;
        const QDBusMessage reply = m_bus.call(call);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        QVariantMap state;
        // The dictionary arrives still packed as a QDBusArgument and has to be streamed out into
        // the map.
        reply.arguments().value(0).value<QDBusArgument>() >> state;
        return state;
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_program;
    // QDBusConnection has no default constructor, so the member starts with an empty name,
    // unconnected, until SetUp assigns the real connection.
    QDBusConnection m_bus{QString()};
};

// The usage that a bad command line gets.
bool HasUsage(const QString& text)
{
    return text.contains(QLatin1String("Usage: tavrel"));
}

TEST_F(ControlBinaryTest, WithoutARunningProgramEveryFormSaysSoWithStatus3)
{
    // An address whose socket does not exist. The loop below tries this beside a bus that works
    // but has no tavrel on it, and both must give the same answer.
    QProcessEnvironment noBus = m_env;
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
    // --status stands here twice, since following is answered by a different way through the
    // program than a single reading.
    const QStringList forms[] = {{QStringLiteral("--start"), QStringLiteral("5:00")},
                                 {QStringLiteral("--stop")},
                                 {QStringLiteral("--clear")},
                                 {QStringLiteral("--status")},
                                 {QStringLiteral("--status"), QStringLiteral("--follow")}};
    for (const QProcessEnvironment* env : {&m_env, &noBus}) {
        for (const QStringList& form : forms) {
            SCOPED_TRACE(form.join(' ').toStdString() + (env == &noBus ? " without a bus" : ""));
            const Result result = Run(form, env);
            // Status 3 is kept for a program that is not running, apart from 1 for a refused
            // request and 2 for a faulty command line, so that scripts can tell them apart.
            EXPECT_EQ(result.exitCode, 3);
            // Compared in full, so an extra warning, for instance about the missing bus, would
            // fail the test.
            EXPECT_EQ(result.err, QStringLiteral("tavrel: Tavrel is not running\n"))
                << result.err.toStdString();
            EXPECT_EQ(result.out, QString());
        }
    }
    // None of them started a program or a bus daemon of its own.
    EXPECT_FALSE(HasName());
}

// A command that comes while the program is starting (it holds its lock and does not listen
// yet) waits for it instead of saying that Tavrel is not running.
TEST_F(ControlBinaryTest, ACommandRightAfterTheStartWaitsForTheProgram)
{
    // Started by hand, because StartProgram returns only after the first panel is up and the
    // moment this test is about would be over.
    m_program.setProcessEnvironment(m_env);
    m_program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_program.start(Binary(), {});
    ASSERT_TRUE(m_program.waitForStarted());
    // Looks at the lock in the runtime folder that the program was given, so the test sees the
    // moment at which the program takes it.
    const CSingleInstance instance(m_env.value(QStringLiteral("XDG_RUNTIME_DIR")));
    QElapsedTimer waited;
    waited.start();
    // Polls every 200 microseconds, so that the command goes out as soon as possible after the
    // lock is taken.
    while (!instance.IsLockHeld() && waited.elapsed() < 20000)
        QThread::usleep(200);
    // The loop also ends after 20 seconds; this tells the two ways out apart.
    ASSERT_TRUE(instance.IsLockHeld());
    const Result started = Run({QStringLiteral("--start"), QStringLiteral("5:00")});
    EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
    const Result status = Run({QStringLiteral("--status")});
    // The prefix 04:5 covers 04:50 to 04:59, so about ten seconds may pass between the start and
    // the reading.
    EXPECT_TRUE(status.out.startsWith(QLatin1String("04:5")) ||
                status.out.startsWith(QLatin1String("05:00")))
        << status.out.toStdString();
}

// Takes one program through start, refusals, stop, clear, Count Up and Snooze. The order matters:
// a count has to be stopped before the next start, or the program refuses it.
TEST_F(ControlBinaryTest, TheCommandLineStartsStopsClearsAndReadsTheCount)
{
    StartProgram();
    // Asked at once, while the program is not on the bus yet: the answer waits for it.
    Result status = Run({QStringLiteral("--status")});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(status.out, QStringLiteral("00:00\n"));

    CPropertyRecorder recorder;
    // Connected before the first start, so the recorder hears all changes of the count that
    // follows.
    ASSERT_TRUE(m_bus.connect(NAME, PATH, PROPERTIES, QStringLiteral("PropertiesChanged"),
                              &recorder, SLOT(Changed(QString, QVariantMap, QStringList))));

    Result started = Run({QStringLiteral("--start"), QStringLiteral("5:00"),
                          QStringLiteral("--mode"), QStringLiteral("repeat")});
    EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
    QVariantMap state = State();
    EXPECT_EQ(state.value("Running"), true);
    // The mode travels as a number: repeat reads back as 2 here, countup as 3 and snooze as 4
    // further down.
    EXPECT_EQ(state.value("Mode").toUInt(), 2u);
    // Up to three seconds may pass between the start and the reading.
    EXPECT_GE(state.value("Value").toUInt(), 297u);
    EXPECT_LE(state.value("Value").toUInt(), 300u);
    status = Run({QStringLiteral("--status")});
    // Both 05:00 and the 04 minutes are accepted, because the count goes on while the command
    // runs.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^0[45]:[0-5][0-9]\n$")).match(status.out).hasMatch())
        << status.out.toStdString();
    // A plain --status reads the text without loading the toolkit's core.
    QProcessEnvironment traced = m_env;
    // This variable makes the glibc loader report on stderr each library it looks for, so a
    // library missing from the text was not loaded. Stderr can then no longer be compared as a
    // whole.
    traced.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    status = Run({QStringLiteral("--status")}, &traced);
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^0[45]:[0-5][0-9]\n$")).match(status.out).hasMatch())
        << status.out.toStdString();
    EXPECT_FALSE(status.err.contains(QLatin1String("libQt6Core.so")));

    // What the panel refuses while a count runs, the command line is refused too.
    const Result again = Run({QStringLiteral("--start"), QStringLiteral("1:00")});
    // Status 1: the command line was understood, but the program refused the request.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("stop it first"))) << again.err.toStdString();
    const Result clearWhileRunning = Run({QStringLiteral("--clear")});
    EXPECT_EQ(clearWhileRunning.exitCode, 1);
    // The refused start and clear must leave the first count as it was, with its mode and still
    // running.
    EXPECT_EQ(State().value("Mode").toUInt(), 2u);
    EXPECT_EQ(State().value("Running"), true);

    EXPECT_EQ(Run({QStringLiteral("--stop")}).exitCode, 0);
    // Read right after the command has ended, so --stop may only return once the count has
    // stopped.
    EXPECT_EQ(State().value("Running"), false);
    // Gives the event loop time to deliver the queued signals. All recorded changes are searched,
    // because those of the start and of the ticking come before that of the stop.
    EXPECT_TRUE(ProcessUntil([&recorder] {
        for (const QVariantMap& changed : recorder.changes) {
            if (changed.contains(QStringLiteral("Running")) &&
                !changed.value(QStringLiteral("Running")).toBool())
                return true;
        }
        return false;
    })) << "no PropertiesChanged told of the stop";
    // Stopping when nothing runs is no error, so a script may do it without asking first; the note
    // goes to stderr.
    const Result stopIdle = Run({QStringLiteral("--stop")});
    EXPECT_EQ(stopIdle.exitCode, 0);
    EXPECT_TRUE(stopIdle.err.contains(QLatin1String("no count was running")));

    EXPECT_EQ(Run({QStringLiteral("--clear")}).exitCode, 0);
    state = State();
    // After the stop a rest of the five minutes was still there; Clear is what sets it to 0.
    EXPECT_EQ(state.value("Value").toUInt(), 0u);
    EXPECT_EQ(state.value("DisplayText").toString(), QStringLiteral("00:00"));

    // Count Up from nothing, then a snooze the list offers, named and by default.
    EXPECT_EQ(Run({QStringLiteral("--start"), QStringLiteral("0"), QStringLiteral("--mode"),
                   QStringLiteral("countup")})
                  .exitCode,
              0);
    // A start from 0 is accepted with countup only; the table of bad command lines has the same
    // start without a mode.
    EXPECT_EQ(State().value("Mode").toUInt(), 3u);
    EXPECT_EQ(State().value("Running"), true);
    EXPECT_EQ(Run({QStringLiteral("--stop")}).exitCode, 0);
    // Two ways to the same mode: naming an interval implies Snooze, and naming the mode alone
    // takes the program's own interval.
    for (const QStringList& snooze :
         {QStringList{QStringLiteral("--snooze"), QStringLiteral("3:00")},
          QStringList{QStringLiteral("--mode"), QStringLiteral("snooze")}}) {
        const Result result =
            Run(QStringList{QStringLiteral("--start"), QStringLiteral("1m")} + snooze);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        state = State();
        EXPECT_EQ(state.value("Mode").toUInt(), 4u);
        // A minute, as far counted down as the time the calls took.
        EXPECT_LE(state.value("Value").toUInt(), 60u);
        EXPECT_GE(state.value("Value").toUInt(), 50u);
        // The next round starts a count again and would be refused while this one runs.
        EXPECT_EQ(Run({QStringLiteral("--stop")}).exitCode, 0);
    }
    // An interval the list does not offer is named with those it does.
    const Result odd = Run({QStringLiteral("--start"), QStringLiteral("10"),
                            QStringLiteral("--snooze"), QStringLiteral("7:00")});
    // An interval that is not offered counts as a faulty command line, hence 2 and not 1.
    EXPECT_EQ(odd.exitCode, 2);
    EXPECT_TRUE(odd.err.contains(QLatin1String("offers: 1:00, 3:00, 5:00, 10:00")))
        << odd.err.toStdString();
    // The refusal comes before the count is started, not after.
    EXPECT_EQ(State().value("Running"), false);
}

TEST_F(ControlBinaryTest, AddTimeMovesTheRunningCountAndIsRefusedWithoutTimeLeft)
{
    StartProgram();
    WaitForName();
    // Asks the program anew at each use, since the count moves between two readings.
    const auto value = [this] { return State().value("Value").toUInt(); };

    const Result idle = Run({QStringLiteral("--add"), QStringLiteral("1:00")});
    // There is no count to add to, so the request is refused, and the next check makes sure that
    // it did not start one.
    EXPECT_EQ(idle.exitCode, 1);
    EXPECT_TRUE(idle.err.contains(QLatin1String("No count runs"))) << idle.err.toStdString();
    EXPECT_EQ(State().value("Running"), false);

    ASSERT_EQ(Run({QStringLiteral("--start"), QStringLiteral("5:00")}).exitCode, 0);
    // The count goes on while the calls run: what it may lose is the whole seconds the test
    // saw pass, and one more for the readings' rounding.
    QElapsedTimer calls;
    // Rounds up to be on the lenient side: after 1.2 s it gives 2, after 0.3 s it gives 1.
    const auto secondsPassed = [&calls] { return qlonglong(calls.elapsed() / 1000) + 1; };
    // Started before the first reading, so the time measured covers everything that happens
    // between the two readings.
    calls.start();
    const uint before = value();
    const Result added = Run({QStringLiteral("--add"), QStringLiteral("1:00")});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    // The answer has no leading zero, unlike the text of --status. It may begin with 6 or 5,
    // depending on how much of the first second is gone.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[56]:[0-5][0-9] left\n$")).match(added.out).hasMatch())
        << added.out.toStdString();
    const uint after = value();
    // A minute more, less the seconds the calls took.
    EXPECT_LE(after, before + 60);
    // With 299 before and calls that took 1.2 s, after may be 358: that is at most 359, and 358
    // plus 2 reaches 359.
    EXPECT_GE(qlonglong(after) + secondsPassed(), qlonglong(before) + 60);
    // Taken off, as a bus call: the answer is the time left.
    calls.restart();
    // Seconds as a signed 64-bit number; a negative one takes time off.
    const QDBusMessage off = Call(QStringLiteral("AddTime"), {qlonglong(-120)});
    ASSERT_EQ(off.type(), QDBusMessage::ReplyMessage) << off.errorMessage().toStdString();
    // The answer lies between the exact difference and that difference less the seconds that
    // passed, the same pair of bounds as above.
    EXPECT_LE(off.arguments().value(0).toLongLong(), qlonglong(after) - 120);
    EXPECT_GE(off.arguments().value(0).toLongLong() + secondsPassed(), qlonglong(after) - 120);

    // -10:00 on a 5-minute count leaves 0 s: the end point is reached at once, and the Stop
    // mode stops the count there.
    EXPECT_EQ(Run({QStringLiteral("--stop")}).exitCode, 0);
    // Sets the stopped count back, so that the next start begins from a known state.
    EXPECT_EQ(Run({QStringLiteral("--clear")}).exitCode, 0);
    const Result five = Run({QStringLiteral("--start"), QStringLiteral("5:00")});
    ASSERT_EQ(five.exitCode, 0) << five.err.toStdString();
    // The value is joined with = so that its leading minus stays with the option.
    const Result down = Run({QStringLiteral("--add=-10:00")});
    EXPECT_EQ(down.exitCode, 0) << down.err.toStdString();
    // 300 seconds less 600 would be below zero; the time left is held at 0 and the command still
    // succeeds.
    EXPECT_EQ(down.out, QStringLiteral("0:00 left\n"));
    // The Stop mode ends the count at its end point (and sets the value back for the next
    // start, so the value read afterwards is no measure of the end).
    EXPECT_TRUE(ProcessUntil([this] { return !State().value("Running").toBool(); }));
}

// Each end point opens the program's alert, so the time past one is tried in a program of its
// own.
TEST_F(ControlBinaryTest, AddTimePastTheEndPointIsRefusedAndChangesNothing)
{
    StartProgram();
    WaitForName();
    const auto value = [this] { return State().value("Value").toUInt(); };
    // Over time, in the Continue mode: there is no time left to add to.
    const Result one = Run({QStringLiteral("--start"), QStringLiteral("1"),
                            QStringLiteral("--mode"), QStringLiteral("continue")});
    // One second, so that the end point is reached quickly.
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    // The value falls to 0 at the end point, then counts the time past it.
    ASSERT_TRUE(ProcessUntil([&value] { return value() == 0; }));
    // The order of the two waits matters. The value is 1 at the start as well, so waiting for 1 or
    // more without having seen 0 would be satisfied before the end point.
    ASSERT_TRUE(ProcessUntil([&value] { return value() >= 1; }));
    const Result over = Run({QStringLiteral("--add"), QStringLiteral("1:00")});
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_TRUE(over.err.contains(QLatin1String("past its end point"))) << over.err.toStdString();
    // The mode keeps counting past the end, and the refused request must not stop it.
    EXPECT_EQ(State().value("Running"), true);
    EXPECT_EQ(Run({QStringLiteral("--stop")}).exitCode, 0);
}

TEST_F(ControlBinaryTest, BadCommandLinesGetStatus2AndTheUsageAndChangeNothing)
{
    StartProgram();
    WaitForName();
    const QVariantMap before = State();
    // Each row breaks one rule: a missing or malformed value, 75 in the seconds place, units in
    // the wrong order, a number beyond the longest count, or options that do not belong together.
    // inError is the part of the message that names the culprit, so the user sees which word was
    // wrong.
    const struct
    {
        QStringList arguments;
        const char* inError;
    } cases[] = {
        {{QStringLiteral("--start")}, "--start needs a duration"},
        {{QStringLiteral("--start"), QStringLiteral("-5")}, "not a duration: -5"},
        {{QStringLiteral("--start"), QStringLiteral("5:75")}, "not a duration: 5:75"},
        {{QStringLiteral("--start"), QStringLiteral("five")}, "not a duration: five"},
        {{QStringLiteral("--start"), QStringLiteral("4294968")}, "not a duration: 4294968"},
        {{QStringLiteral("--start"), QStringLiteral("99999999999999999999")}, "not a duration"},
        {{QStringLiteral("--start"), QStringLiteral("1m1h")}, "not a duration: 1m1h"},
        {{QStringLiteral("--start"), QStringLiteral("0")}, "only --mode countup starts from 0"},
        {{QStringLiteral("--start"), QStringLiteral("5:00"), QStringLiteral("--mode"),
          QStringLiteral("sideways")},
         "not a mode: sideways"},
        {{QStringLiteral("--start=5:00"), QStringLiteral("--mode=5")}, "not a mode: 5"},
        {{QStringLiteral("--start"), QStringLiteral("5:00"), QStringLiteral("--mode"),
          QStringLiteral("repeat"), QStringLiteral("--snooze"), QStringLiteral("5:00")},
         "--snooze goes with --mode snooze"},
        {{QStringLiteral("--mode"), QStringLiteral("repeat")}, "--mode goes with --start"},
        {{QStringLiteral("--follow")}, "--follow goes with --status"},
        {{QStringLiteral("--stop"), QStringLiteral("--json")}, "--json goes with --status"},
        {{QStringLiteral("--stop"), QStringLiteral("--start"), QStringLiteral("1:00")},
         "cannot be combined"},
        {{QStringLiteral("--status=now")}, "--status takes no value"},
        {{QStringLiteral("--add"), QStringLiteral("99999:99")}, "not a duration to add: 99999:99"},
        {{QStringLiteral("--add=-4294968")}, "not a duration to add: -4294968"},
        {{QStringLiteral("--add")}, "--add needs a duration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains(QLatin1String(c.inError))) << result.err.toStdString();
        // The usage follows the specific message, which was checked on its own, so neither can
        // stand in for the other.
        EXPECT_TRUE(HasUsage(result.err));
    }
    // No count runs, so nothing moves by itself and the two states can be compared whole.
    EXPECT_EQ(State(), before);
}

TEST_F(ControlBinaryTest, EveryBadCallGetsAnErrorAndChangesNothing)
{
    StartProgram();
    WaitForName();
    const QVariantMap idle = State();
    // Typed as a 64-bit number because a plain 0 would be sent as a 32-bit one, and the call would
    // then fail on its signature instead of on the value under test.
    const qlonglong noSnooze = 0;
    // Two kinds of rows. Arguments whose types do not fit the method give UnknownMethod; fitting
    // types with an unusable value give InvalidArgs. The large values also show that a number too
    // big for the count is refused and not cut down to a smaller one.
    const struct
    {
        const char* what;
        QString method;
        QVariantList arguments;
        QString error;
    } cases[] = {
        {"text for the duration",
         QStringLiteral("Start"),
         {QStringLiteral("5:00"), 0u, noSnooze},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
        {"a signed mode",
         QStringLiteral("Start"),
         {qlonglong(60), -1, noSnooze},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
        {"too few arguments",
         QStringLiteral("Start"),
         {qlonglong(60)},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
        {"negative", QStringLiteral("Start"), {qlonglong(-60), 0u, noSnooze}, INVALID_ARGS},
        {"absurd", QStringLiteral("Start"), {qlonglong(1) << 40, 0u, noSnooze}, INVALID_ARGS},
        {"one beyond the longest",
         QStringLiteral("Start"),
         {qlonglong(4294968), 0u, noSnooze},
         INVALID_ARGS},
        {"mode out of range", QStringLiteral("Start"), {qlonglong(60), 5u, noSnooze}, INVALID_ARGS},
        {"huge mode",
         QStringLiteral("Start"),
         {qlonglong(60), 0xFFFFFFFFu, noSnooze},
         INVALID_ARGS},
        {"nothing to count down",
         QStringLiteral("Start"),
         {qlonglong(0), 0u, noSnooze},
         INVALID_ARGS},
        {"snooze outside Snooze",
         QStringLiteral("Start"),
         {qlonglong(60), 1u, qlonglong(300)},
         INVALID_ARGS},
        {"negative snooze",
         QStringLiteral("Start"),
         {qlonglong(60), 4u, qlonglong(-300)},
         INVALID_ARGS},
        {"snooze not in the list",
         QStringLiteral("Start"),
         {qlonglong(60), 4u, qlonglong(7)},
         INVALID_ARGS},
        {"an argument to Stop",
         QStringLiteral("Stop"),
         {1u},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QDBusMessage reply = Call(c.method, c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        // The name is compared exactly, as programs on the bus tell errors apart by it and not by
        // the text.
        EXPECT_EQ(reply.errorName(), c.error) << reply.errorMessage().toStdString();
        // The text is for people; each error has to bring one.
        EXPECT_FALSE(reply.errorMessage().isEmpty());
    }
    // The properties cannot be set.
    QDBusMessage set =
        QDBusMessage::createMethodCall(NAME, PATH, PROPERTIES, QStringLiteral("Set"));
    // Set takes its value as a D-Bus variant, so the number has to be wrapped; without that, the
    // call would fail for its signature alone.
    set << NAME << QStringLiteral("Value") << QVariant::fromValue(QDBusVariant(7u));
    EXPECT_EQ(m_bus.call(set).type(), QDBusMessage::ErrorMessage);
    // Checked once after all bad calls, so a single one that changed something is enough to fail
    // here.
    EXPECT_EQ(State(), idle);

    // While a count runs, a second Start and a Clear are refused and the count goes on.
    ASSERT_EQ(Call(QStringLiteral("Start"), {qlonglong(600), 1u, noSnooze}).type(),
              QDBusMessage::ReplyMessage);
    // The arguments of this Start are valid by themselves, so the running count is the only ground
    // for the refusal.
    for (const QString& method : {QStringLiteral("Start"), QStringLiteral("Clear")}) {
        const QDBusMessage reply = Call(method, method == QLatin1String("Start")
                                                    ? QVariantList{qlonglong(60), 0u, noSnooze}
                                                    : QVariantList{});
        // An error of the program's own, so a caller can tell a count in the way from arguments
        // that are wrong.
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.tavrel.Tavrel.Error.Busy"));
    }
    const QVariantMap running = State();
    EXPECT_EQ(running.value("Running"), true);
    // Still the mode of the first Start, 1, and not the 0 that the second one asked for.
    EXPECT_EQ(running.value("Mode").toUInt(), 1u);
    EXPECT_GE(running.value("Value").toUInt(), 597u);
}

TEST_F(ControlBinaryTest, ACallerFloodingStartIsRefusedAndTheProgramStaysSound)
{
    StartProgram();
    WaitForName();
    // Start and Stop as fast as the bus carries them, without waiting for the answers.
    std::vector<QDBusPendingCall> calls;
    // 50 Starts at the even positions and 50 Stops at the odd ones. Without the Stops nearly all
    // Starts would be answered with Busy and the limit would hardly be seen.
    for (int i = 0; i < 100; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            NAME, PATH, NAME, i % 2 == 0 ? QStringLiteral("Start") : QStringLiteral("Stop"));
        if (i % 2 == 0)
            call << qlonglong(600) << 0u << qlonglong(0);
        // Sent without waiting; the pending call is kept so that its answer can be fetched later.
        calls.push_back(m_bus.asyncCall(call));
    }
    int refused = 0;
    int started = 0;
    // The answers are read in the order of the calls, so i still tells a Start from a Stop.
    for (size_t i = 0; i < calls.size(); ++i) {
        calls[i].waitForFinished();
        const QDBusMessage reply = calls[i].reply();
        // The standard D-Bus error for a caller that asks for too much; each one is a request the
        // program turned away.
        if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded")) {
            ++refused;
        } else if (reply.type() == QDBusMessage::ErrorMessage) {
            // A Start that got through while the Stop after it did not finds a count running.
            EXPECT_EQ(reply.errorName(), QStringLiteral("org.tavrel.Tavrel.Error.Busy"))
                << reply.errorMessage().toStdString();
        } else if (i % 2 == 0) {
            // Only Starts are counted; a Stop that succeeded passes through all branches without a
            // mark.
            ++started;
        }
    }
    // How many calls get through depends on the speed of the machine, so these are loose lower
    // bounds: some must be refused, and some must still be served.
    EXPECT_GE(refused, 20);
    EXPECT_GE(started, 5);
    // The program still answers, and the count is in one piece.
    const QVariantMap state = State();
    // All Starts of the flood asked for mode 0.
    EXPECT_EQ(state.value("Mode").toUInt(), 0u);
    // Whether a count runs now depends on which of the last calls got through, so its value is
    // checked only if one does.
    if (state.value("Running").toBool()) {
        EXPECT_GE(state.value("Value").toUInt(), 590u);
    }
    // Once the caller lets up, its requests go through again.
    ProcessFor(1000);
    // The answer is left unread: it is only there to end a count that the flood may have left,
    // which would make the next Start fail with Busy.
    Call(QStringLiteral("Stop"));
    EXPECT_EQ(Call(QStringLiteral("Start"), {qlonglong(60), 2u, qlonglong(0)}).type(),
              QDBusMessage::ReplyMessage);
    // Mode 2 was not used in the flood, so it can only come from this Start.
    EXPECT_EQ(State().value("Mode").toUInt(), 2u);
}

TEST_F(ControlBinaryTest, FollowPrintsALinePerChangeUntilTheProgramEnds)
{
    StartProgram();
    // Started before the follower, so that the text changes every second from its first line on.
    ASSERT_EQ(Run({QStringLiteral("--start"), QStringLiteral("1:00")}).exitCode, 0);
    QProcess follower;
    follower.setProcessEnvironment(m_env);
    follower.start(Binary(), {QStringLiteral("--status"), QStringLiteral("--follow")});
    ASSERT_TRUE(follower.waitForStarted());
    QStringList lines;
    // Holds what has arrived after the last newline, since a read can end in the middle of a line.
    QByteArray pending;
    for (int i = 0; i < 200 && lines.size() < 3; ++i) {
        follower.waitForReadyRead(100);
        pending += follower.readAllStandardOutput();
        // One read may bring several lines, so all complete ones are taken out and the rest waits
        // for the next read.
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            lines << QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    ASSERT_GE(lines.size(), 3) << lines.join('|').toStdString();
    // A status bar's follower runs on the core and the bus alone: neither the widgets nor the
    // display's libraries nor the program itself are loaded for it.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(follower.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // Also shows that the list was read from the right process; an empty one would pass the checks
    // below without proving anything.
    EXPECT_TRUE(mapped.contains("libQt6DBus.so"));
    for (const char* library : {"libQt6Widgets.so", "libQt6Gui.so", "tavrel-program.so"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    // One second less on each line: every change, each once.
    const auto seconds = [](const QString& line) {
        return line.left(2).toInt() * 60 + line.mid(3).toInt();
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^0[01]:[0-5][0-9]$")).match(lines[i]).hasMatch())
            << lines[i].toStdString();
        if (i > 0) {
            // A difference of exactly one rules out repeated lines as well as skipped ones.
            EXPECT_EQ(seconds(lines[i - 1]) - 1, seconds(lines[i]))
                << lines.join('|').toStdString();
        }
    }

    ::kill(pid_t(m_program.processId()), SIGTERM);
    ASSERT_TRUE(m_program.waitForFinished(15000));
    // Nobody signals the follower; it has to notice by itself that the program has left the bus.
    ASSERT_TRUE(follower.waitForFinished(15000)) << "the follower outlived the program";
    // The same status as for a command that finds no program.
    EXPECT_EQ(follower.exitCode(), 3);
    EXPECT_TRUE(QString::fromUtf8(follower.readAllStandardError())
                    .contains(QLatin1String("Tavrel has ended")));
}

// What waybar's custom module takes from a line of a "return-type": "json" module: one JSON
// object with "text", "tooltip" and "class" as strings and "percentage" as an integer from 0
// to 100. The object, or an empty one after a failure.
QJsonObject WaybarObject(const QString& line)
{
    // The checks here are not fatal, so a bad line is reported with its text and the caller goes
    // on with whatever object there is.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_TRUE(document.isObject()) << line.toStdString();
    const QJsonObject object = document.object();
    for (const char* name : {"text", "tooltip", "class"})
        EXPECT_TRUE(object.value(QLatin1String(name)).isString())
            << name << " in " << line.toStdString();
    const QJsonValue percentage = object.value(QLatin1String("percentage"));
    // JSON knows only numbers, so whole ones are recognised by comparison: toInt gives 0 for 50.5,
    // which differs from 50.5.
    EXPECT_TRUE(percentage.isDouble() && percentage.toDouble() == double(percentage.toInt()) &&
                percentage.toInt() >= 0 && percentage.toInt() <= 100)
        << line.toStdString();
    return object;
}

// --status --json is answered by the module that reads the bus with libdbus alone (in either
// order of its options), and --follow --json gives such an object a line at every change.
TEST_F(ControlBinaryTest, TheJsonStatusIsWhatStatusBarsRead)
{
    StartProgram();
    WaitForName();
    // Taken before any count is started, for the idle form of the object.
    Result status = Run({QStringLiteral("--status"), QStringLiteral("--json")});
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    ASSERT_TRUE(status.out.endsWith(QLatin1Char('\n')));
    // One newline, at the end: a status bar reads line by line, so the object must not be spread
    // over several.
    ASSERT_EQ(status.out.count(QLatin1Char('\n')), 1) << status.out.toStdString();
    QJsonObject object = WaybarObject(status.out.trimmed());
    EXPECT_EQ(object.value("class").toString(), QStringLiteral("idle"));
    EXPECT_EQ(object.value("text").toString(), QStringLiteral("00:00"));

    ASSERT_EQ(Run({QStringLiteral("--start"), QStringLiteral("10:00")}).exitCode, 0);
    QProcessEnvironment traced = m_env;
    traced.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    // The options stand the other way round than in the call above and must lead to the same light
    // path, which the loader's trace then confirms.
    status = Run({QStringLiteral("--json"), QStringLiteral("--status")}, &traced);
    // The trace of the loader fills stderr, so just its end is printed on a failure.
    ASSERT_EQ(status.exitCode, 0) << status.err.right(2000).toStdString();
    EXPECT_FALSE(status.err.contains(QLatin1String("libQt6Core.so")));
    object = WaybarObject(status.out.trimmed());
    EXPECT_EQ(object.value("class").toString(), QStringLiteral("counting"));
    // Only the beginning is fixed, because the rest depends on the time of day.
    EXPECT_TRUE(object.value("tooltip").toString().startsWith(QLatin1String("Ends at ")));

    QProcess follower;
    follower.setProcessEnvironment(m_env);
    follower.start(Binary(), {QStringLiteral("--status"), QStringLiteral("--follow"),
                              QStringLiteral("--json")});
    ASSERT_TRUE(follower.waitForStarted());
    QStringList lines;
    QByteArray pending;
    for (int i = 0; i < 200 && lines.size() < 3; ++i) {
        follower.waitForReadyRead(100);
        pending += follower.readAllStandardOutput();
        // Complete lines are taken off the front; an unfinished object stays in pending, since it
        // could not be parsed yet.
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            lines << QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    ASSERT_GE(lines.size(), 3) << lines.join('|').toStdString();
    QStringList texts;
    for (const QString& line : lines)
        texts << WaybarObject(line).value("text").toString();
    // removeDuplicates returns how many entries it took out, so 0 means that each line showed a
    // different text.
    EXPECT_EQ(texts.removeDuplicates(), 0) << "a line told nothing new";
    ASSERT_EQ(Run({QStringLiteral("--stop")}).exitCode, 0);
    // Searches the raw bytes instead of single lines, for up to ten seconds, because lines of the
    // ticking count may still come before the one of the stop.
    for (int i = 0; i < 100; ++i) {
        follower.waitForReadyRead(100);
        pending += follower.readAllStandardOutput();
        if (pending.contains("\"class\":\"idle\""))
            break;
    }
    EXPECT_TRUE(pending.contains("\"class\":\"idle\"")) << pending.toStdString();
    // The program still runs, so the follower would go on waiting for changes; it is ended here,
    // before TearDown ends the program.
    follower.terminate();
    follower.waitForFinished(5000);
}

// The i3blocks block of docs/STATUS-BARS.md, run by i3blocks itself with the real program
// first in PATH: the bar it prints shows the count, and goes on showing it as it changes.
TEST_F(ControlBinaryTest, TheI3blocksBlockOfTheStatusBarPageShowsTheCount)
{
    if (QStandardPaths::findExecutable(QStringLiteral("i3blocks")).isEmpty())
        GTEST_SKIP() << "i3blocks is not installed (scripts/setup.sh installs it)";
    // The block is taken from the page itself, so an edit there that breaks it fails this test.
    QFile page(qEnvironmentVariable("TAVREL_SOURCE_DIR") + QStringLiteral("/docs/STATUS-BARS.md"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    const qsizetype section = text.indexOf(QLatin1String("## i3blocks"));
    ASSERT_GE(section, 0);
    // Searched from the section's heading on, so that a block of another bar further up the page
    // is not taken.
    const qsizetype from = text.indexOf(QLatin1String("```ini\n"), section);
    // 7 is the length of the opening fence with its newline, so the search for the closing fence
    // begins behind it.
    const qsizetype to = text.indexOf(QLatin1String("```"), from + 7);
    // indexOf gives -1 when a fence is missing, and both comparisons catch that before the text is
    // cut.
    ASSERT_TRUE(from > 0 && to > from);
    const QString block = text.mid(from + 7, to - from - 7);
    ASSERT_TRUE(block.contains(QLatin1String("tavrel --status"))) << block.toStdString();
    QFile config(m_dir.filePath(QStringLiteral("i3blocks.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(block.toUtf8());
    // Closed so that the text is in the file before i3blocks opens it.
    config.close();

    StartProgram();
    WaitForName();
    ASSERT_EQ(Run({QStringLiteral("--start"), QStringLiteral("10:00")}).exitCode, 0);
    QProcessEnvironment env = m_env;
    // The block calls the program by its bare name, and the first folder in PATH decides which one
    // that is.
    env.insert(QStringLiteral("PATH"), QFileInfo(Binary()).absolutePath() + QLatin1Char(':') +
                                           env.value(QStringLiteral("PATH")));
    // A session of its own, so the block's shell and its follower end with it.
    QProcess bar;
    bar.setProcessEnvironment(env);
    // setsid makes the new process the leader of its own process group, whose number is its
    // process id. The kill with the negative id further down thereby reaches i3blocks and what it
    // started.
    bar.start(QStringLiteral("setsid"),
              {QStringLiteral("i3blocks"), QStringLiteral("-c"), config.fileName()});
    ASSERT_TRUE(bar.waitForStarted());
    static const QRegularExpression COUNT(QStringLiteral("\"full_text\":\"(0[0-9]:[0-5][0-9])\""));
    QStringList shown;
    QByteArray out;
    // Two different texts are enough: the first shows that the count is there, the second that it
    // is kept up to date.
    for (int i = 0; i < 100 && shown.size() < 2; ++i) {
        bar.waitForReadyRead(100);
        out += bar.readAllStandardOutput();
        // Rebuilt from the whole output each time, so a text that was split between two reads is
        // found once the rest is there.
        shown.clear();
        for (const QRegularExpressionMatch& m : COUNT.globalMatch(QString::fromUtf8(out)))
            shown << m.captured(1);
        // The bar may print the same count again; only different ones show that it moves.
        shown.removeDuplicates();
    }
    ::kill(-pid_t(bar.processId()), SIGTERM);
    bar.waitForFinished(5000);
    ASSERT_GE(shown.size(), 2) << out.toStdString();
    EXPECT_TRUE(shown[0] == QLatin1String("10:00") || shown[0].startsWith(QLatin1String("09:5")))
        << shown.join('|').toStdString();
}

// An option of the toolkit's beside a command without a window: the toolkit takes it out, and
// the command is answered as without it.
TEST_F(ControlBinaryTest, AToolkitOptionBesideACommandWithoutAWindowIsTakenOut)
{
    // The toolkit's option stands behind the command here and in front of it in the second call,
    // so both positions are tried.
    const Result version = Run(
        {QStringLiteral("--version"), QStringLiteral("-platform"), QStringLiteral("offscreen")});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith(QLatin1String("Tavrel "))) << version.out.toStdString();
    const Result status =
        Run({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--status")});
    // 3 and not 2: the option was not taken for a mistake, and the command went on to look for a
    // program, of which there is none in this test.
    EXPECT_EQ(status.exitCode, 3) << status.err.toStdString();
    EXPECT_TRUE(status.err.contains(QLatin1String("not running"))) << status.err.toStdString();
}

// The arguments of a desktop action's Exec line, after the program's name.
QStringList ActionArguments(const QString& action)
{
    QFile file(qEnvironmentVariable("TAVREL_SOURCE_DIR") +
               QStringLiteral("/data/org.tavrel.Tavrel.desktop"));
    // An unreadable file gives the same empty list as a missing action, and the callers assert
    // that the list is not empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The Exec line of the main entry and those of the other actions have the same form, so only
    // lines below the wanted group's header count.
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Each header sets the flag anew, so it falls again at the next group. On the Exec line
        // the first five characters, "Exec=", are cut off, the rest is split at the spaces and the
        // program's name is dropped.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QStringLiteral("[Desktop Action %1]").arg(action);
        else if (inGroup && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5).split(QLatin1Char(' ')).mid(1);
    }
    return {};
}

TEST_F(ControlBinaryTest, TheDesktopEntrysActionsShowTheirPanelsAtTheFirstStartAndLater)
{
    // Read from the desktop file itself, so the test runs what a menu would run and not a copy of
    // it.
    const QStringList tenKey = ActionArguments(QStringLiteral("tenkey"));
    const QStringList simple = ActionArguments(QStringLiteral("simple"));
    ASSERT_FALSE(tenKey.isEmpty());
    ASSERT_FALSE(simple.isEmpty());
    // Reads the stored style by an export; the digits are hexadecimal. A store without the entry
    // gives -1, which matches none of the expected styles.
    const auto storedStyle = [this] {
        const Result exported = Run({QStringLiteral("--export-settings"), QStringLiteral("-")});
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("\"PANEL_STYLE\"=dword:([0-9a-f]{8})"))
                .match(exported.out);
        return match.hasMatch() ? match.captured(1).toInt(nullptr, 16) : -1;
    };
    // Ends the program in the middle of a test. The style is read only after this, when the
    // program has written its settings.
    const auto end = [this] {
        ::kill(pid_t(m_program.processId()), SIGTERM);
        ASSERT_TRUE(m_program.waitForFinished(15000));
    };

    // The first start shows the panel it was asked for.
    struct Asked
    {
        const char* action;
        int style;
    };
    // All rounds share one store, and each asks for another style than the round before, 2, then
    // 3, then 1, so a value left over from an earlier start cannot pass.
    for (const Asked& asked : {Asked{"preset", 2}, Asked{"alarm", 3}, Asked{"tenkey", 1}}) {
        const QStringList arguments = ActionArguments(QString::fromLatin1(asked.action));
        ASSERT_FALSE(arguments.isEmpty()) << asked.action;
        StartProgram(arguments);
        end();
        EXPECT_EQ(storedStyle(), asked.style) << asked.action;
    }

    // A later start hands the request to the running program and ends.
    StartProgram();
    // The last stored style was 1, so a 0 after the end shows that the running program took over
    // the panel it was asked for.
    const Result later = Run(simple);
    EXPECT_EQ(later.exitCode, 0) << later.err.toStdString();
    QString log;
    // The second process can be gone before the first reports the request, so stderr is read for
    // up to ten seconds.
    for (int i = 0; i < 100 && !log.contains(QLatin1String("show request")); ++i) {
        m_program.waitForReadyRead(100);
        log += QString::fromUtf8(m_program.readAllStandardError());
    }
    EXPECT_TRUE(log.contains(QLatin1String("panel request simple"))) << log.toStdString();
    end();
    EXPECT_EQ(storedStyle(), 0);

    // While a count runs the style entries are greyed, and so is the request.
    StartProgram();
    ASSERT_EQ(Run({QStringLiteral("--start"), QStringLiteral("10:00")}).exitCode, 0);
    // Handing over the request succeeds even though the panel will not change; the second start
    // only forwards it.
    EXPECT_EQ(Run(tenKey).exitCode, 0);
    log.clear();
    for (int i = 0; i < 100 && !log.contains(QLatin1String("show request")); ++i) {
        m_program.waitForReadyRead(100);
        log += QString::fromUtf8(m_program.readAllStandardError());
    }
    EXPECT_TRUE(log.contains(QLatin1String("show request")));
    // The request must not disturb the count either.
    EXPECT_EQ(State().value("Running"), true);
    end();
    // Still the style from before, not the 1 that the ten-key action stands for.
    EXPECT_EQ(storedStyle(), 0);
}

}  // namespace

#include "ControlBinaryTest.moc"

// The alarms at a time of day from the command line and the bus of the real program: made,
// listed, changed and removed, with bad values refused before anything changes.
TEST_F(ControlBinaryTest, AlarmsAreMadeListedChangedAndRemovedFromOutside)
{
    StartProgram();
    WaitForName();
    // One minute past 23:59, an impossible time, a negative number, an unknown day among good
    // ones, and days without an alarm. All are faulty command lines and give 2.
    for (const QStringList& bad :
         {QStringList{"--alarm", "24:00"}, QStringList{"--alarm", "25:61"},
          QStringList{"--alarm", "-1"}, QStringList{"--alarm", "07:30", "--days", "mon,funday"},
          QStringList{"--days", "mon"}}) {
        const Result refused = Run(bad);
        EXPECT_EQ(refused.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_FALSE(refused.err.isEmpty());
    }
    // The hour is given without its leading zero; the list below shows it as 07:30.
    const Result added =
        Run({"--alarm", "7:30", "--days", "mon,tue", "--label", "Bus to work"});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // The command prints the new alarm's id, which the later steps need to change and remove it.
    const QString id = added.out.trimmed();
    EXPECT_FALSE(id.isEmpty());
    // One line per alarm with tabs between id, time, state, days and label. The label comes last
    // and may hold spaces. Comparing the whole output also shows that none of the refused commands
    // left an alarm behind.
    EXPECT_EQ(Run({"--alarms"}).out, id + QStringLiteral("\t07:30\ton\tmon,tue\tBus to work\n"));
    // Seconds since 1970, so an alarm that is switched on must lie after the present moment.
    EXPECT_GT(State().value("NextAlarm").toLongLong(), QDateTime::currentSecsSinceEpoch());

    // Replaces all parts of the alarm under the same id: time, days, label and, last, whether it
    // is on. The list then shows each of them changed.
    const QDBusMessage changed =
        Call(QStringLiteral("UpdateAlarm"), {id, QStringLiteral("08:05"),
                                             QStringList{QStringLiteral("sun")},
                                             QStringLiteral("Train"), false});
    ASSERT_EQ(changed.type(), QDBusMessage::ReplyMessage) << changed.errorMessage().toStdString();
    EXPECT_EQ(Run({"--alarms"}).out, id + QStringLiteral("\t08:05\toff\tsun\tTrain\n"));
    // -1 stands for no coming alarm; one that is switched off stays in the list but does not
    // count.
    EXPECT_EQ(State().value("NextAlarm").toLongLong(), -1) << "the only alarm is off";

    // The time is good and the list of days is empty; the label of 1048576 characters is what has
    // to be refused.
    const QDBusMessage huge = Call(QStringLiteral("AddAlarm"),
                                   {QStringLiteral("06:00"), QStringList(),
                                    QString(1 << 20, QLatin1Char('x'))});
    EXPECT_EQ(huge.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    const QDBusMessage unknown = Call(QStringLiteral("RemoveAlarm"), {QStringLiteral("..\\1")});
    // An id that the program did not give out gets an error of its own, apart from the one for bad
    // arguments.
    EXPECT_EQ(unknown.errorName(), QStringLiteral("org.tavrel.Tavrel.Error.NoSuchAlarm"));
    const QDBusMessage stop = Call(QStringLiteral("StopAlarm"), {QString()});
    ASSERT_EQ(stop.type(), QDBusMessage::ReplyMessage);
    // With nothing ringing the call still succeeds and says so in its answer, much as --stop does
    // for a count.
    EXPECT_FALSE(stop.arguments().value(0).toBool()) << "no alarm rings";

    EXPECT_EQ(Run({"--remove-alarm", id}).exitCode, 0);
    // An empty list prints nothing at all, not even a line that says so.
    EXPECT_EQ(Run({"--alarms"}).out, QString());
    // The id is no longer known after the first removal, so the same well-formed command now fails
    // with 1.
    EXPECT_EQ(Run({"--remove-alarm", id}).exitCode, 1);
}
