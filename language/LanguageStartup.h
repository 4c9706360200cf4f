// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class CLanguageLibrary;
class CProfile;

// The language of this run, chosen at start-up before any text is loaded.
struct StartupLanguage
{
    // The language id the display formats follow in this run.
    int languageId = 0;
    // The module whose resources are now the program's, or null for the built-in texts.
    std::shared_ptr<CLanguageLibrary> module;
    // The stored module, when it is there but was refused (it lacks the program's texts,
    // menus or templates, or fails the checks): the program says so. Its path is then taken
    // out of the store, so that it is said once.
    QString refusedModulePath;
};

// Loads the stored language module (UI_LANG_DLL_PATH), or at the first start the installed
// module of the desktop's language (desktopLanguageId), and makes it the resource module.
// The first choice is stored, and takes over the display formats from the next start on.
StartupLanguage ChooseStartupLanguage(CProfile& profile, int desktopLanguageId);
