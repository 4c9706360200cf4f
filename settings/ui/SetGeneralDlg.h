// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"
#include "settings/GeneralOptions.h"
#include "settings/ui/SetDialogBase.h"

class CProfile;

// The General dialog: what a running count does to the machine (suspend, backlight, full
// screen, the sound's own volume, the counting notification), the two rules for the end of a count, the over-time mark
// of the display, and a scrolling note on the sound option.
class CSetGeneralDlg : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_NO_SUSPEND = 1116,
        IDC_BACK_LIGHT_OFF = 1081,
        IDC_FULL_SCREEN = 1030,
        IDC_USE_OWN_VOLUME = 1082,
        IDC_RESTORE_START_TIME = 1140,
        IDC_RESET_UPCOUNT = 1141,
        IDC_MINUS_VALUE_LABEL = 1127,
        IDC_MINUS_VALUE = 1126,
        IDC_NOTE = 1132,
        IDC_MISSED_AFTER_LABEL = 1150,
        IDC_MISSED_AFTER = 1151,
        IDC_COUNTING_NOTICE = 1152,
    };
    static constexpr int NOTE_PASSES = 10;
    static constexpr uint32_t NOTE_INTERVAL_MS = 150;
    // Screens lower than this get the compact template.
    static constexpr int COMPACT_BELOW_HEIGHT = 320;

    // The template for a screen of that size: the compact one below 320 pixels of height.
    static int TemplateFor(const QSize& screen);

    // Reads the options at once; the template follows the screen as the program sees it.
    explicit CSetGeneralDlg(CProfile& profile, QWidget* parent = nullptr);

    const CGeneralOptions& Options() const { return m_options; }

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnControlCommand(int id) override;

private:
    bool IsChecked(int id) const;

    CProfile& m_profile;
    CGeneralOptions m_options;
};
