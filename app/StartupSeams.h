#pragma once

#include <QString>

#include <cstdint>

class CActionRecord;
class CProfile;
class CTimerApp;
class QWidget;

// The remembered settings of the file selection dialog: read at start-up, written at exit.
// The dialog itself reads and updates them while it runs.
class CFileSelectPreferences
{
public:
    // The mask of the mode bits that persist across runs.
    static constexpr uint32_t PERSISTENCE_MASK = 0x0FE08B90;

    void Load(const CProfile& profile);
    void Save(CProfile& profile) const;

    uint32_t m_commonMode = 0;  // STR_FILE_SELECT_COMMON_MODE
    int m_sortKey = 0;          // 0 name, 1 size, 2 time, 3 file type
    int m_listStyle = 1;        // 1 detail, 2 icon, 3 list
    uint32_t m_persistenceMask = PERSISTENCE_MASK;
};

// Start-up steps whose work belongs to dialogs and modules still to be written. Each is
// named here, so the code that fills it replaces one function.
namespace StartupSeams {

// FIXME: language modules. Loads the module that UI_LANG_DLL_PATH names, or the one that
// matches the desktop's language at first start; returns false to keep the built-in strings.
bool LoadLanguageModule(CProfile& profile, int& languageId);

// FIXME: the LED/vibration device dialog. Until it exists the first-start question is
// answered by keeping the device numbers found at start and marking it answered, so it is
// not asked at every start.
void RunDeviceDialog(QWidget* parent, CTimerApp& app);

// FIXME: the option dialogs (General, Count End Point Action, LED/Vibration Pattern,
// Display Panel, Display Format, Customize Times, Device Scanning, UI Language). Runs the
// dialog of the command and returns true when it closed with OK; false while it is missing.
// The application does what follows an OK (reloads, messages to the panels, saving).
bool RunOptionDialog(int commandId, QWidget* parent);
// The same for the dialogs that exist, which read and write the profile: Customize Times
// (both sets), General and Today. Other commands go to the form above.
bool RunOptionDialog(int commandId, QWidget* parent, CProfile& profile);

}  // namespace StartupSeams
