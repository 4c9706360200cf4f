// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/access/AccessibleButton.h"

#include "platform/ui/access/AccessibleName.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QMenu>
#include <QToolButton>

namespace {

// Describes push, tool, check and radio buttons to assistive technology. Once InstallFactory has
// registered ButtonFactory, Qt calls it with a class name and an object, and a null answer leaves
// the object to other factories. The interface stores no state of its own and reads the live
// button at the time of the question. Action names and key bindings share the press and toggle
// names, so what actionNames offers is what doAction carries out.
QAccessibleInterface* ButtonFactory(const QString& className, QObject* object)
{
    // The names are compared exactly. Qt tries a derived class under its own name first and then
    // under its base classes' names, so a subclass still ends up here.
    if (className != QLatin1String("QPushButton") && className != QLatin1String("QCheckBox") &&
        className != QLatin1String("QRadioButton") && className != QLatin1String("QToolButton"))
        return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return new CAccessibleButton(button);
    return nullptr;
}

}  // namespace

CAccessibleButton::CAccessibleButton(QAbstractButton* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

void CAccessibleButton::InstallFactory()
{
    // AccessibleNames::Install comes here for every dialog that NameBuilt handles, so later calls
    // must be cheap.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ButtonFactory);
}

QAbstractButton* CAccessibleButton::Button() const
{
    return static_cast<QAbstractButton*>(object());
}

bool CAccessibleButton::IsToggle() const
{
    return qobject_cast<QCheckBox*>(Button()) || qobject_cast<QRadioButton*>(Button());
}

QAccessible::Role CAccessibleButton::role() const
{
    // The role follows the widget's type, not whether it can be checked: a checkable push button
    // stays a Button here, though actionNames offers it the toggle action.
    if (qobject_cast<QCheckBox*>(Button()))
        return QAccessible::CheckBox;
    if (qobject_cast<QRadioButton*>(Button()))
        return QAccessible::RadioButton;
    return QAccessible::Button;
}

QAccessible::State CAccessibleButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    QAbstractButton* button = Button();
    if (button->isCheckable())
        state.checkable = true;
    if (button->isChecked())
        state.checked = true;
    // Qt counts a partially checked box as checked, so such a box reports both checked and
    // checkStateMixed.
    if (auto* box = qobject_cast<QCheckBox*>(button);
        box && box->checkState() == Qt::PartiallyChecked)
        state.checkStateMixed = true;
    if (button->isDown())
        state.pressed = true;
    // A tool button may get its menu from its default action instead of its own menu(), so both
    // are looked at.
    if (auto* tool = qobject_cast<QToolButton*>(button);
        tool && (tool->menu() || (tool->defaultAction() && tool->defaultAction()->menu())))
        state.hasPopup = true;
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        if (push->isDefault())
            state.defaultButton = true;
        if (push->menu())
            state.hasPopup = true;
    }
    return state;
}

QString CAccessibleButton::text(QAccessible::Text t) const
{
    QAbstractButton* button = Button();
    switch (t) {
    case QAccessible::Name: {
        // A name given explicitly is returned as it stands, without FromCaption, so an "&" in it
        // is kept.
        if (!button->accessibleName().isEmpty())
            return button->accessibleName();
        QString name = AccessibleName::FromCaption(button->text());
        // A button that shows only an icon or a colour is named by its tool tip.
        if (name.isEmpty())
            name = AccessibleName::FromCaption(button->toolTip());
        return name;
    }
    case QAccessible::Accelerator: {
        // The soft key's property goes before the shortcut; on a button without the property the
        // string is empty and the shortcut is told.
        const QString key = button->property(AccessibleName::SOFT_KEY_PROPERTY).toString();
        if (!key.isEmpty())
            return key;
        return button->shortcut().toString(QKeySequence::NativeText);
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QStringList CAccessibleButton::actionNames() const
{
    QStringList names;
    if (Button()->isEnabled())
        names << (IsToggle() || Button()->isCheckable() ? toggleAction() : pressAction());
    names << QAccessibleWidget::actionNames();
    return names;
}

void CAccessibleButton::doAction(const QString& actionName)
{
    QAbstractButton* button = Button();
    // A disabled button ignores the base class's actions too, not just press and toggle.
    if (!button->isEnabled())
        return;
    // Both names lead to the same click. animateClick releases the button from a timer, so
    // doAction returns before the click's handlers run.
    if (actionName == pressAction() || actionName == toggleAction())
        button->animateClick();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList CAccessibleButton::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction() || actionName == toggleAction()) {
        const QString key = text(QAccessible::Accelerator);
        if (!key.isEmpty())
            return {key};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
