// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The program: one instance per user, the application object, the event loop, and the exit
// path shared by "Exit", SIGTERM, SIGINT and the end of the desktop session. launchedMs is
// when the launcher began, on the monotonic clock in ms (-1: not known), for the diagnostics.
int RunProgram(int argc, char* argv[], int64_t launchedMs = -1);
