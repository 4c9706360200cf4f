// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/SoftKeyBar.h"

#include "platform/ui/CommandTarget.h"
#include "platform/ui/SoftKeyBarWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

namespace {

int CommandOf(const QAction* action)
{
    if (!action || action->isSeparator() || action->menu())
        return 0;
    return action->data().toInt();
}

// Cuts the accelerator text (a tab and all after it) off every item, through all levels.
void StripAccelerators(QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        const QString text = action->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0)
            action->setText(text.left(tab));
        if (QMenu* sub = action->menu())
            StripAccelerators(sub);
    }
}

// Runs PreparePopup whenever menu or one of its sub-pop-ups opens.
void PrepareOnShow(QMenu* menu, ICommandTarget** target)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [menu, target] { CSoftKeyBar::PreparePopup(*target, menu); });
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (QMenu* sub = action->menu())
            PrepareOnShow(sub, target);
    }
}

}  // namespace

CSoftKeyBar::CSoftKeyBar() = default;

CSoftKeyBar::~CSoftKeyBar()
{
    // The widgets call back into this object, so they must not outlive it when the owner
    // window is destroyed after its members.
    DestroyBar();
}

void CSoftKeyBar::DestroyBar()
{
    for (QPointer<QShortcut>& shortcut : m_shortcuts)
        delete shortcut.data();
    delete m_bar.data();
}

bool CSoftKeyBar::Create(QWidget* owner, int menuId, unsigned flags, int bitmapId)
{
    if (m_bar || !owner)
        return false;
    m_record = CreateRecord();
    m_record.owner = owner;
    m_record.flags = flags;
    m_record.menuId = menuId;
    m_record.module = &CResources::Current();
    m_record.bitmapId = bitmapId;
    const std::optional<MenuTemplate> menu = m_record.module->Menu(menuId);
    if (!menu)
        return false;

    m_owner = owner;
    m_keyCommands.fill(0);
    if (!m_target)
        m_target = dynamic_cast<ICommandTarget*>(owner);
    auto* bar = new CSoftKeyBarWindow(owner);
    m_bar = bar;
    m_record.bar = bar;

    const int keys = std::min<int>(KEY_COUNT, menu->items.size());
    for (int index = 0; index < keys; ++index) {
        const MenuItem& item = menu->items[index];
        auto* action = new QAction(item.text, bar);
        m_keys[index] = action;
        if (item.IsPopup()) {
            auto* popup = new QMenu(item.text, bar);
            FillMenu(popup, item.popup);
            PrepareOnShow(popup, &m_target);
            // Items of sub-pop-ups reach this menu's signal as well, once each.
            QObject::connect(popup, &QMenu::triggered, bar, [this](QAction* chosen) {
                const int id = CommandOf(chosen);
                if (id != 0 && m_target)
                    m_target->OnCommand(id);
            });
            m_popups[index] = popup;
            m_keyCommands[index] = 0;
            QObject::connect(action, &QAction::triggered, bar, [this, index] { ShowPopup(index); });
        } else {
            action->setData(item.id);
            action->setEnabled(!item.grayed);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            m_keyCommands[index] = item.id;
            const int id = item.id;
            QObject::connect(action, &QAction::triggered, bar, [this, id] {
                if (id != 0 && m_target)
                    m_target->OnCommand(id);
            });
        }
        m_buttons[index] = bar->AddKey(action);

        // F1 and F2 press the keys wherever the focus is in the owner's window.
        auto* shortcut =
            new QShortcut(QKeySequence(index == KEY_LEFT ? Qt::Key_F1 : Qt::Key_F2), owner);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, bar, [this, index] { PressKey(index); });
        m_shortcuts[index] = shortcut;
    }

    bar->PlaceAtBottom();
    bar->show();
    return true;
}

void CSoftKeyBar::FillMenu(QMenu* menu, const QVector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            // The sub-menu is a child of its parent, so its items' signals reach the parent.
            auto* sub = new QMenu(item.text, menu);
            FillMenu(sub, item.popup);
            QAction* action = menu->addMenu(sub);
            action->setEnabled(!item.grayed);
        } else {
            QAction* action = menu->addAction(item.text);
            action->setData(item.id);
            action->setEnabled(!item.grayed);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
    }
}

bool CSoftKeyBar::SetButtonText(int commandId, const QString& text)
{
    if (!m_bar || commandId == 0)
        return false;
    for (int index = 0; index < KEY_COUNT; ++index) {
        if (m_keys[index] && m_keyCommands[index] == commandId) {
            m_keys[index]->setText(text);
            m_bar->update();
            return true;
        }
    }
    return false;
}

void CSoftKeyBar::PreparePopup(ICommandTarget* owner, QMenu* popup)
{
    if (!popup)
        return;
    // The update handlers see the texts without their accelerators.
    StripAccelerators(popup);
    if (!owner)
        return;

    QPointer<QMenu> guard(popup);
    qsizetype count = popup->actions().size();
    for (qsizetype index = 0; index < count; ++index) {
        QAction* action = popup->actions().at(index);
        const int id = CommandOf(action);
        if (id == 0)
            continue;
        CCmdUI cmdUI(id, action, popup, int(index));
        owner->OnUpdateCommand(cmdUI);
        if (!guard)
            return;
        // A handler that removed or inserted items moves the walk past the changed stretch
        // and past further items of the same command, so no item is offered twice.
        const QList<QAction*> now = popup->actions();
        if (now.size() != count) {
            index = std::max<qsizetype>(-1, index + (now.size() - count));
            count = now.size();
            while (index + 1 < count && CommandOf(now.at(index + 1)) == id)
                ++index;
        }
    }
}

void CSoftKeyBar::UpdateKeys()
{
    if (!m_bar || !m_target)
        return;
    for (int index = 0; index < KEY_COUNT; ++index) {
        if (m_keys[index] && m_keyCommands[index] != 0) {
            CCmdUI cmdUI(m_keyCommands[index], m_keys[index]);
            m_target->OnUpdateCommand(cmdUI);
        }
    }
    m_bar->update();
}

void CSoftKeyBar::PressKey(int index)
{
    if (index < 0 || index >= KEY_COUNT || !m_keys[index] || !m_keys[index]->isEnabled())
        return;
    m_keys[index]->trigger();
}

void CSoftKeyBar::ShowPopup(int index)
{
    QMenu* popup = Popup(index);
    QAbstractButton* button = Key(index);
    if (!popup || !button)
        return;
    // The bar is at the bottom of the window, so the pop-up opens upwards from its key, the
    // right key's pop-up aligned to the right edge.
    const QSize size = popup->sizeHint();
    QPoint at = button->mapToGlobal(QPoint(0, 0));
    if (index == KEY_RIGHT)
        at.rx() += button->width() - size.width();
    at.ry() -= size.height();
    popup->popup(at);
}

QWidget* CSoftKeyBar::Window() const
{
    return m_bar;
}

int CSoftKeyBar::Height() const
{
    return m_bar ? m_bar->sizeHint().height() : 0;
}

QMenu* CSoftKeyBar::Popup(int index) const
{
    return index >= 0 && index < KEY_COUNT ? m_popups[index].data() : nullptr;
}

QAbstractButton* CSoftKeyBar::Key(int index) const
{
    return index >= 0 && index < KEY_COUNT ? m_buttons[index].data() : nullptr;
}

int CSoftKeyBar::KeyCommand(int index) const
{
    return index >= 0 && index < KEY_COUNT ? m_keyCommands[index] : 0;
}
