// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/controls/FSDComboBox.h"

#include <QMouseEvent>

// Tracks whether the list is dropped down: the flag is raised before the base class opens the
// popup and lowered after the base class has closed it.
CFSDComboBox::CFSDComboBox(QWidget* parent) : QComboBox(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    ungrabGesture(Qt::TapAndHoldGesture);
}

void CFSDComboBox::showPopup()
{
    m_droppedDown = true;
    QComboBox::showPopup();
}

void CFSDComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_droppedDown = false;
}

void CFSDComboBox::mousePressEvent(QMouseEvent* event)
{
    QComboBox::mousePressEvent(event);
}
