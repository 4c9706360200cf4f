#pragma once

#include <cstdint>

// What the launcher (main.cpp) and the two modules it loads agree on. The launcher links no
// toolkit library: a command that needs no window loads the windowless module (the core and
// the bus only) and is answered without the cost of loading the widgets, and everything else
// loads the program module.

// Each module's one entry, found by this name, with the arguments of main and the moment the
// launcher began, on the monotonic clock in ms.
using TavrelModuleEntry = int (*)(int argc, char** argv, int64_t launchedMs);
inline constexpr const char* TAVREL_MODULE_ENTRY = "TavrelModuleMain";

// The windowless module's answer when the command line asks for the window after all (an
// option it does not know may be one of the toolkit's): the launcher starts again as the
// program.
inline constexpr int TAVREL_NOT_WINDOWLESS = -1;
