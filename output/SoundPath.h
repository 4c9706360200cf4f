#pragma once

#include <QString>

#include <cstdint>

// The file to play for an action's sound. Type 1 (system sound): the folder of the system
// sounds, the trimmed name and ".wav", provided that file exists and the path is at most 259
// characters; type 2 (built-in): the trimmed name itself; type 3 (WAV file): the trimmed full
// path. Anything else, or an empty name, gives an empty path. An empty systemSoundFolder is
// DefaultSystemSoundFolder().
QString ResolveSoundPath(uint32_t type, const QString& name, const QString& systemSoundFolder);

// The folder of the system sounds, with its trailing "/": where the desktop keeps its short
// sounds.
QString DefaultSystemSoundFolder();
