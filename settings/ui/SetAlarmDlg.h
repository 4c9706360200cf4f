// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"
#include "res/ResourceIds.h"
#include "settings/AlarmClock.h"
#include "settings/ui/SetDialogBase.h"
#include "settings/ui/SetEditActionDlg.h"

// The dialog of one alarm at a time of day: its time (on the locale's clock, 24-hour or with
// a half-day list), the days it rings on (none: once), its label, the snooze interval of
// Notify Again, its end-point action (the Count End Point Action dialog on the alarm's own
// record) and its switch. It edits copies, which the opener takes back after OK.
class CSetAlarmDlg : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_HOUR = 1201,
        IDC_MINUTE = 1202,
        IDC_HALF_DAY = 1203,
        IDC_LABEL = 1205,
        IDC_SNOOZE = 1206,
        IDC_ACTION = 1207,
        IDC_ENABLED = 1208,
        IDC_MONDAY = 1211,  // to IDC_MONDAY + 6, Sunday
    };
    // The snooze intervals offered, in minutes; an alarm's own is added when it is not one.
    static constexpr uint32_t SNOOZE_CHOICES[] = {1, 2, 3, 5, 10, 15, 20, 30, 45, 60};

    // actionDialog: what the End Point Action button's dialog needs.
    CSetAlarmDlg(const AlarmEntry& entry, const CActionRecord& action,
                 CSetEditActionDlg::Environment actionDialog, QWidget* parent = nullptr);

    // After OK, what the user chose.
    const AlarmEntry& Entry() const { return m_entry; }
    const CActionRecord& Action() const { return m_action; }
    // Whether the locale shows times on the 12-hour clock (the half-day list is shown).
    static bool UsesHalfDays();

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnControlCommand(int id) override;

private:
    void EditAction();

    AlarmEntry m_entry;
    CActionRecord m_action;
    CSetEditActionDlg::Environment m_actionDialog;
    bool m_halfDays = false;
};
