#pragma once

class CActionRecord;
class CProfile;
class CTimerApp;
class QWidget;

// Start-up steps whose work belongs to dialogs and modules still to be written. Each is
// named here, so the code that fills it replaces one function.
namespace StartupSeams {

// FIXME: language modules. Loads the module that UI_LANG_DLL_PATH names, or the one that
// matches the desktop's language at first start; returns false to keep the built-in strings.
bool LoadLanguageModule(CProfile& profile, int& languageId);

// The LED/vibration device dialog of the first start, after its question; its OK marks the
// question answered.
void RunDeviceDialog(QWidget* parent, CTimerApp& app);

// FIXME: the option dialogs (General, Count End Point Action, LED/Vibration Pattern,
// Display Panel, Display Format, Customize Times, Device Scanning, UI Language). Runs the
// dialog of the command and returns true when it closed with OK; false while it is missing.
// The application does what follows an OK (reloads, messages to the panels, saving).
bool RunOptionDialog(int commandId, QWidget* parent);
// The same for the dialogs that exist, which read and write the profile: Customize Times
// (both sets), General, Today and Display Format (which opens on the application's current
// format, formatIndex, with the default list of languageId). Other commands go to the form
// above.
bool RunOptionDialog(int commandId, QWidget* parent, CProfile& profile, int formatIndex = 0,
                     int languageId = 0);
// The dialogs that work the LED and the vibrator: LED/Vibration Pattern (tried out on the
// application's alarm output) and Device Scanning.
bool RunOptionDialog(int commandId, QWidget* parent, CTimerApp& app);

}  // namespace StartupSeams
