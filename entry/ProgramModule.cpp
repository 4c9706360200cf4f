// SPDX-License-Identifier: GPL-3.0-or-later
// The program module: the whole program with its window.
#include "app/Program.h"
#include "entry/ModuleEntry.h"

extern "C" __attribute__((visibility("default"))) int TavrelModuleMain(int argc, char** argv,
                                                                       int64_t launchedMs)
{
    return RunProgram(argc, argv, launchedMs);
}
