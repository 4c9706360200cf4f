// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

// A private dbus-daemon that stands in for the session bus, with (optionally) a notification
// server of the tests on it that records what it is asked and sends the signals a real one
// sends. The server lives on the calling thread: the code under test must not block on it.
class CFakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notified
    {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;              // the id handed back
        double receivedAtMs = 0;  // wall-clock time the call arrived, in ms since the epoch
    };

    ~CFakeNotificationServer() override;

    // Starts the daemon and sets DBUS_SESSION_BUS_ADDRESS to it; with withServer the fake
    // takes the name org.freedesktop.Notifications. False, with Error(), when either fails.
    bool Start(bool withServer = true);
    QString Address() const { return m_address; }
    QString Error() const { return m_error; }

    // Sends what a server sends when the user invokes an action: the activation token
    // first, then the action.
    void InvokeAction(uint id, const QString& key, const QString& token = QString());
    // Sends NotificationClosed with the reason (2: closed by the user).
    void SendClosed(uint id, uint reason);

    // A server that ignores replaces_id and gives every notice an id of its own.
    bool refuseReplace = false;

    std::vector<Notified> notified;
    std::vector<uint> closed;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    void Emit(const QString& name, const QVariantList& arguments);

    QProcess m_daemon;
    QString m_address;
    QString m_error;
    uint m_nextId = 1;
};
