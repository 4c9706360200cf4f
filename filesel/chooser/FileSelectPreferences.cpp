// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/chooser/FileSelectPreferences.h"

#include "platform/store/Profile.h"
#include "settings/SettingNames.h"

namespace {
const QString SETTINGS = QLatin1String(SettingNames::SETTINGS_SECTION);

// Returns a reference to the pointer so that SetCommon can assign through it. As a local static it
// is set up at first use, independent of the initialization order of other files.
CFileSelectPreferences*& CommonPointer()
{
    static CFileSelectPreferences* common = nullptr;
    return common;
}
}  // namespace

CFileSelectPreferences& CFileSelectPreferences::Common()
{
    // The fallback object is separate: changes made to it before SetCommon are not copied to the
    // new object, and SetCommon(nullptr) brings it back into use.
    static CFileSelectPreferences defaults;
    CFileSelectPreferences* common = CommonPointer();
    return common ? *common : defaults;
}

void CFileSelectPreferences::SetCommon(CFileSelectPreferences* preferences)
{
    // Ownership is not taken; the object must stay alive until the pointer is replaced.
    CommonPointer() = preferences;
}

void CFileSelectPreferences::Load(const CProfile& profile)
{
    auto read = [&profile](const SettingNames::IntSetting& setting) {
        return profile.GetProfileInt(SETTINGS, QLatin1String(setting.name), setting.defaultValue);
    };
    m_commonMode = uint32_t(read(SettingNames::STR_FILE_SELECT_COMMON_MODE));
    m_sortKey = read(SettingNames::STR_FILE_SELECT_LIST_SORT_KEY);
    m_listStyle = read(SettingNames::STR_FILE_SELECT_LIST_STYLE);
    // The mask is not a stored setting: loading resets it to the constant, and Save leaves it out.
    m_persistenceMask = PERSISTENCE_MASK;
    m_deleteForGood = read(SettingNames::FILE_SELECT_DELETE_FOR_GOOD) != 0;
    m_showHidden = read(SettingNames::FILE_SELECT_SHOW_HIDDEN) != 0;
}

void CFileSelectPreferences::Save(CProfile& profile) const
{
    auto write = [&profile](const SettingNames::IntSetting& setting, int value) {
        profile.WriteProfileInt(SETTINGS, QLatin1String(setting.name), value);
    };
    // The cast keeps the 32 bits, and Load casts back, so a mode with the top bit set survives the
    // round trip as a negative number.
    write(SettingNames::STR_FILE_SELECT_COMMON_MODE, int(m_commonMode));
    write(SettingNames::STR_FILE_SELECT_LIST_SORT_KEY, m_sortKey);
    write(SettingNames::STR_FILE_SELECT_LIST_STYLE, m_listStyle);
    write(SettingNames::FILE_SELECT_DELETE_FOR_GOOD, m_deleteForGood ? 1 : 0);
    write(SettingNames::FILE_SELECT_SHOW_HIDDEN, m_showHidden ? 1 : 0);
}
