// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/CountAccessProxy.h"

#include <QEvent>

CCountAccessProxy::CCountAccessProxy(QWidget* parent, std::function<QString()> text)
    : QWidget(parent), m_text(std::move(text))
{
    // Done before anything can ask for this widget's interface, which Qt looks up through the
    // installed factories.
    CCountAccessible::InstallFactory();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The filter reports only later resizes, so the present size is taken here.
    setGeometry(parent->rect());
    parent->installEventFilter(this);
}

void CCountAccessProxy::TakeAccessState(const CountAccessState& state, bool moment)
{
    CCountAccessible::Take(this, m_state, m_announcedText, state, DisplayText(), moment);
}

bool CCountAccessProxy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
