// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/phone/KdeConnect.h"

#include "platform/power/SessionBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QRegularExpression>

#include <memory>
#include <utility>

namespace {

// What one ReachAll is waiting for.
struct Round
{
    // Shares still open: one for the device list and two for each device called. Finish reports
    // when the last one is given back.
    int pending = 0;
    QStringList ids;    // the devices rung, in the daemon's order
    QStringList names;  // by the same index; empty until known
    QList<bool> took;   // the call was answered without an error
    std::function<void(QStringList)> done;

    // Gives back one share; the call that brings pending to zero builds the list and reports. With
    // two callable devices there are 1 + 2 + 2 = 5 shares, so the fifth call reports, whatever
    // order the answers came in.
    void Finish()
    {
        if (--pending > 0 || !done)
            return;
        QStringList reached;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // A device that took the call but whose name query failed is still listed, under its
            // id. One that refused the call is left out even when its name is known.
            if (took[i])
                reached << (names[i].isEmpty() ? ids[i] : names[i]);
        }
        // done is emptied before it runs, so a round can report only once.
        std::exchange(done, nullptr)(reached);
    }
};

QDBusMessage Call(const QString& path, const QString& interface, const QString& method)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(CKdeConnect::SERVICE, path, interface, method);
    // KDE Connect that is not running stays so: the bus daemon answers at once instead.
    call.setAutoStartService(false);
    return call;
}

}  // namespace

// m_bus starts as an unconnected placeholder; the first ReachAll connects it through Connect.
CKdeConnect::CKdeConnect(QString busAddress, QObject* parent)
    : QObject(parent), m_busAddress(std::move(busAddress)), m_bus(QString())
{
}

CKdeConnect::~CKdeConnect()
{
    // Only the private connection is closed here. The session bus connection is shared by the
    // whole process and has to stay open for its other users.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool CKdeConnect::Connect()
{
    // The bus is looked for once in the object's life, so a bus that appears after a failed try is
    // not picked up. The state of the connection is still asked on every call.
    if (!m_connectTried) {
        m_connectTried = true;
        if (!m_busAddress.isEmpty()) {
            // The object's address in the name keeps two live objects from sharing one connection.
            m_connectionName = QStringLiteral("tavrel-kdeconnect-%1").arg(quintptr(this), 0, 16);
            m_bus = QDBusConnection::connectToBus(m_busAddress, m_connectionName);
        } else if (SessionBus::IsAvailable()) {
            m_bus = QDBusConnection::sessionBus();
        }
    }
    return m_bus.isConnected();
}

void CKdeConnect::ReachAll(Reach reach, const QString& text,
                           std::function<void(QStringList names)> done)
{
    if (!Connect()) {
        // Without a bus, done runs before ReachAll returns; otherwise it runs later from the event
        // loop. Callers must be ready for both.
        done({});
        return;
    }
    QDBusMessage ask = Call(DAEMON_PATH, DAEMON_INTERFACE, QStringLiteral("devices"));
    ask << true << true;  // only reachable, only paired
    // The watcher is a child of this object: when the object goes first, the round is dropped and
    // done is not called.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, CALL_TIMEOUT_MS), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, reach, text, done = std::move(done)](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<QStringList> reply = *answered;
                // Each ReachAll gets a Round of its own, so overlapping calls do not mix their
                // answers. The reply handlers share its ownership and keep it alive until the last
                // one is gone.
                auto round = std::make_shared<Round>();
                round->done = done;
                // An error or a timeout leaves ids empty, and the round then reports no devices.
                if (reply.isValid())
                    round->ids = reply.value();
                // One share for the devices' list itself, so a round without devices ends too.
                round->pending = 1;
                for (qsizetype i = 0; i < round->ids.size(); ++i) {
                    const QString id = round->ids[i];
                    const QString device = DAEMON_PATH + QStringLiteral("/devices/") + id;
                    // Both lists grow before the id is checked, so index i fits ids, names and
                    // took even for a skipped device. Its took stays false, which keeps it out of
                    // the report.
                    round->names << QString();
                    round->took << false;
                    // A device id that is no element of an object path is nobody's phone.
                    static const QRegularExpression ELEMENT(QStringLiteral("^[A-Za-z0-9_]+$"));
                    // The id becomes part of an object path: "ab_12" gives
                    // /modules/kdeconnect/devices/ab_12, while "ab-12" is skipped and adds no
                    // shares.
                    if (!ELEMENT.match(id).hasMatch())
                        continue;
                    QDBusMessage call =
                        reach == Reach::Ring
                            ? Call(device + QStringLiteral("/findmyphone"),
                                   QStringLiteral("org.kde.kdeconnect.device.findmyphone"),
                                   QStringLiteral("ring"))
                            : Call(device + QStringLiteral("/ping"),
                                   QStringLiteral("org.kde.kdeconnect.device.ping"),
                                   QStringLiteral("sendPing"));
                    if (reach == Reach::Ping)
                        call << text;
                    QDBusMessage name =
                        Call(device, QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("Get"));
                    name << QStringLiteral("org.kde.kdeconnect.device") << QStringLiteral("name");
                    // Both shares are counted before the calls go out, so no answer can bring
                    // pending to zero too early.
                    round->pending += 2;
                    auto* rung =
                        new QDBusPendingCallWatcher(m_bus.asyncCall(call, CALL_TIMEOUT_MS), this);
                    connect(rung, &QDBusPendingCallWatcher::finished, this,
                            [round, i](QDBusPendingCallWatcher* w) {
                                w->deleteLater();
                                round->took[i] = !w->isError();
                                round->Finish();
                            });
                    auto* named =
                        new QDBusPendingCallWatcher(m_bus.asyncCall(name, CALL_TIMEOUT_MS), this);
                    connect(named, &QDBusPendingCallWatcher::finished, this,
                            [round, i](QDBusPendingCallWatcher* w) {
                                w->deleteLater();
                                const QDBusPendingReply<QDBusVariant> value = *w;
                                if (value.isValid())
                                    round->names[i] = value.value().variant().toString();
                                round->Finish();
                            });
                }
                // Gives back the list's own share. When no device was called, this is the call
                // that reports, with an empty list.
                round->Finish();
            });
}
