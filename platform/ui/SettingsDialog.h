// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/Dialog.h"

// The base of every settings dialog: a modified flag that the controls' change handlers
// set; Cancel with the flag set asks whether to discard the changes and closes only on Yes;
// OK writes the values (OnApply) and closes.
class CSettingsDialog : public CDialog
{
    Q_OBJECT

public:
    using CDialog::CDialog;

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }

protected:
    // Writes the dialog's values; false keeps the dialog open (refused input).
    virtual bool OnApply() { return true; }
    void OnOK() override;
    void OnCancel() override;

private:
    bool m_modified = false;
};
