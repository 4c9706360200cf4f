// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowSight.h"

#include "platform/power/SessionBus.h"

#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// The screen savers that announce their state with ActiveChanged(bool): the freedesktop one
// (KDE and others) and GNOME's.
struct ScreenSaverSignal
{
    const char* path;
    const char* interface;
};
// The same interface is listed under two object paths because the signal is matched by path as
// well, so a saver that announces on only one of them is still heard. One that announces on both
// does no harm, since Update() drops a repeated state.
constexpr ScreenSaverSignal SCREEN_SAVERS[] = {
    {"/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

}  // namespace

CWindowSight::CWindowSight(QWidget& window, std::function<void(bool)> onChange)
    : m_window(window), m_onChange(std::move(onChange))
{
    m_window.installEventFilter(this);
    // The handle has to be looked up before the first Update(), which counts a window without one
    // as not seen. As m_seen starts false, the handler runs during construction only if the window
    // is already seen.
    WatchHandle();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] { Update(); });
    Update();
}

void CWindowSight::ListenToScreenSaver(const QString& busAddress)
{
    // A connection with an empty name is not connected, so with neither bus chosen below the
    // function returns without listening.
    QDBusConnection bus{QString()};
    if (!busAddress.isEmpty())
        bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("tavrel-sight"));
    else if (SessionBus::IsAvailable())
        bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The empty service name matches any sender, so a saver that starts later is heard too.
    for (const ScreenSaverSignal& saver : SCREEN_SAVERS)
        bus.connect(QString(), QLatin1String(saver.path), QLatin1String(saver.interface),
                    QStringLiteral("ActiveChanged"), this, SLOT(OnScreenSaverActive(bool)));
}

void CWindowSight::WatchHandle()
{
    QWindow* handle = m_window.windowHandle();
    // Without this return, each watched event would add another visibilityChanged connection to
    // the same handle.
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (handle) {
        handle->installEventFilter(this);
        connect(handle, &QWindow::visibilityChanged, this, [this] { Update(); });
    }
}

bool CWindowSight::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WinIdChange:
    case QEvent::Expose:
        WatchHandle();
        // The widget and its window take the new state after the event, so the look comes
        // once the event has been handled.
        QMetaObject::invokeMethod(
            this, [this] { Update(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CWindowSight::OnScreenSaverActive(bool active)
{
    m_screenSaverActive = active;
    Update();
}

void CWindowSight::Update()
{
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    // The m_handle test guards the isExposed() call after it, as the QPointer is null before the
    // native window exists and after it is destroyed.
    const bool seen = m_window.isVisible() && !m_window.isMinimized() && m_handle &&
                      m_handle->isExposed() && state != Qt::ApplicationHidden &&
                      state != Qt::ApplicationSuspended && !m_screenSaverActive;
    if (seen == m_seen)
        return;
    // Stored before the call, so a handler that asks IsSeen() gets the new value.
    m_seen = seen;
    if (m_onChange)
        m_onChange(seen);
}
