// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/store/RegistryStore.h"

#include <optional>
#include <vector>

// The ".reg" text form of the store, the form registry editors read and write, so that users
// can back up, read and edit their settings:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\OLVAN APP\Tavrel\SETTINGS]
//   "PANEL_FONT_SIZE"=dword:00000020
//   "PANEL_FONT_NAME"="MS UI Gothic"
//   "DATA"=hex:01,02,ff
//   "PATH"=hex(2):25,00,48,00,00,00
//   "OLD"=-
//
// Keys appear with the "HKEY_CURRENT_USER\" prefix and are stored without it. A string that
// holds control characters (the display formats hold line feeds) or a lone surrogate is written as
// hex(1), the registry's hexadecimal form of a string, because the quoted form cannot carry them.
class CRegText
{
public:
    static constexpr const char* HEADER = "Windows Registry Editor Version 5.00";
    static constexpr const char* ROOT = "HKEY_CURRENT_USER";

    // Every key of the store with its values, keys in tree order and values by name.
    static QString Format(const CRegistryStore& store);

    // The changes that the text describes, in order. On a syntax error returns nullopt and
    // error holds "line N: what is wrong".
    static std::optional<std::vector<RegChange>> Parse(const QString& text, QString* error);
};
