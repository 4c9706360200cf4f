// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/DialogBuilder.h"

#include <QRect>

// Places the controls of a template across the whole width of area, with their heights
// grown by the same factor as far as the height of area allows, and never below minYScale
// of the template's (a dialog that must not squeeze its rows on a landscape screen gives 1).
// Returns the vertical factor used.
double FitTemplateToWidth(const DialogTemplate& form, const BuiltControls& controls,
                          const QRect& area, double minYScale = 0.0);
