// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LauncherProgress.h"

#include "app/ApplicationId.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "panels/PanelHost.h"
#include "platform/clock/Clock.h"
#include "platform/power/SessionBus.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>
#include <utility>

// Turns the state of the count into launcher properties and sends them as a D-Bus signal. Refresh
// takes a snapshot from Now, compares it with the last one sent and drops it when nothing changed
// or when only the bar moved too soon or unseen. Otherwise it connects on first need and calls
// Send, which records what was told and when. A dropped snapshot is not recorded, so its change is
// still pending at the next Refresh.
CLauncherProgress::CLauncherProgress(IPanelHost& host, QString busAddress)
    : m_host(host), m_busAddress(std::move(busAddress)), m_bus(QString())
{
}

CLauncherProgress::~CLauncherProgress()
{
    // A dock would show the progress of a program that has gone.
    if (m_told != Told{} && m_bus.isConnected())
        Send(Told{});
    // Only a private connection has a name. The session bus connection is shared through Qt and is
    // left open.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QString CLauncherProgress::ApplicationUri()
{
    return QStringLiteral("application://") + ApplicationId() + QStringLiteral(".desktop");
}

bool CLauncherProgress::Connect()
{
    // The connection is tried once per object; if that fails, later calls just report the bus as
    // not connected.
    if (!m_connectTried) {
        m_connectTried = true;
        if (!m_busAddress.isEmpty()) {
            m_connectionName = QStringLiteral("tavrel-launcher-%1").arg(quintptr(this), 0, 16);
            m_bus = QDBusConnection::connectToBus(m_busAddress, m_connectionName);
        } else if (SessionBus::IsAvailable()) {
            m_bus = QDBusConnection::sessionBus();
        }
    }
    return m_bus.isConnected();
}

CLauncherProgress::Told CLauncherProgress::Now() const
{
    const CTimerCount& count = m_host.Count();
    const CTimerEngine& engine = count.Engine();
    Told told;
    const bool running = count.IsCountBusy(Busy::Counting);
    // The end point's alert; a check point's is no call to come.
    told.urgent = engine.IsOutputActive() && (!running || count.IsPastEnd());
    // Everything but urgent keeps its cleared default here, so the first Refresh after a count
    // stops clears the bar and the badge.
    if (!running || engine.IsCountUp())
        return told;
    told.progressVisible = true;
    if (count.IsPastEnd()) {
        told.permille = 1000;
        return told;
    }
    // At least 1, so that a duration of 0 can't divide by zero below.
    const int64_t lengthS = std::max<int64_t>(engine.GetDuration(), 1);
    const int64_t leftS = count.GetCountValue() / 1000;
    // With 300 s in all and 75 s left this is 1000 - 250 = 750. The clamp holds the result in
    // range when more is left than the duration.
    told.permille = int(std::clamp<int64_t>(1000 - leftS * 1000 / lengthS, 0, 1000));
    told.countVisible = true;
    // Rounded up: 61 s left shows 2, 60 s shows 1, and 0 appears only when no full second is left.
    told.minutesLeft = (leftS + 59) / 60;
    return told;
}

void CLauncherProgress::Refresh(bool seen)
{
    const Told told = Now();
    if (told == m_told)
        return;
    // The new snapshot with the old progress put in: if it equals m_told, the bar is all that
    // changed.
    Told others = told;
    others.permille = m_told.permille;
    const bool onlyProgress = others == m_told;
    if (onlyProgress) {
        // The bar alone moves at most once a second, and not at all while nobody sees it: the
        // next change of the minutes carries it.
        if (!seen)
            return;
        const int64_t now = m_host.Count().Engine().Clock().BootMs();
        if (now - m_sentAtMs < SEEN_INTERVAL_MS)
            return;
    }
    if (!Connect())
        return;
    Send(told);
}

void CLauncherProgress::Send(const Told& told)
{
    QVariantMap properties;
    // Sent as a fraction from 0 to 1, so 750 becomes 0.75.
    properties.insert(QStringLiteral("progress"), told.permille / 1000.0);
    properties.insert(QStringLiteral("progress-visible"), told.progressVisible);
    properties.insert(QStringLiteral("count"), qint64(told.minutesLeft));
    properties.insert(QStringLiteral("count-visible"), told.countVisible);
    properties.insert(QStringLiteral("urgent"), told.urgent);
    QDBusMessage signal =
        QDBusMessage::createSignal(OBJECT_PATH, INTERFACE, QStringLiteral("Update"));
    signal << ApplicationUri() << properties;
    m_bus.send(signal);
    m_told = told;
    m_sentAtMs = m_host.Count().Engine().Clock().BootMs();
}
