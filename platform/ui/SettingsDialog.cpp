// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/SettingsDialog.h"

#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"

void CSettingsDialog::OnOK()
{
    if (OnApply())
        EndDialog(IDOK);
}

void CSettingsDialog::OnCancel()
{
    // The flag is tested first, so a dialog with no changes closes at once without a question.
    if (m_modified && !AskYesNo(this, IDS_DISCARD_CHANGES, QStringLiteral("Discard the changes?")))
        return;
    EndDialog(IDCANCEL);
}
