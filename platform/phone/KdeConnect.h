// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The user's phones as KDE Connect's daemon (org.kde.kdeconnect on the session bus) knows
// them: each paired device within reach is rung (its Find My Phone) or sent a ping with a
// text. Every call returns at once and is answered asynchronously, each with a time limit;
// the daemon is never started for it, so without KDE Connect nothing happens and nothing
// waits. Used on the user-interface thread only.
class CKdeConnect : public QObject
{
    Q_OBJECT

public:
    enum class Reach
    {
        Ring,  // the phone's Find My Phone sound
        Ping,  // a ping notification with the text
    };
    static inline const QString SERVICE = QStringLiteral("org.kde.kdeconnect");
    static inline const QString DAEMON_PATH = QStringLiteral("/modules/kdeconnect");
    static inline const QString DAEMON_INTERFACE = QStringLiteral("org.kde.kdeconnect.daemon");
    // How long a call waits for the daemon's answer, in ms: a daemon that hangs is given up.
    static constexpr int CALL_TIMEOUT_MS = 3000;

    // busAddress names a bus for tests; empty is the session bus, when there is one.
    explicit CKdeConnect(QString busAddress = QString(), QObject* parent = nullptr);
    ~CKdeConnect() override;

    // Rings or pings every paired, reachable device. done hears, once every call has been
    // answered or given up, the names of the devices that took it (none when KDE Connect is
    // not running, answers with errors or hangs).
    void ReachAll(Reach reach, const QString& text, std::function<void(QStringList names)> done);

private:
    bool Connect();

    QString m_busAddress;
    QDBusConnection m_bus;
    QString m_connectionName;  // a private connection's name, for tests
    bool m_connectTried = false;
};
