// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;
class QWindow;

// Tells whether anybody can see a top-level window: it is shown, not minimised, exposed by
// the window system (an unmapped window, one on another workspace or covered by a locked
// screen is not), the application is not hidden or suspended, and the desktop's screen
// saver is not active. The handler hears every change, on the user-interface thread.
class CWindowSight : public QObject
{
    Q_OBJECT

public:
    CWindowSight(QWidget& window, std::function<void(bool seen)> onChange);

    // Listens to the screen saver's ActiveChanged from here on: it is only listened to, never
    // asked, so no call waits on the bus. busAddress names a bus for tests; empty is the
    // session bus, when there is one.
    void ListenToScreenSaver(const QString& busAddress = QString());

    bool IsSeen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnScreenSaverActive(bool active);

private:
    void WatchHandle();
    void Update();

    QWidget& m_window;
    QPointer<QWindow> m_handle;  // the window system's window, once the widget has one
    std::function<void(bool)> m_onChange;
    bool m_screenSaverActive = false;
    bool m_seen = false;
};
