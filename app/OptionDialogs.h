// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CActionRecord;
struct AlarmEntry;
class CDisplayFormatList;
class CProfile;
class CTimerApp;
class QWidget;

// The option dialogs as the application runs them from its menu and at the first start. Each
// returns true when its dialog closed with OK; the application does what follows an OK
// (reloads, messages to the panels, saving).
namespace OptionDialogs {

// The LED/vibration device dialog of the first start, after its question; its OK marks the
// question answered.
void RunDeviceDialog(QWidget* parent, CTimerApp& app);

// The Count End Point Action dialog on a copy of the end-point record; true when it closed
// with OK, and record then holds what the user chose.
bool RunEndActionDialog(QWidget* parent, CTimerApp& app, CActionRecord& record);
// The dialog of an alarm at a time of day on copies of its values and its action; true when
// it closed with OK, and both then hold what the user chose.
bool RunAlarmDialog(QWidget* parent, CTimerApp& app, AlarmEntry& entry, CActionRecord& action);
// The dialogs that read and write the profile: Customize Times (both sets), General, Today
// and Display Format (which opens on the application's current format, formatIndex, with the
// default list of languageId). False for a command that opens none of them.
bool RunOptionDialog(int commandId, QWidget* parent, CProfile& profile, int formatIndex = 0,
                     int languageId = 0);
// The same for the dialogs that show the display formats: Display Panel, whose preview steps
// through formats from the one shown now.
bool RunOptionDialog(int commandId, QWidget* parent, CProfile& profile,
                     const CDisplayFormatList& formats);

// The dialogs that work the LED and the vibrator: LED/Vibration Pattern (tried out on the
// application's alarm output) and Device Scanning.
bool RunOptionDialog(int commandId, QWidget* parent, CTimerApp& app);

}  // namespace OptionDialogs
