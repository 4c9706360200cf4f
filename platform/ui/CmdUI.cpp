// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/CmdUI.h"

#include <QAction>
#include <QMenu>

// Passes a handler's changes and queries on to the action. Once the action is null or deleted,
// changes do nothing and queries give an empty text or false.
CCmdUI::CCmdUI(int id, QAction* action, QMenu* menu, int index)
    : m_id(id), m_action(action), m_menu(menu), m_index(index)
{
}

void CCmdUI::Enable(bool on)
{
    if (m_action)
        m_action->setEnabled(on);
}

void CCmdUI::SetCheck(bool checked)
{
    if (!m_action)
        return;
    // Clearing a check leaves an item that was never checkable as it is.
    if (checked)
        m_action->setCheckable(true);
    m_action->setChecked(checked);
}

void CCmdUI::SetText(const QString& text)
{
    if (m_action)
        m_action->setText(text);
}

QString CCmdUI::Text() const
{
    return m_action ? m_action->text() : QString();
}

bool CCmdUI::IsEnabled() const
{
    return m_action && m_action->isEnabled();
}

bool CCmdUI::IsChecked() const
{
    return m_action && m_action->isChecked();
}
