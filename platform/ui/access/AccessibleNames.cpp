// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/access/AccessibleNames.h"

#include "platform/ui/DialogBuilder.h"
#include "platform/ui/access/AccessibleButton.h"
#include "platform/ui/access/AccessibleComboBox.h"
#include "platform/ui/access/AccessibleLabel.h"
#include "platform/ui/access/AccessibleName.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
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
    CAccessibleComboBox::InstallFactory();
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
    QString lastCheckBox;  // the caption of a check box just before
    QLabel* justBefore = nullptr;  // the label that is the control before this one
    for (QWidget* widget : controls.all) {
        auto* asLabel = qobject_cast<QLabel*>(widget);
        if (asLabel && asLabel->metaObject() == &QLabel::staticMetaObject) {
            const QString text = AccessibleName::FromCaption(asLabel->text());
            if (!text.isEmpty()) {
                pending.append(asLabel);
                if (text.endsWith(QLatin1Char(':')))
                    caption = text.chopped(1).trimmed();
            }
            justBefore = text.isEmpty() ? nullptr : asLabel;
            continue;
        }
        QLabel* const labelBefore = justBefore;
        justBefore = nullptr;
        const QString previousField = fieldName;
        fieldName.clear();
        const QString checkBoxCaption = lastCheckBox;
        lastCheckBox.clear();
        if (TakesItsNameFromALabel(widget)) {
            if (!widget->accessibleName().isEmpty())
                continue;
            while (!pending.isEmpty() && pending.constFirst()->buddy())
                pending.removeFirst();
            // The label just before names the control, as on the platform the templates
            // come from; but of several labels waiting, the first that ends in a colon is the
            // caption, the others are units or values ("Repeat Count: [3] Time", then
            // "Volume:"), or the second caption of a column of them ("Font:", "Size:").
            qsizetype chosen = pending.size() - 1;
            for (qsizetype i = 0; i < pending.size(); ++i) {
                if (AccessibleName::FromCaption(pending[i]->text()).endsWith(QLatin1Char(':'))) {
                    chosen = i;
                    break;
                }
            }
            if (!pending.isEmpty()) {
                QLabel* label = pending.takeAt(chosen);
                label->setBuddy(widget);
                const QString name = AccessibleName::FromCaption(label->text());
                if (qobject_cast<QLineEdit*>(widget))
                    fieldName = name;
                // The toolkit names a list by its own name alone, not by its label.
                if (qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QComboBox*>(widget))
                    widget->setAccessibleName(name);
            } else if (!previousField.isEmpty()) {
                widget->setAccessibleName(previousField);
            } else if (!checkBoxCaption.isEmpty()) {
                // A field right after a check box is what the check box turns on.
                widget->setAccessibleName(checkBoxCaption);
                if (qobject_cast<QLineEdit*>(widget))
                    fieldName = checkBoxCaption;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A button whose caption is only marks ("...", ">>") does what the field it stands
            // beside names.
            const QString text = AccessibleName::FromCaption(button->text());
            const bool marksOnly =
                !text.isEmpty() && std::none_of(text.cbegin(), text.cend(),
                                                [](QChar c) { return c.isLetterOrNumber(); });
            const QString beside = !previousField.isEmpty() ? previousField : checkBoxCaption;
            if (marksOnly && button->accessibleName().isEmpty() && !beside.isEmpty())
                button->setAccessibleName(beside);
            else if (marksOnly && button->accessibleName().isEmpty() && !caption.isEmpty())
                button->setAccessibleName(caption);
            if (qobject_cast<QCheckBox*>(button))
                lastCheckBox = text;
            else if (!marksOnly)
                caption.clear();
            // A captioned control comes between: the labels before it are not the next one's.
            pending.clear();
        } else if (qobject_cast<QGroupBox*>(widget)) {
            pending.clear();
        } else if (widget->accessibleName().isEmpty() && labelBefore &&
                   pending.contains(labelBefore) && widget->metaObject()->className()[0] == 'C') {
            // A control of ours (a clock display) is named by the label just before it.
            pending.removeOne(labelBefore);
            QString text = AccessibleName::FromCaption(labelBefore->text());
            if (text.endsWith(QLatin1Char(':')))
                text.chop(1);
            widget->setAccessibleName(text.trimmed());
        }
    }
}

}  // namespace AccessibleNames
