// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
bool g_installed = false;
QPointer<CFocusRing> g_ring;
}  // namespace

CFocusRing::CFocusRing(QWidget* target) : QWidget(target->parentWidget()), m_target(target)
{
    setObjectName(QStringLiteral("focusRing"));
    // The ring only shows where the focus is: taps go through it to the control.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    Place();
}

void CFocusRing::Install()
{
    if (g_installed || !qApp)
        return;
    g_installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* now) { Follow(now); });
    Follow(QApplication::focusWidget());
}

CFocusRing* CFocusRing::Current()
{
    return g_ring;
}

void CFocusRing::Follow(QWidget* now)
{
    delete g_ring.data();
    // Only a control the user reaches by key gets the ring: a panel or window that holds
    // the focus itself is no control, and the lists that open over a control mark their
    // own current item.
    if (!now || now->isWindow() || !now->parentWidget() || !(now->focusPolicy() & Qt::TabFocus) ||
        (now->window()->windowFlags() & Qt::Popup) == Qt::Popup)
        return;
    g_ring = new CFocusRing(now);
}

void CFocusRing::Place()
{
    if (!m_target || m_target->isHidden()) {
        hide();
        return;
    }
    setGeometry(m_target->geometry());
    raise();
    show();
    update();
}

bool CFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            Place();
            break;
        case QEvent::ParentChange:
            // The control moved: draw the ring beside it, or not at all when it became a
            // window of its own.
            if (!m_target->parentWidget() || m_target->isWindow()) {
                hide();
                deleteLater();
            } else {
                if (m_target->parentWidget() != parentWidget())
                    setParent(m_target->parentWidget());
                Place();
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CFocusRing::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // The palette's highlight is the colour the style marks a chosen item with, so the ring
    // reads as "here" in any colour scheme. It lies inside the control's edge, where no
    // neighbour can cover it.
    const int width =
        std::max(MIN_WIDTH, m_target ? QFontMetrics(m_target->font()).height() / 8 : MIN_WIDTH);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    // A line of the highlighted-text colour inside the frame keeps it apart from the
    // control's own fill, even where that fill is as dark or as light as the highlight (the
    // accent of Start): the ring stands out by at least 3:1 on both of its sides.
    if (rect().width() > 2 * width + 2 && rect().height() > 2 * width + 2) {
        QPen inner(palette().color(QPalette::Active, QPalette::HighlightedText), 1);
        inner.setJoinStyle(Qt::MiterJoin);
        painter.setPen(inner);
        painter.drawRect(
            QRectF(rect()).adjusted(width + 0.5, width + 0.5, -width - 0.5, -width - 0.5));
    }
}
