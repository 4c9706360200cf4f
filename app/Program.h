#pragma once

struct CommandLine;

// The command-line actions that end without a window (help, version, export, import, and
// the control of a running program).
int RunCommandLine(const CommandLine& commandLine);

// The program: one instance per user, the application object, the event loop, and the exit
// path shared by "Exit", SIGTERM, SIGINT and the end of the desktop session.
int RunProgram(int argc, char* argv[]);
