// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/resource/ResourceModule.h"

#include <QPointer>
#include <QString>

#include <array>

class CSoftKeyBarWindow;
class ICommandTarget;
class QAbstractButton;
class QAction;
class QMenu;
class QShortcut;
class QWidget;

// The soft-key menu bar of a panel or dialog: a bar along the owner's bottom edge with two
// keys from a menu resource (item 0 the left key, item 1 the right key, each a command or a
// pop-up), also pressed with F1 and F2. Commands go to the owner's OnCommand; each pop-up
// runs PreparePopup as it opens, so the owner's update handlers set the items' states.
//
// The owner keeps Height() free at its bottom (or puts Window() in its layout). The bar's
// widgets are children of the owner and go with it.
class CSoftKeyBar
{
public:
    enum
    {
        KEY_LEFT = 0,
        KEY_RIGHT = 1,
        KEY_COUNT = 2,
    };

    CSoftKeyBar();
    ~CSoftKeyBar();
    CSoftKeyBar(const CSoftKeyBar&) = delete;
    CSoftKeyBar& operator=(const CSoftKeyBar&) = delete;

    // Builds the bar on owner from menu menuId of the current resource module. Commands go
    // to the owner when it is an ICommandTarget, or to the target set with
    // SetCommandTarget. False when the bar exists already, owner is null or the menu is
    // missing. flags and bitmapId are kept for the record; they change nothing here.
    bool Create(QWidget* owner, int menuId, unsigned flags = 0, int bitmapId = 0);
    // The object that answers commands and update requests, for owners that delegate.
    void SetCommandTarget(ICommandTarget* target) { m_target = target; }

    // Sets the text of the key with that command id and redraws the bar. False when there
    // is no bar or no key has that command.
    bool SetButtonText(int commandId, const QString& text);

    // Prepares a pop-up as it opens: first cuts every item text at its first tab, through
    // all sub-pop-ups, then offers each command item of the pop-up to the owner's update
    // handler. Sub-pop-ups run the update pass for their own items when they open. Usable for
    // any pop-up built from a menu resource.
    static void PreparePopup(ICommandTarget* owner, QMenu* popup);
    // Builds the items of a menu resource into menu: commands carry their id in the action's
    // data; sub-pop-ups become child menus.
    static void FillMenu(QMenu* menu, const QVector<MenuItem>& items);

    // Offers the command keys to the owner's update handler (enable, check, text), for
    // owners whose key states follow their own state.
    void UpdateKeys();
    // What F1 (left) and F2 (right) do: a command key sends its command, a pop-up key opens
    // its pop-up above the bar. Nothing happens for a missing or disabled key.
    void PressKey(int index);

    bool IsCreated() const { return !m_bar.isNull(); }
    QWidget* Window() const;
    // The height the owner keeps free at its bottom, in pixels; 0 without a bar.
    int Height() const;
    // The pop-up of key 0 or 1, or null when that key is a command or missing.
    QMenu* Popup(int index) const;
    QAbstractButton* Key(int index) const;
    // The command of key index, or 0 for a pop-up or missing key.
    int KeyCommand(int index) const;
    int MenuId() const { return m_record.menuId; }

private:
    // What the bar was made from, kept for the life of the bar.
    struct CreateRecord
    {
        QWidget* owner = nullptr;
        unsigned flags = 0;
        int menuId = 0;
        const CResourceModule* module = nullptr;
        int bitmapId = 0;
        int bitmapCount = 0;
        CSoftKeyBarWindow* bar = nullptr;
    };

    void ShowPopup(int index);
    void DestroyBar();

    QPointer<QWidget> m_owner;
    QPointer<CSoftKeyBarWindow> m_bar;
    std::array<QPointer<QMenu>, KEY_COUNT> m_popups;
    CreateRecord m_record;
    ICommandTarget* m_target = nullptr;
    std::array<QPointer<QAction>, KEY_COUNT> m_keys;
    std::array<QPointer<QAbstractButton>, KEY_COUNT> m_buttons;
    std::array<int, KEY_COUNT> m_keyCommands{};
    std::array<QPointer<QShortcut>, KEY_COUNT> m_shortcuts;
};
