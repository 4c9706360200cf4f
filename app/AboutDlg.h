// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CommandTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

// The About box: the program's icon, name and version and two lines about it, laid out
// from the portrait or the landscape template by the screen's shape and kept centred.
class CAboutDlg : public CDialog, public ICommandTarget
{
    Q_OBJECT

public:
    enum
    {
        IDC_ICON = 1147,
        IDC_NAME = 1148,
        IDC_LINE1 = 1149,
        IDC_LINE2 = 205,
        IDC_EXTRA = 204,
        IDC_FRAME = 1150,
    };

    explicit CAboutDlg(QWidget* parent = nullptr);
    // A line shown below the description (the extra line), such as that the machine will not
    // be woken for an alarm; empty leaves the line hidden. Set before DoModal.
    void SetNote(const QString& note) { m_note = note; }

    void OnCommand(int id) override { CDialog::OnCommand(id); }

protected:
    bool OnInitDialog() override;
    void OnSize(int width, int height) override;

private:
    CSoftKeyBar m_softKeyBar;
    QString m_note;
};
