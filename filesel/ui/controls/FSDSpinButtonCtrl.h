// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/SpinArrows.h"

// The up-down control of the settings dialogs; it adds nothing to the dialog layer's
// control and exists so that templates can name it ("CFSDSpinButtonCtrl").
class CFSDSpinButtonCtrl : public CSpinArrows
{
    Q_OBJECT

public:
    explicit CFSDSpinButtonCtrl(Look look = Look::SpinBox, QWidget* parent = nullptr);
};
