// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/controls/FSDSpinButtonCtrl.h"

// Hands the look and the parent straight on to CSpinArrows.
CFSDSpinButtonCtrl::CFSDSpinButtonCtrl(Look look, QWidget* parent) : CSpinArrows(look, parent) {}
