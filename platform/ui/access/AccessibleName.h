// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The names a screen reader reads for the program's controls.
namespace AccessibleName {

// A caption as a name: the mnemonic marks taken out ("&Start" is "Start", "&&" an
// ampersand), an accelerator after a tab cut off, line breaks made spaces and runs of white
// space made one ("Full\nScreen" is "Full Screen").
QString FromCaption(const QString& caption);

// The dynamic property of a soft key that names the key it also answers to ("F1"), which a
// screen reader tells as the key binding of its press action.
inline constexpr const char* SOFT_KEY_PROPERTY = "softKeyBinding";

}  // namespace AccessibleName
