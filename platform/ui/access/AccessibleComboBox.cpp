// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/access/AccessibleComboBox.h"

#include "platform/ui/access/AccessibleName.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>

namespace {

// Describes drop-down lists to assistive technology, with the label as the name and the current
// choice as the value. InstallFactory registers ComboFactory, which Qt calls to make an interface
// for a box. The children have fixed places, the list view at 0 and the edit field at 1, and
// childCount, child and indexOfChild must agree on them. Whether the list is open is read from the
// view's visibility, both for the reported state and for the choice between opening and closing.
QAccessibleInterface* ComboFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    if (auto* box = qobject_cast<QComboBox*>(object))
        return new CAccessibleComboBox(box);
    return nullptr;
}

}  // namespace

CAccessibleComboBox::CAccessibleComboBox(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
    // Objects connected to this signal are reported by the base class as controlled by the list.
    addControllingSignal(QStringLiteral("activated(int)"));
}

void CAccessibleComboBox::InstallFactory()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ComboFactory);
}

int CAccessibleComboBox::childCount() const
{
    return Box()->lineEdit() ? 2 : 1;
}

QAccessibleInterface* CAccessibleComboBox::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(Box()->view());
    // Index 1 exists only while the box has an edit field; other indexes give null.
    if (index == 1 && Box()->lineEdit())
        return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    return nullptr;
}

int CAccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    // Children are recognised by the widget behind them, not by the interface's address.
    if (child->object() == Box()->view())
        return 0;
    if (Box()->lineEdit() && child->object() == Box()->lineEdit())
        return 1;
    return -1;
}

// Only the edit field is found by position. Null elsewhere means that the point belongs to the box
// itself or to nothing.
QAccessibleInterface* CAccessibleComboBox::childAt(int x, int y) const
{
    if (Box()->lineEdit() && Box()->isEditable()) {
        QAccessibleInterface* edit = child(1);
        if (edit && edit->rect().contains(x, y))
            return edit;
    }
    return nullptr;
}

QString CAccessibleComboBox::text(QAccessible::Text t) const
{
    QComboBox* box = Box();
    switch (t) {
    case QAccessible::Name: {
        // The given name or the buddy label's text, as every other control of the program;
        // a list with neither is known by what it shows.
        const QString name = AccessibleName::FromCaption(QAccessibleWidget::text(t));
        // FromCaption keeps a colon, so a label "&Font:" gives the name "Font:"; only an empty
        // result falls back to the shown value.
        if (!name.isEmpty())
            return name;
        return box->currentText();
    }
    case QAccessible::Value:
        return box->isEditable() && box->lineEdit() ? box->lineEdit()->text() : box->currentText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State CAccessibleComboBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = Box()->view()->isVisible();
    state.editable = Box()->isEditable();
    state.hasPopup = true;
    return state;
}

QStringList CAccessibleComboBox::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void CAccessibleComboBox::doAction(const QString& actionName)
{
    // Both actions toggle: a second call closes the list that the first one opened.
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList CAccessibleComboBox::keyBindingsForAction(const QString& actionName) const
{
    // Only the menu action is told with this key; the press action gets whatever the base class
    // knows.
    if (actionName == showMenuAction())
        return {QStringLiteral("Alt+Down")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
