// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/ControlId.h"

#include <QVariant>
#include <QWidget>

namespace {

// The id the widget carries, or 0 when it carries none.
int CarriedId(const QWidget* widget)
{
    const QVariant value = widget->property("controlId");
    if (!value.isValid())
        return 0;
    bool ok = false;
    const int id = value.toInt(&ok);
    // Text that is no number, and -1, also become 0, so callers test for one value only.
    return ok && id != -1 ? id : 0;
}

}  // namespace

QWidget* FindControl(QWidget* window, int id)
{
    if (!window || id == 0 || id == -1)
        return nullptr;
    // The search is recursive, so controls nested inside other controls are found too.
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (CarriedId(child) == id)
            return child;
    }
    return nullptr;
}

int FindControlId(QWidget* window, const QWidget* widget)
{
    // A widget is not its own ancestor, so passing window itself gives 0.
    if (!window || !widget || !window->isAncestorOf(widget))
        return 0;
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        if (const int id = CarriedId(w))
            return id;
    }
    return 0;
}
