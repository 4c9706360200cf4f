// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LanguageChoice.h"

#include "language/DesktopLanguage.h"
#include "language/LanguageModule.h"
#include "language/SelectLanguageDlg.h"
#include "platform/store/Profile.h"
#include "settings/SettingNames.h"

// Lists the installed languages for the desktop's language, opens the dialog on the stored choice
// and saves the chosen path only when it is confirmed with OK. Cancelling leaves the profile as it
// was.
void RunLanguageDialog(QWidget* parent, CProfile& profile)
{
    InstalledLanguages languages;
    EnumLanguages(languages, DesktopLanguageId());
    const QString current =
        profile.GetProfileString(QLatin1String(SettingNames::SETTINGS_SECTION),
                                 QLatin1String(SettingNames::UI_LANG_DLL_PATH.name),
                                 QLatin1String(SettingNames::UI_LANG_DLL_PATH.defaultValue));
    CSelectLanguageDlg dialog(languages.paths, languages.names, current, true, parent);
    if (dialog.DoModal() == IDOK)
        SaveLanguageChoice(profile, dialog.ChosenPath());
}
