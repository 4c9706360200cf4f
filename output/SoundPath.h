// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The file to play for an action's sound. Type 1 (system sound): the first of the system
// sound folders that holds the trimmed name with ".wav", or else with ".oga" (the sound
// theme's own format), provided the path is at most 259 characters; type 2 (built-in): the
// trimmed name itself; type 3 (WAV file): the trimmed full path. Anything else, or an empty
// name, gives an empty path. systemSoundFolder holds one folder or several separated by ":";
// empty means DefaultSystemSoundFolders().
QString ResolveSoundPath(uint32_t type, const QString& name, const QString& systemSoundFolder);

// The folder of the system sounds, with its trailing "/": where the desktop keeps its short
// WAV sounds.
QString DefaultSystemSoundFolder();
// That folder and the freedesktop sound theme's folder, separated by ":".
QString DefaultSystemSoundFolders();
// The folders of a systemSoundFolder setting, each with its trailing "/", in search order.
QStringList SystemSoundFolderList(const QString& systemSoundFolder);
// The file name endings of system sounds, in the order they are looked for.
QStringList SystemSoundSuffixes();
