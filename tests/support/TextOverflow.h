// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How far the text of a control overflows its place, for the layout tests of the dialogs.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace TextOverflow {

// The height text takes at width, broken as the dialogs break their captions (or only at
// its line feeds), with the line heights of the fonts that draw it: a Japanese text may come
// from a fallback font whose lines are higher than those of the control's font.
inline qreal HeightAt(const QString& text, const QFont& font, int width, bool wrap = true)
{
    qreal height = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption wrapping;
        wrapping.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            height += line.height();
        }
        layout.endLayout();
    }
    return height;
}

inline QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// How far the control's text overflows it, in pixels across or down (0 or less: it fits).
// A drop-down counts its chosen item, a list its widest item.
inline qreal Overflow(QWidget* control)
{
    const QFontMetrics metrics(control->font());
    auto widest = [&metrics](const QString& text) {
        int width = 0;
        for (const QString& line : text.split(u'\n'))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // A label of a class of its own (the scrolling ticker) draws its text its own way.
        if (label->metaObject() != &QLabel::staticMetaObject || label->text().isEmpty() ||
            label->textFormat() == Qt::RichText || !label->pixmap().isNull())
            return 0;
        const QString text = Plain(label->text());
        const qreal down = HeightAt(text, label->font(), label->width(), label->wordWrap()) -
                           label->height() - metrics.descent();
        if (label->wordWrap())
            return down;
        return std::max<qreal>(down, widest(text) - 2 - label->width());
    }
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        auto* button = static_cast<QAbstractButton*>(control);
        const int mark = control->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                         control->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        return HeightAt(Plain(button->text()), button->font(), button->width() - mark - 4) -
               button->height() - metrics.descent();
    }
    // Push buttons do not wrap: each line of the caption must fit beside the frame.
    if (auto* button = qobject_cast<QPushButton*>(control))
        return widest(Plain(button->text())) - (button->width() - 6);
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return widest(Plain(group->title())) - (group->width() - 16);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        return widest(combo->currentText()) - field.width();
    }
    if (auto* list = qobject_cast<QListWidget*>(control)) {
        const int room = list->viewport()->width() - 4;
        int width = 0;
        for (int i = 0; i < list->count(); ++i)
            width = std::max(width, metrics.horizontalAdvance(list->item(i)->text()));
        return list->count() ? width - room : 0;
    }
    return 0;
}

// Whether a caption shown as shown was broken inside one of the words of caption (the text
// it was made from): the same letters, but words that differ.
inline bool BrokenInsideAWord(const QString& shown, const QString& caption)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString a = Plain(shown);
    QString b = Plain(caption);
    if (QString(a).remove(space) != QString(b).remove(space))
        return false;
    return a.replace(space, QStringLiteral(" ")).trimmed() !=
           b.replace(space, QStringLiteral(" ")).trimmed();
}

}  // namespace TextOverflow
