// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power/IdleInhibitor.h"

#include "platform/power/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A call that gets no answer within this time is given up, in milliseconds: the
// user-interface thread must not hang on a bus.
constexpr int CALL_TIMEOUT_MS = 2000;

const QString SCREENSAVER_SERVICE = QStringLiteral("org.freedesktop.ScreenSaver");
const QString SCREENSAVER_PATH = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString SCREENSAVER_INTERFACE = QStringLiteral("org.freedesktop.ScreenSaver");
const QString LOGIN1_SERVICE = QStringLiteral("org.freedesktop.login1");
const QString LOGIN1_PATH = QStringLiteral("/org/freedesktop/login1");
const QString LOGIN1_MANAGER = QStringLiteral("org.freedesktop.login1.Manager");

// Blocks the calling thread until the answer or the time limit. A failure comes back as an error
// message, so callers that need the result check the reply's type.
QDBusMessage Call(QDBusConnection bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return bus.call(message, QDBus::Block, CALL_TIMEOUT_MS);
}

// The session bus, or a disconnected one when the session has none: asking Qt for it then
// would start a bus of our own.
QDBusConnection SessionBusIfAny()
{
    if (!SessionBus::IsAvailable())
        return QDBusConnection(QString());
    return QDBusConnection::sessionBus();
}

}  // namespace

CIdleInhibitor::CIdleInhibitor() : CIdleInhibitor(Settings{}) {}

CIdleInhibitor::CIdleInhibitor(Settings settings) : m_settings(std::move(settings)) {}

CIdleInhibitor::~CIdleInhibitor()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        ReleaseLocked();
    }
    m_changed.notify_all();
    // The mutex must be free here: Expiry has to take it again to leave its wait, and joining
    // while holding it would never end.
    if (m_expiry.joinable())
        m_expiry.join();
}

void CIdleInhibitor::ResetIdleTimer()
{
    bool startExpiry = false;
    {
        std::lock_guard lock(m_mutex);
        // With holdMs at 60000, a reset at 0 s sets the deadline to 60 s and one at 50 s moves it
        // to 110 s.
        m_deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_settings.holdMs);
        if (!m_holding)
            AcquireLocked();
        // Set even when neither bus granted anything, so later resets of the same hold do not
        // repeat the blocking Inhibit calls.
        m_holding = true;
        // Decided under the mutex, where Expiry also clears the flag. If a reset follows Release
        // before the thread has woken, the flag is still set and the old thread simply carries on
        // with the new hold.
        startExpiry = !m_expiryRunning;
        m_expiryRunning = true;
    }
    if (startExpiry) {
        // The thread of an earlier hold has let go and is ending, or has ended.
        if (m_expiry.joinable())
            m_expiry.join();
        m_expiry = std::thread(&CIdleInhibitor::Expiry, this);
    } else {
        m_changed.notify_all();
    }

    // Sent after the mutex is dropped, so a slow bus does not hold up the expiry thread. The reply
    // is ignored, since a screen saver need not offer this call.
    QDBusConnection session = SessionBusIfAny();
    if (session.isConnected())
        Call(session, SCREENSAVER_SERVICE, SCREENSAVER_PATH, SCREENSAVER_INTERFACE,
             QStringLiteral("SimulateUserActivity"), {});
}

// Lets go at once and wakes the expiry thread, which then ends by itself. It is joined by the next
// hold or by the destructor.
void CIdleInhibitor::Release()
{
    {
        std::lock_guard lock(m_mutex);
        ReleaseLocked();
    }
    m_changed.notify_all();
}

bool CIdleInhibitor::IsScreenSaverInhibited() const
{
    std::lock_guard lock(m_mutex);
    return m_inhibited;
}

bool CIdleInhibitor::IsSleepLockHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_sleepLockFd >= 0;
}

// The caller holds m_mutex. The two inhibitions are independent: one that fails leaves the other
// in force, and one already held is not taken twice, which would lose its cookie or descriptor.
void CIdleInhibitor::AcquireLocked()
{
    QDBusConnection session = SessionBusIfAny();
    if (session.isConnected() && !m_inhibited) {
        const QDBusMessage reply =
            Call(session, SCREENSAVER_SERVICE, SCREENSAVER_PATH, SCREENSAVER_INTERFACE,
                 QStringLiteral("Inhibit"), {m_settings.applicationName, m_settings.reason});
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            m_cookie = reply.arguments().first().toUInt();
            // A separate flag tells whether a cookie is held, so no cookie value has to stand for
            // "none".
            m_inhibited = true;
        }
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected() && m_sleepLockFd < 0) {
        const QDBusMessage reply =
            Call(system, LOGIN1_SERVICE, LOGIN1_PATH, LOGIN1_MANAGER, QStringLiteral("Inhibit"),
                 {QStringLiteral("idle:sleep"), m_settings.applicationName, m_settings.reason,
                  QStringLiteral("block")});
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            // Our copy is close-on-exec, so a program started meanwhile does not inherit it and
            // keep the lock alive. A failed copy gives -1, which reads as not held.
            const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
            // The descriptor object closes its copy; the lock lasts as long as ours.
            if (fd.isValid())
                m_sleepLockFd = ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
        }
    }
}

// The caller holds m_mutex. Calling it again does nothing more, as each part is let go only when
// held. The inhibition is forgotten even when the bus is gone or UnInhibit fails.
void CIdleInhibitor::ReleaseLocked()
{
    m_holding = false;
    if (m_inhibited) {
        QDBusConnection session = SessionBusIfAny();
        if (session.isConnected())
            Call(session, SCREENSAVER_SERVICE, SCREENSAVER_PATH, SCREENSAVER_INTERFACE,
                 QStringLiteral("UnInhibit"), {m_cookie});
        m_inhibited = false;
        m_cookie = 0;
    }
    if (m_sleepLockFd >= 0) {
        ::close(m_sleepLockFd);
        m_sleepLockFd = -1;
    }
}

void CIdleInhibitor::Expiry()
{
    std::unique_lock lock(m_mutex);
    // The thread lives as long as the hold: a program that keeps nothing awake has none.
    while (!m_quit && m_holding) {
        // The wait gives up the mutex, so a reset can move the deadline just as the old one times
        // out. If the wait ended at 60 s but the deadline is now 119 s, the clock check fails and
        // the loop waits again.
        if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_holding &&
            std::chrono::steady_clock::now() >= m_deadline)
            ReleaseLocked();
    }
    // Cleared while the mutex is still held, so the next reset knows it must start a new thread.
    m_expiryRunning = false;
}
