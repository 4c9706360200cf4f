// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

// The tap-and-hold gesture of a pane: a long press with the touch screen, and on a desktop a
// right click or the context-menu key. The handler gets the point in the widget's
// coordinates; the press and release that made a long press are not passed on once the
// handler has run.
class CTapAndHold : public QObject
{
    Q_OBJECT

public:
    // How long a press must be held, in milliseconds: the short and the long delay.
    static constexpr int SHORT_DELAY_MS = 500;
    static constexpr int LONG_DELAY_MS = 1000;

    CTapAndHold(QWidget* widget, std::function<void(QPoint)> onHold);
    void SetLongDelay(bool on) { m_longDelay = on; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    std::function<void(QPoint)> m_onHold;
    QTimer m_timer;
    QPoint m_pressAt;
    bool m_longDelay = false;
    bool m_swallowRelease = false;
};
