// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What the launcher (main.cpp) and the modules it loads agree on. The launcher links no
// toolkit library: a plain `--status` loads the status module (libdbus alone), a command that
// needs no window the windowless module (the core and the bus only), and everything else the
// program module.

// Each module's one entry, found by this name, with the arguments of main and the moment the
// launcher began, on the monotonic clock in ms.
using TavrelModuleEntry = int (*)(int argc, char** argv, int64_t launchedMs);
inline constexpr const char* TAVREL_MODULE_ENTRY = "TavrelModuleMain";

// The windowless module's answer when the command line asks for the window after all (an
// option it does not know may be one of the toolkit's): the launcher starts again as the
// program.
inline constexpr int TAVREL_NOT_WINDOWLESS = -1;

// The status module's answer when it cannot read the display text itself (no bus, no program
// holding the name, an error): the launcher hands the command line to the windowless module.
inline constexpr int TAVREL_NOT_ANSWERED = -2;
