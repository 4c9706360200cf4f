// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ControlClient.h"

#include "ControlProxy.h"
#include "app/ApplicationId.h"
#include "app/CommandLine.h"
#include "app/ControlService.h"
#include "platform/instance/SingleInstance.h"
#include "platform/power/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_BAD_VALUE = 2;
constexpr int EXIT_NOT_RUNNING = 3;
// How long a call waits for the program's answer, in ms.
constexpr int CALL_TIMEOUT_MS = 10000;
// How long to wait for a program that runs but is not on the bus yet (it goes there a moment
// after its start), and how often to look, in ms.
constexpr int NAME_PATIENCE_MS = 10000;
constexpr int STARTING_PATIENCE_MS = 5000;
constexpr int NAME_POLL_MS = 20;

const QString SERVICE_UNKNOWN = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
// What the bus daemon answers for a name nobody holds when it is not to start a program.
const QString NAME_HAS_NO_OWNER = QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");

bool IsNobodyThere(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == SERVICE_UNKNOWN || reply.errorName() == NAME_HAS_NO_OWNER);
}
const QString INVALID_ARGS = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

QTextStream& Err()
{
    static QTextStream err(stderr);
    return err;
}

int NotRunning()
{
    Err() << "tavrel: Tavrel is not running\n";
    Err().flush();
    return EXIT_NOT_RUNNING;
}

// A display text on one line: a format may break it into several.
QString OneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// The client's own connection, closed before the program ends: a connection left to the
// end of the process still has the bus thread working while the types it uses are gone.
const QString CONNECTION = QStringLiteral("tavrel-control-client");

class CControlClient
{
public:
    ~CControlClient()
    {
        // The last reference goes with the name, so the connection is closed now.
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(CONNECTION);
    }

    // False, with the exit status, when the program cannot be reached.
    bool Connect(int& status)
    {
        CSingleInstance instance;
        if (!SessionBus::IsAvailable()) {
            if (!instance.IsAnswering()) {
                status = NotRunning();
                return false;
            }
            Err() << "tavrel: there is no session bus to reach the running Tavrel on\n";
            status = EXIT_REFUSED;
            return false;
        }
        SessionBus::PreventAutolaunch();
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, CONNECTION);
        if (!m_bus.isConnected()) {
            if (!instance.IsAnswering()) {
                status = NotRunning();
                return false;
            }
            Err() << "tavrel: cannot connect to the session bus: " << m_bus.lastError().message()
                  << "\n";
            status = EXIT_REFUSED;
            return false;
        }
        return true;
    }

    // Calls a method of the program through the proxy written from the service's interface
    // (request gives the pending call); a program that runs but is not on the bus yet is
    // waited for.
    template <typename Request> QDBusMessage Call(Request request)
    {
        CControlProxy proxy(ApplicationId(), CControlService::OBJECT_PATH, m_bus);
        proxy.setTimeout(CALL_TIMEOUT_MS);
        QDBusPendingCall call = request(proxy);
        call.waitForFinished();
        if (IsNobodyThere(call.reply()) && WaitForName()) {
            call = request(proxy);
            call.waitForFinished();
        }
        return call.reply();
    }

    // Reads the display text, or with json the status as a JSON object; false, with the
    // error in error, when it could not be read.
    bool GetDisplayText(QString& text, QDBusMessage& error, bool json = false)
    {
        for (int round = 0; round < 2; ++round) {
            CControlProxy proxy(ApplicationId(), CControlService::OBJECT_PATH, m_bus);
            proxy.setTimeout(CALL_TIMEOUT_MS);
            text = json ? proxy.statusJson() : proxy.displayText();
            if (!proxy.lastError().isValid())
                return true;
            error = QDBusMessage::createError(proxy.lastError());
            if (round > 0 || !IsNobodyThere(error) || !WaitForName())
                return false;
        }
        return false;
    }

    // The exit status of a reply that is an error, with its message on stderr.
    static int Failure(const QDBusMessage& reply)
    {
        if (IsNobodyThere(reply))
            return NotRunning();
        Err() << "tavrel: " << reply.errorMessage() << "\n";
        Err().flush();
        return reply.errorName() == INVALID_ARGS ? EXIT_BAD_VALUE : EXIT_REFUSED;
    }

    QDBusConnection& Bus() { return m_bus; }

private:
    // True once the name has an owner; false at once when no program runs. A program that
    // holds its lock but does not listen yet is starting: it is waited for, up to
    // STARTING_PATIENCE_MS.
    bool WaitForName()
    {
        CSingleInstance instance;
        QElapsedTimer waited;
        waited.start();
        const auto there = [&instance, &waited] {
            return instance.IsAnswering() ||
                   (waited.elapsed() < STARTING_PATIENCE_MS && instance.IsLockHeld());
        };
        while (there() && waited.elapsed() < NAME_PATIENCE_MS) {
            if (m_bus.interface()->isServiceRegistered(ApplicationId()))
                return true;
            QThread::msleep(NAME_POLL_MS);
        }
        return false;
    }

    QDBusConnection m_bus{QString()};
};

// Prints the display text and every change of it, each on a line of its own.
class CDisplayFollower : public QObject
{
    Q_OBJECT

public:
    void Show(const QString& text)
    {
        const QString line = OneLine(text);
        if (m_any && line == m_shown)
            return;
        m_any = true;
        m_shown = line;
        m_out << line << "\n";
        m_out.flush();
    }

public slots:
    void Changed(const QString& text) { Show(text); }

private:
    QTextStream m_out{stdout};
    QString m_shown;
    bool m_any = false;
};

int Follow(CControlClient& client, bool json)
{
    CDisplayFollower follower;
    int status = 0;
    QDBusServiceWatcher watcher(ApplicationId(), client.Bus(),
                                QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &follower, [&status] {
        Err() << "tavrel: Tavrel has ended\n";
        Err().flush();
        status = EXIT_NOT_RUNNING;
        QCoreApplication::exit(0);
    });
    // Listening starts before the first read, so no change falls between the two.
    client.Bus().connect(ApplicationId(), CControlService::OBJECT_PATH, ApplicationId(),
                         json ? QStringLiteral("StatusJsonChanged")
                              : QStringLiteral("DisplayTextChanged"),
                         &follower, SLOT(Changed(QString)));
    // Told that we follow, the program keeps the text changing every second even while
    // nobody sees its window. A program that does not know the call still sends changes.
    client.Call([](CControlProxy& proxy) { return proxy.Follow(); });
    QString first;
    QDBusMessage error;
    if (!client.GetDisplayText(first, error, json))
        return CControlClient::Failure(error);
    follower.Show(first);
    QCoreApplication::exec();
    return status;
}

}  // namespace

int RunControlCommand(const CommandLine& commandLine)
{
    // The command line speaks to scripts through its own messages and exit status only. The
    // bus thread may still log a toolkit warning while the process ends (a reply of a type
    // that is already gone), which tells the script nothing and would break its parsing.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            fprintf(stderr, "tavrel: %s\n", qPrintable(text));
            abort();
        }
    });
    CControlClient client;
    int status = 0;
    if (!client.Connect(status))
        return status;
    QDBusMessage reply;
    switch (commandLine.action) {
    case CommandLine::Action::StartCount:
        reply = client.Call([&commandLine](CControlProxy& proxy) {
            return proxy.Start(qlonglong(commandLine.durationS), uint(commandLine.mode),
                               qlonglong(commandLine.snoozeS));
        });
        break;
    case CommandLine::Action::StopCount:
        reply = client.Call([](CControlProxy& proxy) { return proxy.Stop(); });
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toBool()) {
            Err() << "tavrel: no count was running\n";
        }
        break;
    case CommandLine::Action::AddTime:
        reply = client.Call([&commandLine](CControlProxy& proxy) {
            return proxy.AddTime(qlonglong(commandLine.addS));
        });
        if (reply.type() == QDBusMessage::ReplyMessage) {
            const qlonglong left = reply.arguments().value(0).toLongLong();
            QTextStream(stdout) << CControlService::FormatDuration(left) << " left\n";
        }
        break;
    case CommandLine::Action::ClearCount:
        reply = client.Call([](CControlProxy& proxy) { return proxy.Clear(); });
        break;
    case CommandLine::Action::Status:
        if (commandLine.follow)
            return Follow(client, commandLine.json);
        {
            QString text;
            if (!client.GetDisplayText(text, reply, commandLine.json))
                return CControlClient::Failure(reply);
            QTextStream(stdout) << OneLine(text) << "\n";
            return 0;
        }
        break;
    case CommandLine::Action::AddAlarm:
        reply = client.Call([&commandLine](CControlProxy& proxy) {
            return proxy.AddAlarm(commandLine.alarmTime, commandLine.alarmDays,
                                  commandLine.alarmLabel);
        });
        if (reply.type() == QDBusMessage::ReplyMessage)
            QTextStream(stdout) << reply.arguments().value(0).toString() << "\n";
        break;
    case CommandLine::Action::ListAlarms:
        RegisterAlarmBusTypes();
        reply = client.Call([](CControlProxy& proxy) { return proxy.ListAlarms(); });
        if (reply.type() == QDBusMessage::ReplyMessage) {
            AlarmInfoList alarms;
            reply.arguments().value(0).value<QDBusArgument>() >> alarms;
            QTextStream out(stdout);
            // One alarm a line: id, time, on or off, days (once), label.
            for (const AlarmInfo& alarm : alarms)
                out << alarm.id << '\t'
                    << QStringLiteral("%1:%2")
                           .arg(alarm.time / 3600, 2, 10, QLatin1Char('0'))
                           .arg(alarm.time / 60 % 60, 2, 10, QLatin1Char('0'))
                    << '\t' << (alarm.enabled ? "on" : "off") << '\t'
                    << (alarm.days.isEmpty() ? QStringLiteral("once")
                                             : alarm.days.join(QLatin1Char(',')))
                    << '\t' << OneLine(alarm.label) << "\n";
        }
        break;
    case CommandLine::Action::RemoveAlarm:
        reply = client.Call(
            [&commandLine](CControlProxy& proxy) { return proxy.RemoveAlarm(commandLine.alarmId); });
        break;
    default:
        return EXIT_BAD_VALUE;
    }
    return reply.type() == QDBusMessage::ErrorMessage ? CControlClient::Failure(reply) : 0;
}

#include "ControlClient.moc"
