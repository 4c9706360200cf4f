// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/LanguageStartup.h"

#include "language/LanguageModule.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "settings/SettingNames.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

const QString SETTINGS = QLatin1String(SettingNames::SETTINGS_SECTION);

void UseModule(const LanguageModuleInfo& info)
{
    if (info.module) {
        if (auto resources = info.module->Resources(info.module))
            CResources::SetCurrent(std::move(resources));
    }
}

}  // namespace

StartupLanguage ChooseStartupLanguage(CProfile& profile, int desktopLanguageId)
{
    using namespace SettingNames;
    StartupLanguage result;
    result.languageId =
        profile.GetProfileInt(SETTINGS, QLatin1String(UI_LANG_ID.name), UI_LANG_ID.defaultValue);
    const QString path = profile.GetProfileString(SETTINGS, QLatin1String(UI_LANG_DLL_PATH.name),
                                                  QLatin1String(UI_LANG_DLL_PATH.defaultValue));

    LanguageModuleInfo info;
    if (OpenLanguageModule(path, info)) {
        UseModule(info);
        result.languageId = info.languageId;
        result.module = info.module;
        return result;
    }
    // A stored choice that no longer loads keeps the built-in texts and its id. One that is
    // still there but refused is told of, once.
    if (!path.trimmed().isEmpty() && QFileInfo(path.trimmed()).isFile() &&
        path.trimmed().compare(ProgramModulePath(), Qt::CaseInsensitive) != 0) {
        result.refusedModulePath = path.trimmed();
        QTextStream(stderr) << "tavrel: the language module " << result.refusedModulePath
                            << " cannot be used; the texts are in English\n";
        profile.WriteProfileString(SETTINGS, QLatin1String(UI_LANG_DLL_PATH.name), QString());
    }
    if (result.languageId != 0)
        return result;

    InstalledLanguages languages;
    if (EnumLanguages(languages, desktopLanguageId) < 2 || languages.matchingPath.isEmpty())
        return result;
    // Only a module that passes the checks becomes the resource module: one that fails
    // them may hold anything.
    if (!OpenLanguageModule(languages.matchingPath, info) || info.languageId == 0)
        return result;
    UseModule(info);
    result.module = info.module;
    profile.WriteProfileInt(SETTINGS, QLatin1String(UI_LANG_ID.name), info.languageId);
    profile.WriteProfileString(SETTINGS, QLatin1String(UI_LANG_DLL_PATH.name),
                               languages.matchingPath);
    // The id of this run stays 0, so the formats stay the built-in ones until the next start.
    return result;
}
