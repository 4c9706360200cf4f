// SPDX-License-Identifier: GPL-3.0-or-later
// The windowless module: the command-line actions that need no window, on the core and the
// bus alone (help, version, export, import, and the control of the running program).
#include "app/CommandLine.h"
#include "app/WindowlessActions.h"
#include "entry/ModuleEntry.h"

#include <QCoreApplication>
#include <QStringList>

extern "C" __attribute__((visibility("default"))) int TavrelModuleMain(int argc, char** argv,
                                                                       int64_t)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::Parse(arguments);
    if (!IsWindowless(commandLine))
        return TAVREL_NOT_WINDOWLESS;
    QCoreApplication core(argc, argv);
    return RunCommandLine(commandLine);
}
