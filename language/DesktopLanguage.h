// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The desktop's user-interface language as a 16-bit language id of the kind language
// modules answer with (Japanese 1041, German 1031, US English 1033, ...).
//
// The language is the one of the user's locale for messages: LC_ALL, then LC_MESSAGES, then
// LANG, the first that is set ("ja_JP.UTF-8", "de_AT@euro", "C"). A locale the table does
// not know gives the id of its language alone, or US English.
int DesktopLanguageId();
int LanguageIdOfLocale(const QString& locale);

// Whether a module of moduleId suits a desktop of desktopId: the same id, or the same
// language in another country (a German module on an Austrian desktop).
bool LanguageMatches(int moduleId, int desktopId);
