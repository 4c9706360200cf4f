// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Controls are found by the numeric id they were built with, which every control carries in
// its dynamic property "controlId" (set by the dialog builder). Ids 0 and -1 name no control.

// The first descendant of window that carries id, or null (also for a null window).
QWidget* FindControl(QWidget* window, int id);

// The id of the control of window that holds widget: widget itself or its nearest ancestor
// below window that carries an id (the inner line edit of a spin box belongs to the spin
// box). 0 when widget is not inside window or no such control exists.
int FindControlId(QWidget* window, const QWidget* widget);
