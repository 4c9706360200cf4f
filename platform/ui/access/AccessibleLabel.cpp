// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/access/AccessibleLabel.h"

#include "platform/ui/access/AccessibleName.h"

#include <QAccessible>
#include <QTextDocumentFragment>

namespace {

// Describes labels to assistive technology as static text, or as a graphic when they show only a
// picture. InstallFactory registers LabelFactory, through which Qt gets the interface of a label.
// The name is worked out from the label's current text on each request, and relations ties the
// label to the control it names.
QAccessibleInterface* LabelFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QLabel"))
        return nullptr;
    if (auto* label = qobject_cast<QLabel*>(object))
        return new CAccessibleLabel(label);
    return nullptr;
}

}  // namespace

CAccessibleLabel::CAccessibleLabel(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText)
{
}

void CAccessibleLabel::InstallFactory()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(LabelFactory);
}

QAccessible::Role CAccessibleLabel::role() const
{
    const QLabel* label = Label();
    if (label->text().isEmpty() && !label->pixmap().isNull())
        return QAccessible::Graphic;
    return QAccessible::StaticText;
}

QString CAccessibleLabel::text(QAccessible::Text t) const
{
    const QLabel* label = Label();
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    if (!label->accessibleName().isEmpty())
        return label->accessibleName();
    QString text = label->text();
    // Tags are removed before the marks are read, so that entities such as "&amp;" are already
    // plain characters when FromCaption looks for "&".
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // A label without mnemonic marks shows "&" as it stands.
    if (!label->buddy())
        return text.simplified();
    return AccessibleName::FromCaption(text);
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
CAccessibleLabel::relations(QAccessible::Relation match) const
{
    auto list = QAccessibleWidget::relations(match);
    if ((match & QAccessible::Labelled) && Label()->buddy()) {
        // The relation says what the returned object is to this one: the buddy is labelled by the
        // label.
        if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(Label()->buddy()))
            list.append({buddy, QAccessible::Labelled});
    }
    return list;
}
