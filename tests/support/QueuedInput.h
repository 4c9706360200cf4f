// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// A tap on the middle of the widget that the window system has queued and not yet handed
// over: it reaches the widget at the next turn of the event loop that takes user input, as
// a tap during a busy moment does. The widget's window must be shown. Tests that use this
// link Qt6::GuiPrivate.
inline void QueueTap(QWidget* widget)
{
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF local = widget->mapTo(top, centre);
    const QPointF global = widget->mapToGlobal(centre);
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::LeftButton,
                                                     Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton,
                                                     Qt::LeftButton, QEvent::MouseButtonRelease);
}
