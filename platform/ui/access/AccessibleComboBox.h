// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QComboBox>

// The accessible side of the program's drop-down lists. The toolkit's own names a list by its
// value on Linux and leaves its label to a relation, so two lists that show the same value
// read alike; this one is named by its label (its buddy label or the name it was given) and
// tells the value apart, and otherwise does what the toolkit's does: the drop-down list and
// the field of an editable box are its children, and its action opens the list.
class CAccessibleComboBox : public QAccessibleWidget
{
public:
    explicit CAccessibleComboBox(QComboBox* box);

    // Installs the factory of QComboBox and the classes derived from it without an interface
    // of their own; calling it again does nothing.
    static void InstallFactory();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(object()); }
};
