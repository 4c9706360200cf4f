// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CommandTarget.h"
#include "platform/ui/FocusGrid.h"
#include "platform/ui/SettingsDialog.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

#include <vector>

// What the option dialogs share: the soft-key bar with OK and Cancel, the modified flag and
// the discard question of a settings dialog, and focus moves with the direction pad over a
// grid of control ids. Controls that use the arrow keys themselves (a drop-down list or a
// spin control for Up and Down, a text box for Left and Right) keep them.
class CSetDialogBase : public CSettingsDialog, public ICommandTarget
{
    Q_OBJECT

public:
    // The bar of every option dialog: "OK" and "Cancel".
    using CSettingsDialog::CSettingsDialog;

    void OnCommand(int id) override;

    CSoftKeyBar& SoftKeyBar() { return m_softKeyBar; }
    CFocusGrid& FocusGrid() { return m_focusGrid; }

protected:
    // Creates the bar and keeps its height free below the controls.
    bool CreateSoftKeyBar(int menuId = IDR_MENUBAR_OK_CANCEL);
    // The grid of columns x rows ids, row after row, with wrap; the arrow keys of every
    // control of the dialog go through it from now on.
    void SetupFocusGrid(int columns, const std::vector<int32_t>& ids);
    // A click on a button, check box or radio button of the dialog other than OK and Cancel.
    virtual void OnControlCommand(int id) { Q_UNUSED(id); }
    // Breaks the captions of the check boxes and radio buttons into lines that fit their
    // width, since the toolkit's check boxes do not wrap; run again after a relayout.
    void FitButtonTexts();

    void OnSize(int width, int height) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeepsArrowKey(QWidget* control, int key) const;

    CSoftKeyBar m_softKeyBar;
    CFocusGrid m_focusGrid;
    // The captions as the template gives them, by control id, before any line break.
    QHash<int, QString> m_captions;
};
