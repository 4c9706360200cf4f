// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QAccessibleWidget>

// The accessible side of the program's push buttons, tool buttons (the soft keys), check
// boxes and radio buttons. It is
// the toolkit's own in all but the name: the caption read as AccessibleName::FromCaption
// reads it (so a caption with a line break, "Full\nScreen", is one line), unless the control
// was given a name of its own; a soft key tells the key it answers to as the binding of its
// press action. The name follows the caption whenever it changes.
class CAccessibleButton : public QAccessibleWidget
{
public:
    explicit CAccessibleButton(QAbstractButton* button);

    // Installs the factory of the push and tool buttons, check boxes and radio buttons (and of every
    // class derived from them without an interface of its own); calling it again does
    // nothing.
    static void InstallFactory();

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QAbstractButton* Button() const;
    bool IsToggle() const;
};
