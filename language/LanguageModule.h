// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CProfile;
class CResourceModule;

// A language module: a shared object in a language folder that identifies itself through a
// few exported C functions and hands out resource data (strings, dialog templates, menus)
// with the program's ids. While a CLanguageLibrary lives, the module stays loaded.
class CLanguageLibrary
{
public:
    ~CLanguageLibrary();
    CLanguageLibrary(const CLanguageLibrary&) = delete;
    CLanguageLibrary& operator=(const CLanguageLibrary&) = delete;

    const QString& Path() const { return m_path; }
    // The root of the module's resource data (":/lang/<name>").
    const QString& ResourceRoot() const { return m_resourceRoot; }
    // The module's resources, which stay usable as long as this library is kept alive.
    std::shared_ptr<CResourceModule> Resources(std::shared_ptr<CLanguageLibrary> self) const;

private:
    friend bool OpenLanguageModule(const QString&, struct LanguageModuleInfo&);
    CLanguageLibrary(void* handle, QString path) : m_handle(handle), m_path(std::move(path)) {}

    void* m_handle = nullptr;
    QString m_path;
    QString m_resourceRoot;
    std::unique_ptr<CResourceModule> m_resources;
};

struct LanguageModuleInfo
{
    std::shared_ptr<CLanguageLibrary> module;  // null for the built-in language
    int languageId = 0;
    QString helpBriefFileName;
    QString strResourceFileName;
};

// What every module must answer to be taken as a language.
namespace LanguageContract {
inline constexpr int VERSION = 261;
inline constexpr const char* BASE_APP_NAME = "VANTOR";
// The built-in language.
inline constexpr int BUILTIN_ID = 1252;
inline constexpr const char* BUILTIN_NAME = "English";
inline constexpr const char* BUILTIN_HELP_BRIEF = "HELPBRIEF.TXT";
inline constexpr const char* BUILTIN_STR_RESOURCE = "STRRESOURCE.TXT";
// File names of modules in a language folder.
inline constexpr const char* MODULE_SUFFIX = ".so";
}  // namespace LanguageContract

// The folders modules are loaded from: "Language" beside the program (a build folder), then
// the install's language folder found from the program's own path (platform/install). Only a module in one of them is ever loaded, whatever a
// stored path says.
QStringList LanguageFolders();
// Replaces the folders (and the program path taken as the built-in entry) for tests; an
// empty list returns to the real ones.
void SetLanguageFoldersForTest(const QStringList& folders, const QString& programPath = {});
// The path that stands for the built-in language: the program's own file.
QString ProgramModulePath();

// Opens the module at path and checks it: its exports, and that it carries the string table,
// the panels' menu bar and the Simple panel's templates. For the program's own path it gives
// the built-in entry without loading anything. A module that is not accepted is unloaded
// again; info.languageId still holds what its GetLanguageID answered.
bool OpenLanguageModule(const QString& path, LanguageModuleInfo& info);

struct InstalledLanguages
{
    QStringList paths;     // [0] is the program's own path
    QStringList names;     // [0] is "English"
    QString matchingPath;  // the module whose id is the desktop's language, or empty
};

// Lists the built-in language and the accepted modules of the language folders, and finds
// the module of the desktop's language (deviceLanguageId). Returns the number of entries.
int EnumLanguages(InstalledLanguages& languages, int deviceLanguageId);

// Stores the module at path as the language of the next start, when it is a language.
bool SaveLanguageChoice(CProfile& profile, const QString& path);
