// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"
#include "settings/CustomTimeSet.h"
#include "settings/ui/SetDialogBase.h"

class CProfile;

// The Customize Times dialog: the four presets of one set, the Simple panel's buttons or the
// snooze intervals, chosen by target, each with its count, its unit and an automatic or
// fixed label. OK writes all four; nothing is written on Cancel.
class CSetCustomizeTime : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_TITLE = 1171,
        IDC_RULE = 1173,
        IDC_TARGET_LABEL = 1166,
        IDC_TARGET = 1160,
        IDC_COUNT = 1038,
        IDC_SPIN = 1163,
        IDC_UNIT = 1164,
        IDC_LABEL_GROUP = 1167,
        IDC_AUTOMATIC = 1168,
        IDC_AUTOMATIC_TEXT = 1175,
        IDC_FIXED = 1169,
        IDC_FIXED_TEXT = 1097,
    };
    // The spin control's range.
    static constexpr int COUNT_MIN = 1;
    static constexpr int COUNT_MAX = 65535;

    explicit CSetCustomizeTime(CProfile& profile, QWidget* parent = nullptr);

    // Which set the dialog edits; set before DoModal (the buttons at construction).
    void SetTarget(CCustomTimeSet::Set set) { m_presets = CCustomTimeSet(set); }

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnControlCommand(int id) override;
    void OnSize(int width, int height) override;

private:
    int SelectedTarget() const;
    void ShowPreset(int index);
    void RefreshAutomaticText(int index);
    void EnableLabelControls(bool automatic);
    void OnCountChanged(const QString& text);
    void OnUnitChanged();
    void OnSpinChanged(int value);
    void PlaceRule();

    CProfile& m_profile;
    CCustomTimeSet m_presets;
    QString m_title;
};
