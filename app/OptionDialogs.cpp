// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OptionDialogs.h"

#include "app/TimerApp.h"
#include "output/OutputState.h"
#include "platform/store/Profile.h"
#include "settings/SettingNames.h"
#include "settings/ui/SetCustomizeTime.h"
#include "settings/ui/SetDisplayFormat.h"
#include "settings/ui/SetDisplayPanelDlg.h"
#include "settings/ui/SetAlarmDlg.h"
#include "settings/ui/SetEditActionDlg.h"
#include "settings/ui/SetGeneralDlg.h"
#include "settings/ui/SetLEDDeviceWizerd.h"
#include "settings/ui/SetPatternDlg.h"
#include "settings/ui/SetTodayDlg.h"

namespace {
// Opens the settings dialogs modally and reports whether the user confirmed them. The
// RunOptionDialog overloads form a chain: those given the application or the display formats
// handle the commands that need them and pass the rest to the one that needs only the profile. The
// two dialogs that edit an action write to the caller's objects only after OK.
const QString SETTINGS = QLatin1String(SettingNames::SETTINGS_SECTION);
}

namespace OptionDialogs {

// The outcome is not reported to the caller, unlike ID_OPTION_DEVICE_SCAN below, which opens the
// same dialog and returns it.
void RunDeviceDialog(QWidget* parent, CTimerApp& app)
{
    CSetLEDDeviceWizerd dialog(app.Profile(), app.Devices(), parent);
    dialog.DoModal();
}

bool RunEndActionDialog(QWidget* parent, CTimerApp& app, CActionRecord& record)
{
    CSetEditActionDlg::Environment environment;
    environment.profile = &app.Profile();
    environment.devices = &app.Devices();
    environment.store = &app.Store();
    environment.state = &COutputState::Process();
    CSetEditActionDlg dialog(std::move(environment), record, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // Reached only on OK, so after a cancel the caller's record is untouched by this function.
    record.CopyAction(dialog.Record());
    return true;
}

bool RunAlarmDialog(QWidget* parent, CTimerApp& app, AlarmEntry& entry, CActionRecord& action)
{
    CSetEditActionDlg::Environment environment;
    environment.profile = &app.Profile();
    environment.devices = &app.Devices();
    environment.store = &app.Store();
    environment.state = &COutputState::Process();
    CSetAlarmDlg dialog(entry, action, std::move(environment), parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // The entry and its action are taken over together, so a cancelled dialog can't leave one new
    // and the other old.
    entry = dialog.Entry();
    action.CopyAction(dialog.Action());
    return true;
}

bool RunOptionDialog(int commandId, QWidget* parent, CProfile& profile, int formatIndex,
                     int languageId)
{
    switch (commandId) {
    case ID_OPTION_SIMPLE_BUTTONS:
    // Both commands edit a set of times in the same dialog; the target picks the set and is given
    // before the dialog runs.
    case ID_OPTION_SNOOZE_INTERVAL: {
        CSetCustomizeTime dialog(profile, parent);
        dialog.SetTarget(commandId == ID_OPTION_SIMPLE_BUTTONS
                             ? CCustomTimeSet::Set::Buttons
                             : CCustomTimeSet::Set::SnoozeIntervals);
        return dialog.DoModal() == IDOK;
    }
    case ID_OPTION_GENERAL: {
        CSetGeneralDlg dialog(profile, parent);
        return dialog.DoModal() == IDOK;
    }
    case ID_OPTION_DISPLAY_FORMAT: {
        CSetDisplayFormat dialog(profile, formatIndex, languageId, parent);
        return dialog.DoModal() == IDOK;
    }
    case ID_OPTION_TODAY: {
        CSetTodayDlg dialog(parent);
        return dialog.DoModal() == IDOK;
    }
    // An unknown command gives false, which the caller can't tell from a cancelled dialog.
    default:
        return false;
    }
}

bool RunOptionDialog(int commandId, QWidget* parent, CProfile& profile,
                     const CDisplayFormatList& formats)
{
    // Only the display panel dialog needs the format list. The other commands go to the overload
    // above, with its default format index and language.
    if (commandId != ID_OPTION_DISPLAY_PANEL)
        return RunOptionDialog(commandId, parent, profile);
    CSetDisplayPanelDlg dialog(profile, &formats, parent);
    return dialog.DoModal() == IDOK;
}

bool RunOptionDialog(int commandId, QWidget* parent, CTimerApp& app)
{
    // The commands handled here need the devices, and the pattern dialog also the engine's output,
    // which a profile alone can't give.
    switch (commandId) {
    case ID_OPTION_PATTERN: {
        CSetPatternDlg dialog(app.Profile(), app.Devices(), app.Engine().Output(), parent);
        return dialog.DoModal() == IDOK;
    }
    case ID_OPTION_DEVICE_SCAN: {
        CSetLEDDeviceWizerd dialog(app.Profile(), app.Devices(), parent);
        return dialog.DoModal() == IDOK;
    }
    // ID_OPTION_DISPLAY_PANEL is not handled on this path and ends as false; it has to come
    // through the overload that takes the formats.
    default:
        return RunOptionDialog(commandId, parent, app.Profile());
    }
}

}  // namespace OptionDialogs
