// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeNotificationServer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>

#include <csignal>
#include <ctime>
#include <sys/prctl.h>

namespace {

// Runs a private dbus-daemon as a child process and answers notification calls on it, while the
// code under test finds the same daemon through the environment. Start launches the daemon, reads
// its address from its output, publishes it and, if asked, registers this object and takes the
// service name. Calls then arrive in the public slots, which record them in the notified and
// closed lists. Signals go out through Emit, which uses the connection Start opened under the name
// CONNECTION, so they need a Start with the server.
const QString CONNECTION = QStringLiteral("fake-notification-server");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

CFakeNotificationServer::~CFakeNotificationServer()
{
    QDBusConnection::disconnectFromBus(CONNECTION);
    // Ended by SIGTERM, the daemon removes its socket from the temporary folder; killed, it
    // would leave it there.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
}

bool CFakeNotificationServer::Start(bool withServer)
{
    // A suite keeps one server for its whole run and never destroys it: the daemon ends with
    // the test process instead, by SIGTERM, so that it removes its socket too.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With --nofork the daemon stays the very process QProcess started, so terminate and the waits
    // reach it. --print-address=1 writes the address to standard output, where the loop below
    // reads it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1"),
                    QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
    if (!m_daemon.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    // One read may bring only part of the line, so the wait repeats until a whole line is there;
    // the ten seconds count anew for each wait.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(10000)) {
            m_error = QStringLiteral("dbus-daemon gave no address");
            return false;
        }
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // QDBusConnection::sessionBus() connects once and keeps that connection, so Start must come
    // before its first use in the process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    if (!withServer)
        return true;
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, CONNECTION);
    // The object is registered before the name is taken, so a client that sees the name appear
    // finds the object already in place.
    if (!bus.registerObject(PATH, this, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        m_error = QStringLiteral("the fake server could not take its name");
        return false;
    }
    return true;
}

uint CFakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& icon,
                                     const QString& summary, const QString& body,
                                     const QStringList& actions, const QVariantMap& hints,
                                     int timeout)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double receivedAtMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    // Starting from m_nextId 1, two calls with replacesId 0 get 1 and 2; a call replacing 1 gets 1
    // back and leaves the counter alone, but gets 3 when refuseReplace is set.
    const uint id = replacesId != 0 && !refuseReplace ? replacesId : m_nextId++;
    notified.push_back(
        {appName, replacesId, icon, summary, body, actions, hints, timeout, id, receivedAtMs});
    return id;
}

void CFakeNotificationServer::CloseNotification(uint id)
{
    closed.push_back(id);
    // Reason 3 stands for a close by this call. The u suffix matters: a plain 3 would travel as a
    // signed integer and change the signal's signature.
    Emit(QStringLiteral("NotificationClosed"), {id, 3u});
}

QStringList CFakeNotificationServer::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

QString CFakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                      QString& specVersion)
{
    // Qt sends the return value as the first output argument and the reference parameters after
    // it, in order.
    vendor = QStringLiteral("tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void CFakeNotificationServer::InvokeAction(uint id, const QString& key, const QString& token)
{
    if (!token.isEmpty())
        Emit(QStringLiteral("ActivationToken"), {id, token});
    Emit(QStringLiteral("ActionInvoked"), {id, key});
}

void CFakeNotificationServer::SendClosed(uint id, uint reason)
{
    Emit(QStringLiteral("NotificationClosed"), {id, reason});
}

void CFakeNotificationServer::Emit(const QString& name, const QVariantList& arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(PATH, INTERFACE, name);
    signal.setArguments(arguments);
    QDBusConnection(CONNECTION).send(signal);
}
