// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct CommandLine;

// Whether the command line, as given before the toolkit took out its own options, asks for an
// action that needs no window: help, version, export, import, the control of a running
// program, or an error in a value of an option of ours.
bool IsWindowless(const CommandLine& commandLine);

// Runs an action that ends without a window; returns the exit code. Needs an application
// object of the core (QCoreApplication) or more.
int RunCommandLine(const CommandLine& commandLine);
