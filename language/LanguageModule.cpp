// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/LanguageModule.h"

#include "language/DesktopLanguage.h"

#include "platform/install/InstallPaths.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "res/ResourceIds.h"
#include "settings/SettingNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

// While these are empty, the real folders and the real program path apply.
QStringList g_testFolders;
QString g_testProgramPath;

using IdFunction = unsigned short (*)();
using VersionFunction = unsigned int (*)();
using TextFunction = const char* (*)();

// Gives null when the module lacks the symbol. The type is taken on the caller's word, so F has to
// agree with the signature the module exports.
template <typename F> F Export(void* handle, const char* name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}

// The modules' file names are in the desktop's code page, which on Linux is UTF-8.
QString TextOf(void* handle, const char* name)
{
    // A missing export and a null answer both become an empty string. The text is copied, so it
    // stays valid after the module is unloaded.
    const auto function = Export<TextFunction>(handle, name);
    const char* text = function ? function() : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

QString Canonical(const QString& path)
{
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path then
    // stands in, so that missing folders can still be compared.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// What the program shows first with a module, which it must therefore carry: the string
// table (its name), the panels' menu bar and the Simple panel's templates of both window
// shapes. A module without them would give a window with no text and no menu.
constexpr int SIMPLE_PANEL_TEMPLATES[] = {IDD_SIMPLE, IDD_SIMPLE_LONG, IDD_SIMPLE_SQUARE};

bool CarriesTheProgramsResources(const CResourceModule& resources)
{
    if (!resources.String(IDS_APP_NAME) || !resources.Menu(IDR_MENUBAR_MAIN))
        return false;
    for (int id : SIMPLE_PANEL_TEMPLATES) {
        if (!resources.Dialog(id))
            return false;
    }
    return true;
}

// A stored or listed path is loaded only when the file sits directly in a language folder:
// loading runs the module's code, so a path that the store names elsewhere is refused.
bool InLanguageFolder(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    // Both sides are made canonical, so a folder reached through a link or with ".." in its path
    // still compares equal. A file in a subfolder of a language folder does not pass.
    const QString folder = Canonical(file.absolutePath());
    for (const QString& allowed : LanguageFolders()) {
        if (Canonical(allowed) == folder)
            return true;
    }
    return false;
}

}  // namespace

CLanguageLibrary::~CLanguageLibrary()
{
    // The resources read the module's data, which goes with the module.
    m_resources.reset();
    if (m_handle)
        dlclose(m_handle);
}

std::shared_ptr<CResourceModule>
CLanguageLibrary::Resources(std::shared_ptr<CLanguageLibrary> self) const
{
    if (!m_resources)
        return nullptr;
    // The resource data lives in the module's memory, so the module is kept loaded for as
    // long as anyone holds its resources.
    return std::shared_ptr<CResourceModule>(std::move(self), m_resources.get());
}

QStringList LanguageFolders()
{
    if (!g_testFolders.isEmpty())
        return g_testFolders;
    QStringList folders;
    folders << InstallPaths::ProgramFolder() + QLatin1String("/Language");
    const QString installed = InstallPaths::LanguageFolder();
    if (Canonical(installed) != Canonical(folders.front()))
        folders << installed;
    return folders;
}

// Replaces both values at once; passing empty ones brings the real paths back.
void SetLanguageFoldersForTest(const QStringList& folders, const QString& programPath)
{
    g_testFolders = folders;
    g_testProgramPath = programPath;
}

QString ProgramModulePath()
{
    if (!g_testProgramPath.isEmpty())
        return g_testProgramPath;
    return QCoreApplication::applicationFilePath();
}

bool OpenLanguageModule(const QString& givenPath, LanguageModuleInfo& info)
{
    info = LanguageModuleInfo();
    const QString path = givenPath.trimmed();
    if (path.isEmpty())
        return false;
    if (path.compare(ProgramModulePath(), Qt::CaseInsensitive) == 0) {
        info.languageId = LanguageContract::BUILTIN_ID;
        info.helpBriefFileName = QLatin1String(LanguageContract::BUILTIN_HELP_BRIEF);
        info.strResourceFileName = QLatin1String(LanguageContract::BUILTIN_STR_RESOURCE);
        return true;
    }
    if (!InLanguageFolder(path))
        return false;

    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    std::shared_ptr<CLanguageLibrary> library(new CLanguageLibrary(handle, path));

    const auto languageId = Export<IdFunction>(handle, "GetLanguageID");
    const auto version = Export<VersionFunction>(handle, "GetVersion");
    const auto appName = Export<TextFunction>(handle, "GetBASEAppName");
    if (!languageId || !version || !appName)
        return false;
    info.languageId = languageId();
    const unsigned int moduleVersion = version();
    const char* name = appName();
    if (!name || qstrcmp(name, LanguageContract::BASE_APP_NAME) != 0 ||
        moduleVersion != unsigned(LanguageContract::VERSION))
        return false;

    library->m_resourceRoot = TextOf(handle, "GetResourceRoot");
    if (library->m_resourceRoot.isEmpty())
        return false;
    auto resources = std::make_unique<CResourceModule>(library->m_resourceRoot);
    if (!CarriesTheProgramsResources(*resources))
        return false;
    // The resources checked are the ones the program uses, already read.
    library->m_resources = std::move(resources);
    info.helpBriefFileName = TextOf(handle, "GetHelpBriefFileName");
    info.strResourceFileName = TextOf(handle, "GetStrResourceFileName");
    info.module = std::move(library);
    return true;
}

int EnumLanguages(InstalledLanguages& languages, int deviceLanguageId)
{
    languages = InstalledLanguages();
    languages.paths << ProgramModulePath();
    languages.names << QLatin1String(LanguageContract::BUILTIN_NAME);

    const QString suffix = QLatin1String(LanguageContract::MODULE_SUFFIX);
    bool matchIsExact = false;
    for (const QString& folder : LanguageFolders()) {
        const QDir dir(folder);
        // The suffix is compared here rather than given as a name filter, which would start
        // the pattern engine (and load its library) at every start for one plain comparison.
        QStringList files = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
        files.removeIf(
            [&](const QString& file) { return !file.endsWith(suffix, Qt::CaseInsensitive); });
        for (const QString& file : files) {
            const QString path = dir.filePath(file);
            LanguageModuleInfo info;
            const bool accepted = OpenLanguageModule(path, info);
            // The first accepted module of the desktop's id wins; failing that, the first of
            // its language for another country. A refused one is passed over, so that a
            // broken module sorted first does not keep a good one of its language out.
            if (accepted && info.languageId != 0 && !matchIsExact) {
                if (info.languageId == deviceLanguageId) {
                    matchIsExact = true;
                    languages.matchingPath = path;
                } else if (languages.matchingPath.isEmpty() &&
                           LanguageMatches(info.languageId, deviceLanguageId)) {
                    languages.matchingPath = path;
                }
            }
            if (!accepted)
                continue;
            languages.paths << path;
            languages.names << file.left(file.size() - suffix.size());
        }
    }
    return int(languages.paths.size());
}

bool SaveLanguageChoice(CProfile& profile, const QString& path)
{
    LanguageModuleInfo info;
    // Opened before anything is written, so a refused path leaves the stored choice as it was.
    if (!OpenLanguageModule(path, info))
        return false;
    const QString section = QLatin1String(SettingNames::SETTINGS_SECTION);
    profile.WriteProfileString(section, QLatin1String(SettingNames::UI_LANG_DLL_PATH.name),
                               path.trimmed());
    // The id and both file names come from the module just opened, so they are stored together
    // with its path and describe the same language.
    profile.WriteProfileInt(section, QLatin1String(SettingNames::UI_LANG_ID.name), info.languageId);
    profile.WriteProfileString(section, QLatin1String(SettingNames::HELP_BRIEF_PATH.name),
                               info.helpBriefFileName);
    profile.WriteProfileString(section, QLatin1String(SettingNames::CMD_RESOURCE_PATH.name),
                               info.strResourceFileName);
    return true;
}
