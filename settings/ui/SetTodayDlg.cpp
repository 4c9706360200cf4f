// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetTodayDlg.h"

// Shows a page built from its dialog template, with all of its setup done in OnInitDialog.
CSetTodayDlg::CSetTodayDlg(QWidget* parent) : CSetDialogBase(IDD_SET_TODAY, parent) {}

bool CSetTodayDlg::OnInitDialog()
{
    CreateSoftKeyBar();
    FitButtonTexts();
    // The grid has two columns: an id given twice fills its row.
    SetupFocusGrid(2, {
                          IDC_REGISTER, IDC_REGISTER,             //
                          IDC_DISPLAY_MODE, IDC_DISPLAY_MODE,     //
                          IDC_FONT, IDC_FONT_CHOOSE,              //
                          IDC_DISPLAY_FORMAT, IDC_DISPLAY_FORMAT  //
                      });
    return true;
}
