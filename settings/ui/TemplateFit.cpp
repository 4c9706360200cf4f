// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/TemplateFit.h"

#include <QWidget>

#include <algorithm>

// Scales each template rectangle into area, pairing form.controls with controls.all by index, so
// both must keep the same order.
double FitTemplateToWidth(const DialogTemplate& form, const BuiltControls& controls,
                          const QRect& area, double minYScale)
{
    if (form.size.width() <= 0 || form.size.height() <= 0)
        return 1.0;
    const double sx = double(area.width()) / form.size.width();
    // With a 200x100 template, a 400x80 area and minYScale 1, the height ratio 0.8 is raised to 1,
    // so rows may run past the bottom.
    const double sy = std::min(sx, std::max(minYScale, double(area.height()) / form.size.height()));
    const int n = std::min<int>(form.controls.size(), controls.all.size());
    for (int i = 0; i < n; ++i) {
        const QRect r = form.controls[i].rect;
        const int left = int(r.left() * sx);
        const int top = int(r.top() * sy);
        // Sizes come from the truncated edges, so controls that touch in the template still touch
        // after scaling.
        controls.all[i]->setGeometry(area.left() + left, area.top() + top,
                                     int((r.left() + r.width()) * sx) - left,
                                     int((r.top() + r.height()) * sy) - top);
    }
    return sy;
}
