// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;

// One item under the command-update protocol: a pop-up item or a soft key, offered to the
// command target's update handler just before the user can see it. The handler enables,
// disables, checks or renames it; a handler that needs more (removing or inserting items)
// finds the pop-up and the item's position through Menu() and Index().
class CCmdUI
{
public:
    // menu is the pop-up that holds the action at index, or null for a soft key.
    CCmdUI(int id, QAction* action, QMenu* menu = nullptr, int index = -1);

    int Id() const { return m_id; }
    void Enable(bool on = true);
    // A check mark; checking makes the item checkable first.
    void SetCheck(bool checked = true);
    void SetText(const QString& text);
    // The item's text as shown now (accelerator texts are stripped before the update pass).
    QString Text() const;
    bool IsEnabled() const;
    bool IsChecked() const;

    QAction* Action() const { return m_action; }
    QMenu* Menu() const { return m_menu; }
    int Index() const { return m_index; }

private:
    int m_id;
    // Guarded, so a handler that deletes its own item leaves no dangling pointer behind.
    QPointer<QAction> m_action;
    QPointer<QMenu> m_menu;
    int m_index;
};
