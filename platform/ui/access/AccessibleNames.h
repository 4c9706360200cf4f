// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct BuiltControls;
class QWidget;

// Gives every control of a built template the name a screen reader reads.
namespace AccessibleNames {

// Installs the program's accessible interfaces of buttons and labels; calling it again does
// nothing.
void Install();

// Names a dialog or panel that is no window of its own by its title, and pairs each control
// that has no caption of its own (a field, a list, a slider, a spin box) with the label just
// before it in the template, whose text becomes its name and whose mnemonic moves the focus
// to it. A control that has a name already, or no label before it, keeps what it has.
void NameBuilt(QWidget* dialog, const QString& title, const BuiltControls& controls);

}  // namespace AccessibleNames
