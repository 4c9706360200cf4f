// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// The drop-down list of the panels and the settings dialogs. A pen-down goes straight to the
// list's own handling: no tap-and-hold recognition (no long-press gesture, no context menu)
// stands in front of it, so a tap opens the list at once.
class CFSDComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CFSDComboBox(QWidget* parent = nullptr);

    // True while the list is dropped down (the panels leave the arrow keys to it then).
    bool IsDroppedDown() const { return m_droppedDown; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_droppedDown = false;
};
