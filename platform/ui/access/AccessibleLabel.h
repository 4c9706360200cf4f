// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QLabel>

// The accessible side of the program's labels: static text (a picture when it shows one),
// named by its text as one line without mnemonic marks, and the label of its buddy.
class CAccessibleLabel : public QAccessibleWidget
{
public:
    explicit CAccessibleLabel(QLabel* label);

    // Installs the factory of QLabel and the classes derived from it without an interface of
    // their own; calling it again does nothing.
    static void InstallFactory();

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

private:
    QLabel* Label() const { return static_cast<QLabel*>(object()); }
};
