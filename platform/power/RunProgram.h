#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Runs a program found in PATH with the given arguments, without a shell, with its output
// thrown away, and waits for it. Returns the exit status, or -1 when the program could not
// be started, was killed, or ran longer than timeoutMs (it is then killed).
int RunProgram(const QString& program, const QStringList& arguments, uint32_t timeoutMs = 10000);
