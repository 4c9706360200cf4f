// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// The environment of the real program that a test starts, over a folder of the test's own:
// config/ for its settings, run/ (the user's alone, as a session's is) for its runtime files,
// and bin/ before the machine's PATH with a systemd-run and a systemctl that refuse, so that no
// test schedules a wake-up of the machine. Empty when the folder cannot be filled.
inline QProcessEnvironment ProgramEnvironment(const QString& folder)
{
    const QDir dir(folder);
    for (const char* name : {"config", "run", "bin"}) {
        if (!dir.mkpath(QLatin1String(name)))
            return {};
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* name : {"systemd-run", "systemctl"}) {
        QFile script(dir.filePath(QStringLiteral("bin/") + QLatin1String(name)));
        if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexit 1\n") < 0)
            return {};
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("PATH"),
               dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value("PATH"));
    return env;
}
