// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

// A frame drawn over the control that has the keyboard focus, so the focus is plain to see
// whatever the style draws for it: the panels are worked with the direction pad and Tab, and
// a user must see where a key will go. Once installed it serves every window of the program:
// each time the focus moves, a ring is drawn over the control that took it.
class CFocusRing : public QWidget
{
    Q_OBJECT

public:
    // The width of the frame at the smallest font, in pixels; it grows with the font of the
    // control, so it stays plain on a large window.
    static constexpr int MIN_WIDTH = 2;

    // Makes the focus visible in every window of the application from now on; calling it
    // again does nothing.
    static void Install();
    // The ring shown now, or null when the focus is on nothing that takes it by key.
    static CFocusRing* Current();
    // The control the ring is drawn over.
    QWidget* Target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CFocusRing(QWidget* target);
    static void Follow(QWidget* now);
    void Place();

    QPointer<QWidget> m_target;
};
