// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QSlider>

// A trackbar that mirrors its position into a companion control (an edit box or a label that
// shows the number) while the pen drags it and when the pen is lifted. The companion's text
// is written only when the number it shows differs from the position, so a drag that ends
// where the companion already stands leaves its text (and its undo and modified state) alone.
class CFSDSliderCtrl : public QSlider
{
    Q_OBJECT

public:
    explicit CFSDSliderCtrl(Qt::Orientation orientation = Qt::Horizontal,
                            QWidget* parent = nullptr);

    // The companion may be null; without one the control is a plain trackbar.
    void SetCompanion(QWidget* companion) { m_companion = companion; }
    QWidget* Companion() const { return m_companion; }
    bool IsDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void MirrorPosition();

    QPointer<QWidget> m_companion;
    bool m_dragging = false;
};
