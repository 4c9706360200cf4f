// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CommandTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

class QLineEdit;

// The Rename dialog: one text box with the name, OK and a Menu of edit commands and Cancel.
// The opener sets the text, runs the dialog and reads the text back after OK. Cancel after a
// change asks whether to drop it.
class CFSDRenameDlg : public CDialog, public ICommandTarget
{
    Q_OBJECT

public:
    enum
    {
        IDC_NAME = 1097,
    };

    explicit CFSDRenameDlg(QWidget* parent = nullptr);

    const QString& Text() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }

    CSoftKeyBar& SoftKeyBar() { return m_softKeyBar; }

    void OnUpdateCommand(CCmdUI& cmdUI) override;
    void OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool event(QEvent* event) override;

private:
    QLineEdit* NameEdit() const;
    // Puts the dialog in the middle of the screen at the size its template asks for.
    void Centre();

    CSoftKeyBar m_softKeyBar;
    QString m_text;
};
