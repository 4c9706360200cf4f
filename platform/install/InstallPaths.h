// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where an installed Tavrel keeps its parts, found from the launcher's own file
// (/proc/self/exe) by the install's folder layout relative to it. A tree installed under any
// prefix, or moved after its install, so finds its own modules, helper, languages and data,
// never another installation's. A build folder keeps these parts beside the program instead,
// and callers look there first.
namespace InstallPaths {

// The folder of the running program's file.
QString ProgramFolder();
// The install's folder of the wake-alarm helper.
QString HelperFolder();
// The install's folder of the language modules.
QString LanguageFolder();
// The install's folder of the program's shared data (the help page).
QString DataFolder();

}  // namespace InstallPaths
