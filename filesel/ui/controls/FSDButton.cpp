// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/controls/FSDButton.h"

// Switches off Qt's auto-default, so that focus alone does not make Enter press the button.
CFSDButton::CFSDButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
}
