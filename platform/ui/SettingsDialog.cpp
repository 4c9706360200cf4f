#include "platform/ui/SettingsDialog.h"

#include "platform/ui/MessageBox.h"

// String 35000 asks whether the changes are to be discarded.
static constexpr unsigned IDS_DISCARD_CHANGES = 35000;

void CSettingsDialog::OnOK()
{
    if (OnApply())
        EndDialog(IDOK);
}

void CSettingsDialog::OnCancel()
{
    if (m_modified && !AskYesNo(this, IDS_DISCARD_CHANGES, QStringLiteral("Discard the changes?")))
        return;
    EndDialog(IDCANCEL);
}
