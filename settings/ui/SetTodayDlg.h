// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"
#include "settings/ui/SetDialogBase.h"

// The Today dialog: a page that shows the Today screen options and keeps none of them; OK
// and Cancel both just close it.
class CSetTodayDlg : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_REGISTER = 1080,
        IDC_DISPLAY_MODE = 1084,
        IDC_FONT = 1120,
        IDC_FONT_CHOOSE = 1121,
        IDC_DISPLAY_FORMAT = 1092,
    };

    explicit CSetTodayDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
