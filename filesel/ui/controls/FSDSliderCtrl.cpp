// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/controls/FSDSliderCtrl.h"

#include <QLineEdit>
#include <QMouseEvent>

namespace {

// Mirrors the slider's position into a companion widget by comparing the number shown there with
// value() and rewriting it on a difference. A QLineEdit is read and written directly, another
// widget through its "text" property. The dragging flag spans press to release, so moves without a
// press mirror nothing.
QString TextOf(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    return widget->property("text").toString();
}

void SetTextOf(QWidget* widget, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else
        widget->setProperty("text", text);
}

}  // namespace

CFSDSliderCtrl::CFSDSliderCtrl(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

void CFSDSliderCtrl::MirrorPosition()
{
    if (!m_companion)
        return;
    bool ok = false;
    int shown = TextOf(m_companion).trimmed().toInt(&ok, 10);
    // Text that is no number counts as 0, so an empty box stays empty at position 0; "007" is
    // likewise left as typed at position 7.
    if (!ok)
        shown = 0;
    if (shown != value())
        SetTextOf(m_companion, QString::number(value()));
}

// The trackbar handles each pen event first, so the companion shows the position that the
// event has just produced.
void CFSDSliderCtrl::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    QSlider::mousePressEvent(event);
}

void CFSDSliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    QSlider::mouseMoveEvent(event);
    if (m_dragging)
        MirrorPosition();
}

void CFSDSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    MirrorPosition();
    m_dragging = false;
}
