// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QString>

#include <cstdint>

class IPanelHost;

// The count on the program's launcher, for the docks and task managers that read the
// com.canonical.Unity.LauncherEntry signal (Plasma's task manager, Dash to Dock, Plank): the
// part of the count down that has run as a progress bar, the minutes left as the badge, and
// urgent while the end point's alert plays; all of it cleared when the count ends. An Update
// goes out only when what it says changed, at most once a second while the window is seen,
// and while it is not only when the minutes, the badge or the urgency change, so an unseen
// count sends one a minute.
//
// Signals wait for nobody: a dock that is slow or absent holds up nothing. The bus is reached
// at the first Update (a count's start). Used on the user-interface thread only.
class CLauncherProgress
{
public:
    static inline const QString INTERFACE = QStringLiteral("com.canonical.Unity.LauncherEntry");
    static inline const QString OBJECT_PATH = QStringLiteral("/org/tavrel/Tavrel/LauncherEntry");
    // The shortest time between two Updates that only move the progress bar, in ms.
    static constexpr int64_t SEEN_INTERVAL_MS = 1000;

    // busAddress names a bus for tests; empty is the session bus, when there is one.
    explicit CLauncherProgress(IPanelHost& host, QString busAddress = QString());
    ~CLauncherProgress();

    CLauncherProgress(const CLauncherProgress&) = delete;
    CLauncherProgress& operator=(const CLauncherProgress&) = delete;

    // The count's state changed or its display was shown; seen tells whether anybody sees
    // the window.
    void Refresh(bool seen);

    // The desktop entry's URI that docks match the signal with.
    static QString ApplicationUri();

private:
    struct Told
    {
        bool progressVisible = false;
        int permille = 0;  // the progress, in thousandths
        bool countVisible = false;
        int64_t minutesLeft = 0;  // rounded up
        bool urgent = false;
        bool operator==(const Told&) const = default;
    };
    Told Now() const;
    bool Connect();
    void Send(const Told& told);

    IPanelHost& m_host;
    QString m_busAddress;
    QDBusConnection m_bus;
    QString m_connectionName;  // a private connection's name, for tests
    bool m_connectTried = false;
    Told m_told;
    int64_t m_sentAtMs = 0;  // boot-time clock at the last Update
};
