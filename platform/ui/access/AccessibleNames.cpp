// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/access/AccessibleNames.h"

#include "platform/ui/DialogBuilder.h"
#include "platform/ui/access/AccessibleButton.h"
#include "platform/ui/access/AccessibleLabel.h"
#include "platform/ui/access/AccessibleName.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>

namespace AccessibleNames {

namespace {

// A control whose name comes from a label beside it rather than from a caption of its own.
bool TakesItsNameFromALabel(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

}  // namespace

void Install()
{
    CAccessibleButton::InstallFactory();
    CAccessibleLabel::InstallFactory();
}

void NameBuilt(QWidget* dialog, const QString& title, const BuiltControls& controls)
{
    Install();
    if (!dialog->isWindow() && dialog->accessibleName().isEmpty() && !title.isEmpty())
        dialog->setAccessibleName(AccessibleName::FromCaption(title));
    // The labels not yet given to a control, in template order: a template may set its labels
    // in a column before the fields they name.
    QList<QLabel*> pending;
    // The label of the field before, which the control that belongs to it (an up-down
    // control, a list to choose the field's value from) shares.
    QString fieldName;
    QString caption;  // the last label that ends in a colon, which names a "..." button
    for (QWidget* widget : controls.all) {
        auto* asLabel = qobject_cast<QLabel*>(widget);
        if (asLabel && asLabel->metaObject() == &QLabel::staticMetaObject) {
            const QString text = AccessibleName::FromCaption(asLabel->text());
            if (!text.isEmpty()) {
                pending.append(asLabel);
                if (text.endsWith(QLatin1Char(':')))
                    caption = text.chopped(1).trimmed();
            }
            continue;
        }
        const QString previousField = fieldName;
        fieldName.clear();
        if (TakesItsNameFromALabel(widget)) {
            if (!widget->accessibleName().isEmpty())
                continue;
            while (!pending.isEmpty() && pending.constFirst()->buddy())
                pending.removeFirst();
            if (!pending.isEmpty()) {
                QLabel* label = pending.takeFirst();
                label->setBuddy(widget);
                const QString name = AccessibleName::FromCaption(label->text());
                if (qobject_cast<QLineEdit*>(widget))
                    fieldName = name;
                // The toolkit names a list by its own name alone, not by its label.
                if (qobject_cast<QAbstractItemView*>(widget))
                    widget->setAccessibleName(name);
            } else if (!previousField.isEmpty()) {
                widget->setAccessibleName(previousField);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A button whose caption is only marks ("...", ">>") does what the field it stands
            // beside names.
            const QString text = AccessibleName::FromCaption(button->text());
            const bool marksOnly =
                !text.isEmpty() && std::none_of(text.cbegin(), text.cend(),
                                                [](QChar c) { return c.isLetterOrNumber(); });
            if (marksOnly && button->accessibleName().isEmpty() && !caption.isEmpty())
                button->setAccessibleName(caption);
            // A captioned control comes between: the labels before it are not the next one's.
            pending.clear();
        } else if (qobject_cast<QGroupBox*>(widget)) {
            pending.clear();
        } else if (widget->accessibleName().isEmpty() && !pending.isEmpty() &&
                   widget->metaObject()->className()[0] == 'C') {
            // A control of ours (a clock display) is named by the label before it.
            QString text = AccessibleName::FromCaption(pending.takeFirst()->text());
            if (text.endsWith(QLatin1Char(':')))
                text.chop(1);
            widget->setAccessibleName(text.trimmed());
        }
    }
}

}  // namespace AccessibleNames
