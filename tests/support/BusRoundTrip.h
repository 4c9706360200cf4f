// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/EventLoopWait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

// Calls the peer over connection and lets the event loop run until the answer has been
// handled. The bus keeps the order of the messages between two connections, so by then the
// peer has handled everything sent to it over this connection before, and what it sent here
// before its answer (replies, signals) has been handled too: what must not happen then needs
// no window of time. Without a call of its own the bus daemon is asked for its id; that
// orders what the daemon itself answers (an error for a name nobody has), not the messages
// it only passes on to a third peer. False when no answer came.
inline bool RoundTrip(const QDBusConnection& connection,
                      const QDBusMessage& call = QDBusMessage::createMethodCall(
                          QStringLiteral("org.freedesktop.DBus"),
                          QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")))
{
    // The watcher's signal is queued behind the replies that came before it.
    QDBusPendingCallWatcher watcher(connection.asyncCall(call));
    bool answered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
    return ProcessUntil([&] { return answered; });
}
