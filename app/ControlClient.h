// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct CommandLine;

// The command-line forms that speak to the running program's count on the session bus
// (--start, --stop, --clear, --status, --status --follow). Returns the exit status: 0 done,
// 1 refused by the program or the bus failed, 2 a value the program refused, 3 no program
// runs. Needs an application object for --follow, which runs the event loop.
int RunControlCommand(const CommandLine& commandLine);
