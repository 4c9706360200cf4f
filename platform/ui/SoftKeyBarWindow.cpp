// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/SoftKeyBarWindow.h"

#include "platform/ui/TavrelStyle.h"
#include "platform/ui/access/AccessibleName.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QToolButton>

namespace {

bool LayoutHolds(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && LayoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

}  // namespace

CSoftKeyBarWindow::CSoftKeyBarWindow(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("softKeyBar"));
    // The bar paints its whole surface itself, so nothing shows through it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    if (owner)
        owner->installEventFilter(this);
}

QAbstractButton* CSoftKeyBarWindow::AddKey(QAction* action)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("softKey%1").arg(m_keys));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // The keys share the width of the bar, so either is easy to hit with a thumb.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The keys are reached by F1/F2 and by touch; Tab stays among the owner's controls.
    button->setFocusPolicy(Qt::NoFocus);
    // A screen reader tells the key with the key's name.
    button->setProperty(AccessibleName::SOFT_KEY_PROPERTY,
                        QStringLiteral("F%1").arg(m_keys + 1));
    layout()->addWidget(button);
    ++m_keys;
    return button;
}

void CSoftKeyBarWindow::PlaceAtBottom()
{
    QWidget* owner = parentWidget();
    if (!owner || IsInOwnerLayout())
        return;
    const int height = sizeHint().height();
    setGeometry(0, owner->height() - height, owner->width(), height);
    raise();
}

bool CSoftKeyBarWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        PlaceAtBottom();
    return QWidget::eventFilter(watched, event);
}

void CSoftKeyBarWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The owner's font reaches the bar after the owner's resize, when the owner's font
    // follows its size: the bar's height follows its font, so it is placed again, or its
    // labels would be cut (a larger font) or it would stand over the owner's controls (a
    // smaller one).
    if (event->type() == QEvent::FontChange)
        PlaceAtBottom();
}

void CSoftKeyBarWindow::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // The bar reads as the bottom bar of a phone: a band of its own shade across the whole
    // width, a hairline where it meets the window above, and a short divider between the
    // keys, so each half is plainly a key of its own.
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), CTavrelStyle::SoftKeyBarColor(colours));
    const QColor line = CTavrelStyle::SoftKeyBarLineColor(colours);
    painter.fillRect(QRect(0, 0, width(), 1), line);
    if (m_keys == 2) {
        const QWidget* right = layout()->itemAt(1)->widget();
        if (right) {
            const int x = right->geometry().left() - layout()->spacing() / 2 - 1;
            const int inset = height() / 4;
            painter.fillRect(QRect(x, inset, 1, height() - 2 * inset), line);
        }
    }
}

bool CSoftKeyBarWindow::IsInOwnerLayout() const
{
    const QLayout* ownerLayout = parentWidget() ? parentWidget()->layout() : nullptr;
    return ownerLayout && LayoutHolds(ownerLayout, this);
}
