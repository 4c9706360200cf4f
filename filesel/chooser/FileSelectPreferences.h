// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

class CProfile;

// The remembered settings of the file selection dialog: read at start-up, written at exit.
// The dialog itself reads and updates them while it runs.
class CFileSelectPreferences
{
public:
    // The mask of the mode bits that persist across runs.
    static constexpr uint32_t PERSISTENCE_MASK = 0x0FE08B90;

    // The preferences of this process, which every chooser started with "use common" reads
    // and every chooser writes back at its close. The application points it at the object it
    // loads and saves; until then it is an object of its own with the defaults.
    static CFileSelectPreferences& Common();
    static void SetCommon(CFileSelectPreferences* preferences);

    void Load(const CProfile& profile);
    void Save(CProfile& profile) const;

    uint32_t m_commonMode = 0;  // STR_FILE_SELECT_COMMON_MODE
    int m_sortKey = 0;          // 0 name, 1 size, 2 time, 3 file type
    int m_listStyle = 1;        // 1 detail, 2 icon, 3 list
    uint32_t m_persistenceMask = PERSISTENCE_MASK;
    bool m_deleteForGood = false;  // FILE_SELECT_DELETE_FOR_GOOD: deletes skip the trash
    bool m_showHidden = true;      // FILE_SELECT_SHOW_HIDDEN: names beginning with "." are listed
};
