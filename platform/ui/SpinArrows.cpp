// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/SpinArrows.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

// The first repeat of a held arrow comes after a pause, the later ones quickly, as the
// toolkit's spin boxes do.
constexpr int FIRST_REPEAT_MS = 400;
// An arrow held for one second steps at 0, 400, 480 and so on up to 960 ms: nine steps.
constexpr int REPEAT_MS = 80;

}  // namespace

CSpinArrows::CSpinArrows(Look look, QWidget* parent) : QSpinBox(parent), m_look(look)
{
    if (m_look != Look::ArrowsOnly)
        return;
    // Hidden, not removed: QSpinBox still keeps its text in the line edit.
    lineEdit()->hide();
    setFrame(false);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_repeat.setSingleShot(false);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        // Shortens the pause after the first timeout; the next press starts the timer with the
        // long one again.
        m_repeat.setInterval(REPEAT_MS);
        Step();
    });
}

QSize CSpinArrows::sizeHint() const
{
    if (m_look != Look::ArrowsOnly)
        return QSpinBox::sizeHint();
    // A font 16 px high gives a square of 24 by 24.
    const int side = fontMetrics().height() + 8;
    return QSize(side, side);
}

QSize CSpinArrows::minimumSizeHint() const
{
    return m_look == Look::ArrowsOnly ? QSize(12, 16) : QSpinBox::minimumSizeHint();
}

// Returns 1 for the upper half, -1 for the lower and 0 outside. At a height of 17, rows 0 to 7 are
// up and 8 to 16 down, the same split that paintEvent draws.
int CSpinArrows::ArrowAt(const QPoint& point) const
{
    if (!rect().contains(point))
        return 0;
    return point.y() < height() / 2 ? 1 : -1;
}

void CSpinArrows::Step()
{
    // Asked again at each repeat, so a held arrow stops changing the value at the end of the
    // range. m_pressed serves as both direction and step count.
    const StepEnabled enabled = stepEnabled();
    if ((m_pressed > 0 && (enabled & StepUpEnabled)) ||
        (m_pressed < 0 && (enabled & StepDownEnabled)))
        stepBy(m_pressed);
}

void CSpinArrows::paintEvent(QPaintEvent* event)
{
    if (m_look != Look::ArrowsOnly) {
        QSpinBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const StepEnabled enabled = stepEnabled();
    const int half = height() / 2;
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        const int arrow = i == 0 ? 1 : -1;
        const bool can = isEnabled() && (enabled & (arrow > 0 ? StepUpEnabled : StepDownEnabled));
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        // Drops the state that initFrom set for the whole widget, so that each half shows its own;
        // enabled, sunken and focus are added back below.
        button.state = QStyle::State_Raised;
        if (can)
            button.state |= QStyle::State_Enabled;
        if (m_pressed == arrow)
            button.state = (button.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
        if (hasFocus())
            button.state |= QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
        QStyleOption mark;
        mark.initFrom(this);
        // A half of 20 by 12 gives an inset of 12 / 4 = 3 and so a mark of 14 by 6; the inset is
        // never under 2.
        const int inset = std::max(2, std::min(halves[i].width(), halves[i].height()) / 4);
        mark.rect = halves[i].adjusted(inset, inset, -inset, -inset);
        mark.state = can ? QStyle::State_Enabled : QStyle::State_None;
        style()->drawPrimitive(arrow > 0 ? QStyle::PE_IndicatorArrowUp
                                         : QStyle::PE_IndicatorArrowDown,
                               &mark, &painter, this);
    }
}

void CSpinArrows::mousePressEvent(QMouseEvent* event)
{
    if (m_look != Look::ArrowsOnly) {
        QSpinBox::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Set before Step, which reads the direction from it.
    m_pressed = ArrowAt(event->position().toPoint());
    if (m_pressed == 0)
        return;
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    // The first step comes with the press itself; the timer adds only the repeats.
    Step();
    m_repeat.start(FIRST_REPEAT_MS);
    update();
    event->accept();
}

// m_pressed is kept when the pointer leaves, so the arrow stays drawn sunken until the release,
// and coming back does not restart the repeat.
void CSpinArrows::mouseMoveEvent(QMouseEvent* event)
{
    if (m_look != Look::ArrowsOnly) {
        QSpinBox::mouseMoveEvent(event);
        return;
    }
    // Moving off the arrow that was pressed stops its repeat, as a button's does.
    if (m_pressed != 0 && ArrowAt(event->position().toPoint()) != m_pressed)
        m_repeat.stop();
    event->accept();
}

void CSpinArrows::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_look != Look::ArrowsOnly) {
        QSpinBox::mouseReleaseEvent(event);
        return;
    }
    // The timer is stopped and the direction cleared, then the repaint draws both arrows raised.
    m_repeat.stop();
    m_pressed = 0;
    update();
    event->accept();
}
