// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes the small control classes of the selection dialogs known to the dialog builder, so
// that templates can name them: "CFSDButton", "CFSDComboBox", "CFSDSpinButtonCtrl" and
// "CFSDSliderCtrl". Harmless when called again.
void RegisterSelectionControlClasses();
