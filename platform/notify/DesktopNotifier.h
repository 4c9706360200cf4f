// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class QDBusPendingCallWatcher;

// One notification of this program on the desktop's notification server
// (org.freedesktop.Notifications on the session bus). A notice shown replaces the one shown
// before, so the program never leaves more than one behind.
//
// Every call returns at once: the server answers asynchronously, and without a session bus or
// a server nothing is shown and nothing fails. The bus is reached only at the first Show, so
// the start of the program makes no D-Bus call (see Prepare). Used on the user-interface thread
// only.
class CDesktopNotifier : public QObject
{
    Q_OBJECT

public:
    // The urgency hint's levels.
    enum class Urgency : uint8_t
    {
        Low = 0,
        Normal = 1,
        Critical = 2,
    };

    struct Notice
    {
        QString summary;
        QString body;
        QString icon;          // an icon name or a file URI
        QString desktopEntry;  // the desktop entry's name without ".desktop"
        Urgency urgency = Urgency::Normal;
        bool resident = false;       // stays after an action until it is withdrawn
        bool suppressSound = false;  // the server plays no sound of its own
        QStringList actions;         // pairs of action key and label; "default" is activation
        int32_t timeoutMs = -1;      // -1 the server's choice, 0 never
    };

    // appName is the program's name as the server shows it. busAddress names the bus for
    // tests; empty is the session bus.
    explicit CDesktopNotifier(QString appName, QString busAddress = QString(),
                              QObject* parent = nullptr);
    // Leaves the notice shown where it is.
    ~CDesktopNotifier() override;

    // Connects to the bus now, so that a later Show finds it connected. Connecting waits for
    // the bus daemon's answer; the program calls this after its start, away from both the
    // start-up path and the end points. Show connects by itself when this was not called.
    void Prepare() { Connect(); }

    void Show(const Notice& notice);
    // Withdraws the notice shown, also one whose id the server has not given yet.
    void Withdraw();
    // True while a notice is shown or on its way to the server.
    bool IsShown() const { return m_shown; }
    // Withdraws a notice of an earlier run of the program by the id the server gave it.
    void WithdrawId(uint id);

signals:
    // An action of the notice shown was invoked; token is the activation token the server
    // gave with it (empty when it gave none).
    void ActionInvoked(const QString& key, const QString& token);
    // The user closed the notice shown.
    void Dismissed();
    // The server gave the notice shown its id.
    void IdGiven(uint id);

private slots:
    void OnActionInvoked(uint id, const QString& key);
    void OnActivationToken(uint id, const QString& token);
    void OnNotificationClosed(uint id, uint reason);

private:
    bool Connect();
    // replaced is the id the call asked the server to replace, 0 for none.
    void OnNotifyReply(QDBusPendingCallWatcher* watcher, uint64_t generation, uint replaced);
    void Close(uint id);

    QString m_appName;
    QString m_busAddress;
    QDBusConnection m_bus;
    bool m_connectTried = false;
    bool m_shown = false;
    uint m_id = 0;              // the server's id of the notice shown, 0 while unknown
    uint m_withdrawnId = 0;     // the id Withdraw closed last: a late reply needs no close
    uint64_t m_generation = 0;  // counts the Show and Withdraw calls
    QString m_token;            // the activation token given for m_id
};
