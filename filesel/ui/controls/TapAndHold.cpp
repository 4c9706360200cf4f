// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/controls/TapAndHold.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>

// Filters a widget's events and turns a held finger or a context menu event into a call of onHold.
// A finger press starts a single-shot timer, which a release or too long a move stops; if it
// fires, the handler runs and the moves and the release that follow are swallowed. The object is a
// child of the widget and is destroyed with it.
CTapAndHold::CTapAndHold(QWidget* widget, std::function<void(QPoint)> onHold)
    : QObject(widget), m_widget(widget), m_onHold(std::move(onHold))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Set before the handler runs, because a handler that opens a menu may spin an event loop
        // in which the release already arrives.
        m_swallowRelease = true;
        if (m_onHold)
            m_onHold(m_pressAt);
    });
    widget->installEventFilter(this);
}

bool CTapAndHold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::ContextMenu: {
        // Keeps a press still being timed from calling the handler a second time.
        m_timer.stop();
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        if (m_onHold)
            m_onHold(menu->pos());
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Clears a flag left standing if the release of the last long press never reached the
        // widget.
        m_swallowRelease = false;
        // Only a finger is held to ask for the menu; a mouse has its right button.
        const QPointingDevice* device = press->pointingDevice();
        const bool finger = press->source() != Qt::MouseEventNotSynthesized ||
                            (device && device->type() == QInputDevice::DeviceType::TouchScreen);
        if (press->button() == Qt::LeftButton && finger) {
            m_pressAt = press->position().toPoint();
            m_timer.start(m_longDelay ? LONG_DELAY_MS : SHORT_DELAY_MS);
        }
        return false;
    }
    case QEvent::MouseMove:
        // The distance is the sum of both axes: with a drag distance of 10, a move by 6 and 4
        // keeps the timer running, one by 6 and 5 stops it.
        if (m_timer.isActive() &&
            (static_cast<QMouseEvent*>(event)->position().toPoint() - m_pressAt).manhattanLength() >
                QApplication::startDragDistance())
            m_timer.stop();
        return m_swallowRelease;
    case QEvent::MouseButtonRelease:
        m_timer.stop();
        if (m_swallowRelease) {
            m_swallowRelease = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}
