// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"
#include "res/ResourceIds.h"
#include "settings/DefinedTimers.h"
#include "settings/ui/SetDialogBase.h"

#include <functional>

class CProfile;
class QWidget;

// The Defined Timer dialog: the name, the time (hours, minutes, seconds), the After Countdown
// mode with its snooze interval, and whether the timer has an end-point action of its own,
// edited in the Count End Point Action dialog. OK checks the values and keeps the dialog open
// with a message when they cannot be kept; the caller stores what OK gave.
class CSetDefinedTimerDlg : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_NAME_LABEL = 1171,
        IDC_NAME = 1097,
        IDC_TIME_LABEL = 1172,
        IDC_HOURS = 1160,
        IDC_MINUTES = 1162,
        IDC_SECONDS = 1163,
        IDC_MODE_LABEL = 1166,
        IDC_MODE = 1128,
        IDC_OWN_ACTION = 1106,
        IDC_EDIT_ACTION = 1108,
    };
    // Runs the Count End Point Action dialog over record; true after its OK.
    using ActionEditor = std::function<bool(QWidget* parent, CActionRecord& record)>;

    // action: the timer's own action, or the one a new own action starts from.
    CSetDefinedTimerDlg(CProfile& profile, const DefinedTimer& timer, const CActionRecord& action,
                        ActionEditor editor, QWidget* parent = nullptr);

    const DefinedTimer& Timer() const { return m_timer; }
    // The own end-point action OK gave, or null for none.
    const CActionRecord* OwnAction() const { return m_timer.ownAction ? &m_action : nullptr; }

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnControlCommand(int id) override;

private:
    void FillModeList();
    void EnableActionButton();

    CProfile& m_profile;
    DefinedTimer m_timer;
    CActionRecord m_action;
    ActionEditor m_editor;
};

// Tells the user in a message box what is wrong with a defined timer's values.
void ShowDefinedTimerProblem(QWidget* parent, DefinedTimerProblem problem);
