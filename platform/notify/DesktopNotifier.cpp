// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/notify/DesktopNotifier.h"

#include "platform/power/SessionBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace {

// Shows one desktop notice at a time through asynchronous D-Bus calls and turns the server's
// signals into Qt signals. Show() sends the notice, and the id in the reply becomes the key by
// which later signals, replacements and closing find it. As that id arrives late, a generation
// counter tells whether a reply still belongs to the newest request; a notice that was superseded
// or withdrawn meanwhile is closed when its id comes.
const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");
// The reason NotificationClosed gives when the user closed the notice.
constexpr uint CLOSED_BY_USER = 2;

// The object's address keeps the name unique among living notifiers, and the destructor can build
// the same name again.
QString PrivateConnectionName(const CDesktopNotifier* self)
{
    return QStringLiteral("tavrel-notify-%1").arg(quintptr(self), 0, 16);
}

}  // namespace

CDesktopNotifier::CDesktopNotifier(QString appName, QString busAddress, QObject* parent)
    : QObject(parent), m_appName(std::move(appName)), m_busAddress(std::move(busAddress)),
      m_bus(QString())
{
}

CDesktopNotifier::~CDesktopNotifier()
{
    // Only the private connection is dropped; the session bus connection is shared with the rest
    // of the process.
    if (!m_busAddress.isEmpty() && m_connectTried)
        QDBusConnection::disconnectFromBus(PrivateConnectionName(this));
}

bool CDesktopNotifier::Connect()
{
    if (!m_connectTried) {
        // One attempt is made per object: if it fails, later calls just report that there is no
        // connection.
        m_connectTried = true;
        if (!m_busAddress.isEmpty())
            m_bus = QDBusConnection::connectToBus(m_busAddress, PrivateConnectionName(this));
        else if (SessionBus::IsAvailable())
            m_bus = QDBusConnection::sessionBus();
        // The signals are subscribed before any Notify is sent, so an early one is not missed.
        if (m_bus.isConnected()) {
            m_bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("ActionInvoked"), this,
                          SLOT(OnActionInvoked(uint, QString)));
            m_bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("ActivationToken"), this,
                          SLOT(OnActivationToken(uint, QString)));
            m_bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("NotificationClosed"), this,
                          SLOT(OnNotificationClosed(uint, uint)));
        }
    }
    return m_bus.isConnected();
}

void CDesktopNotifier::Show(const Notice& notice)
{
    if (!Connect())
        return;
    QVariantMap hints;
    // The notification protocol wants the urgency as a single byte; a plain int would travel as a
    // 32-bit number.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uint8_t(notice.urgency)));
    if (notice.resident)
        hints.insert(QStringLiteral("resident"), true);
    if (notice.suppressSound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    if (!notice.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), notice.desktopEntry);

    QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
    // Replacing keeps one notice; a Notify still on its way is closed once its id is known.
    call << m_appName << m_id << notice.icon << notice.summary << notice.body << notice.actions
         << hints << notice.timeoutMs;
    // Two quick first Shows both ask to replace 0. If the first reply brings id 7, its generation
    // 1 is no longer the current 2, so 7 is closed; the second reply's id 8 is kept.
    const uint64_t generation = ++m_generation;
    const uint replaced = m_id;
    m_shown = true;
    m_token.clear();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, replaced](QDBusPendingCallWatcher* done) {
                OnNotifyReply(done, generation, replaced);
            });
}

void CDesktopNotifier::OnNotifyReply(QDBusPendingCallWatcher* watcher, uint64_t generation,
                                     uint replaced)
{
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        // The failure of an older call must not mark a newer notice as gone.
        if (generation == m_generation)
            m_shown = false;
        return;
    }
    const uint id = reply.value();
    // A server that does not replace gives a new id: the notice it left is closed, so the
    // program still never leaves more than one behind.
    if (replaced != 0 && id != replaced)
        Close(replaced);
    if (generation == m_generation && m_shown) {
        m_id = id;
        emit IdGiven(id);
    } else if (id != m_id && id != m_withdrawnId) {
        Close(id);  // superseded or withdrawn before its id was known
    }
}

void CDesktopNotifier::Withdraw()
{
    if (!m_shown)
        return;
    // Makes a reply still on its way outdated, so OnNotifyReply() does not adopt its id.
    ++m_generation;
    m_shown = false;
    m_token.clear();
    if (m_id != 0) {
        m_withdrawnId = m_id;
        // The id is cleared at once, so the server's closed signal for it no longer matches and
        // Dismissed is not emitted for our own withdrawal.
        Close(std::exchange(m_id, 0));
    }
}

void CDesktopNotifier::WithdrawId(uint id)
{
    // May be the first use of the bus, hence Connect(). The state of the current notice is left
    // alone.
    if (id != 0 && Connect())
        Close(id);
}

void CDesktopNotifier::Close(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    m_bus.asyncCall(call);
}

void CDesktopNotifier::OnActivationToken(uint id, const QString& token)
{
    // The token comes in a signal of its own ahead of the action, so it is kept until
    // OnActionInvoked() takes it.
    if (m_shown && id == m_id)
        m_token = token;
}

void CDesktopNotifier::OnActionInvoked(uint id, const QString& key)
{
    // The server's signals may concern other programs' notices, so the id decides. While our own
    // id is unknown m_id is 0, which must not count as a match.
    if (!m_shown || id != m_id || id == 0)
        return;
    // A token is good for one activation only.
    emit ActionInvoked(key, std::exchange(m_token, QString()));
}

void CDesktopNotifier::OnNotificationClosed(uint id, uint reason)
{
    if (!m_shown || id != m_id || id == 0)
        return;
    // Whatever the reason, the id is spent, so the next Show() asks for a new notice instead of a
    // replacement. An expired notice ends here without Dismissed.
    m_shown = false;
    m_id = 0;
    m_token.clear();
    if (reason == CLOSED_BY_USER)
        emit Dismissed();
}
