// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/ActivationTokenSource.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <poll.h>

namespace {

// The first round trip, which learns whether the compositor offers the protocol, waits at most
// this long: a compositor that does not answer must not hold up the window.
constexpr int CONNECT_TIMEOUT_MS = 500;

// The data pointer is the local flag of the RoundTrip that is waiting.
void OnSyncDone(void* data, wl_callback*, uint32_t)
{
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener SYNC_LISTENER = {&OnSyncDone};

}  // namespace

CActivationTokenSource::CActivationTokenSource(QString display, QObject* parent)
    : QObject(parent), m_display(std::move(display))
{
}

CActivationTokenSource::~CActivationTokenSource()
{
    // Drops a waiting request without calling its callback, so the callback cannot run after this
    // object is gone.
    Disconnect();
}

bool CActivationTokenSource::IsOffered()
{
    // The answer can change while the connection lasts, since OnGlobal and OnGlobalRemove set and
    // clear m_activation.
    return Connect() && m_activation;
}

bool CActivationTokenSource::Request(const QString& appId,
                                     std::function<void(const QString& token)> done)
{
    if (!IsOffered())
        return false;
    // Destroying the older token object means its answer is no longer delivered; its callback is
    // replaced below without being called.
    if (m_pending) {
        xdg_activation_token_v1_destroy(m_pending);
        m_pending = nullptr;
    }
    // The library keeps the pointer to the listener and does not copy it, so the table must
    // outlive the token object; hence static.
    static const xdg_activation_token_v1_listener tokenListener = {&OnTokenDone};
    m_pending = xdg_activation_v1_get_activation_token(m_activation);
    xdg_activation_token_v1_add_listener(m_pending, &tokenListener, this);
    if (!appId.isEmpty())
        xdg_activation_token_v1_set_app_id(m_pending, appId.toUtf8().constData());
    // The application id has to be set before the commit, which is what asks the compositor to
    // make the token.
    xdg_activation_token_v1_commit(m_pending);
    m_done = std::move(done);
    // EAGAIN only means that the socket is full: the rest stays in the library's buffer for a
    // later flush, such as the one in Dispatch. Any other error ends the connection, and
    // Disconnect clears m_done, so a false result means that the callback is never called.
    if (wl_display_flush(m_connection) < 0 && errno != EAGAIN) {
        m_error = QStringLiteral("the compositor's connection failed: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        Disconnect();
        return false;
    }
    return true;
}

bool CActivationTokenSource::Connect()
{
    if (m_connection)
        return true;
    // A compositor that was not there once is not looked for at every end point.
    if (m_connectTried)
        return false;
    // Set before the attempt and not cleared by Disconnect, so one object opens at most one
    // connection, even when that one is lost later.
    m_connectTried = true;
    const QByteArray name = m_display.toLocal8Bit();
    // A null name makes the library use WAYLAND_DISPLAY from the environment.
    m_connection = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!m_connection) {
        m_error = QStringLiteral("no Wayland compositor answers: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    static const wl_registry_listener registryListener = {&OnGlobal, &OnGlobalRemove};
    m_registry = wl_display_get_registry(m_connection);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // The registry was asked for before the sync request and the compositor answers in order, so
    // when the round trip is over OnGlobal has seen the globals offered at that time and
    // m_activation can be relied on.
    if (!RoundTrip(CONNECT_TIMEOUT_MS)) {
        m_error = QStringLiteral("the Wayland compositor did not answer");
        Disconnect();
        return false;
    }
    // Created only after the round trip, which reads the socket itself; from here on the event
    // loop does the reading.
    m_notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &CActivationTokenSource::OnReadable);
    return true;
}

void CActivationTokenSource::Disconnect()
{
    // The notifier goes first because it watches the descriptor that wl_display_disconnect closes,
    // and the protocol objects go before the connection they belong to. Each pointer is tested and
    // then cleared, so a second call, or one after a half-finished Connect, does no harm.
    m_notifier.reset();
    if (m_pending) {
        xdg_activation_token_v1_destroy(m_pending);
        m_pending = nullptr;
    }
    m_done = nullptr;
    if (m_activation) {
        xdg_activation_v1_destroy(m_activation);
        m_activation = nullptr;
    }
    if (m_registry) {
        wl_registry_destroy(m_registry);
        m_registry = nullptr;
    }
    if (m_connection) {
        wl_display_disconnect(m_connection);
        m_connection = nullptr;
    }
}

// Waits until the compositor has answered a sync request, and returns false on a timeout or a
// failed connection. Every prepared read must end in either wl_display_read_events or
// wl_display_cancel_read, which is why the early exits cancel it.
bool CActivationTokenSource::RoundTrip(int timeoutMs)
{
    bool done = false;
    wl_callback* callback = wl_display_sync(m_connection);
    wl_callback_add_listener(callback, &SYNC_LISTENER, &done);
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = wl_display_get_fd(m_connection);
    while (!done) {
        // A read is prepared only once the queue is empty; a connection that failed while its
        // queue was dispatched has no read prepared to cancel.
        bool prepared = true;
        while (wl_display_prepare_read(m_connection) != 0) {
            if (wl_display_dispatch_pending(m_connection) < 0) {
                prepared = false;
                break;
            }
        }
        if (!prepared)
            break;
        // The answer may have been dispatched by the loop just above; polling now could wait for
        // events that never come.
        if (done) {
            wl_display_cancel_read(m_connection);
            break;
        }
        if (wl_display_flush(m_connection) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(m_connection);
            break;
        }
        pollfd readable{fd, POLLIN, 0};
        // The limit holds for the whole trip, not for each wait: if 200 of 500 ms are used up, the
        // next poll gets at most 300.
        const int remaining = int(deadline.remainingTime());
        if (remaining <= 0 || ::poll(&readable, 1, remaining) <= 0) {
            wl_display_cancel_read(m_connection);
            break;
        }
        if (wl_display_read_events(m_connection) < 0 ||
            wl_display_dispatch_pending(m_connection) < 0)
            break;
    }
    // Destroyed on failure as well, since a late answer would otherwise write to a flag that is no
    // longer on the stack.
    wl_callback_destroy(callback);
    return done;
}

void CActivationTokenSource::OnReadable()
{
    // A nonzero result means that events are already queued; the read is then skipped and Dispatch
    // handles those first.
    if (wl_display_prepare_read(m_connection) == 0) {
        if (wl_display_read_events(m_connection) < 0) {
            m_error = QStringLiteral("the Wayland compositor closed the connection");
            // The socket notifier that called this goes with the connection: later.
            QMetaObject::invokeMethod(
                this, [this] { Disconnect(); }, Qt::QueuedConnection);
            // The queued Disconnect runs later, and until then a closed socket would keep waking
            // the notifier.
            m_notifier->setEnabled(false);
            return;
        }
    }
    Dispatch();
}

void CActivationTokenSource::Dispatch()
{
    // Runs the handlers of the events read, OnTokenDone among them, and so also the requester's
    // callback.
    if (wl_display_dispatch_pending(m_connection) < 0 || wl_display_get_error(m_connection)) {
        m_error = QStringLiteral("the Wayland compositor's connection failed");
        QMetaObject::invokeMethod(
            this, [this] { Disconnect(); }, Qt::QueuedConnection);
        m_notifier->setEnabled(false);
        return;
    }
    // Sends what the handlers asked for, and what an earlier flush had to leave in the buffer.
    wl_display_flush(m_connection);
}

void CActivationTokenSource::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                                      const char* interface, uint32_t)
{
    auto* self = static_cast<CActivationTokenSource*>(data);
    // Only the first matching global is bound; a further one is ignored until OnGlobalRemove has
    // cleared the pointer.
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !self->m_activation) {
        self->m_activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
        // A removal is announced by this number alone, so it is kept for the comparison in
        // OnGlobalRemove.
        self->m_activationName = name;
    }
}

void CActivationTokenSource::OnGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* self = static_cast<CActivationTokenSource*>(data);
    if (self->m_activation && name == self->m_activationName) {
        // The waiting request is given up with the global, and its callback is dropped without a
        // call.
        if (self->m_pending) {
            xdg_activation_token_v1_destroy(self->m_pending);
            self->m_pending = nullptr;
            self->m_done = nullptr;
        }
        xdg_activation_v1_destroy(self->m_activation);
        self->m_activation = nullptr;
    }
}

void CActivationTokenSource::OnTokenDone(void* data, xdg_activation_token_v1* token,
                                         const char* text)
{
    auto* self = static_cast<CActivationTokenSource*>(data);
    if (token != self->m_pending)
        return;
    xdg_activation_token_v1_destroy(token);
    self->m_pending = nullptr;
    // The callback is moved out and the members are cleared before it runs, so it may call Request
    // again without its new token or callback being overwritten here.
    std::function<void(const QString&)> done = std::move(self->m_done);
    self->m_done = nullptr;
    if (done)
        done(QString::fromUtf8(text));
}
