// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSpinBox>
#include <QTimer>

// The up-down control of a template. Beside a number box of its own (the template's style
// word "autobuddy") it is only the pair of arrows, the upper one above the lower, each half
// of the control a button: the number is shown and typed in the box beside it, and a second
// input field here would read as an empty box. Without a box beside it, it is an ordinary
// spin box. The value, its range, the arrow keys and the wheel work as a spin box's either way.
class CSpinArrows : public QSpinBox
{
    Q_OBJECT

public:
    enum class Look
    {
        SpinBox,
        ArrowsOnly,
    };

    explicit CSpinArrows(Look look, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // +1 for the upper arrow, -1 for the lower one, 0 for none.
    int ArrowAt(const QPoint& point) const;
    void Step();

    Look m_look;
    int m_pressed = 0;
    QTimer m_repeat;  // steps again while an arrow is held down
};
