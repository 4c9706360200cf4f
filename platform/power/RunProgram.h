// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <sys/types.h>

// Runs a program found in PATH with the given arguments, without a shell, with its output
// thrown away, and waits for it. Returns the exit status, or -1 when the program could not
// be started, was killed, or ran longer than timeoutMs (it is then killed).
int RunProgram(const QString& program, const QStringList& arguments, uint32_t timeoutMs = 10000);

// Waits for the child pid to end, at most wait; a child still running then is killed and
// reaped, so no zombie is left either way. Returns its exit status, or -1 when it was
// killed, ended by a signal, or could not be waited for.
int ReapChild(pid_t pid, std::chrono::milliseconds wait);
