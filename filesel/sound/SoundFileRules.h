// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The checks and look-ups of the Sound Select dialog that need no window.
namespace SoundFileRules {

// The characters a typed sound path may not hold. "/" separates the folders of a path here,
// so the backslash is refused in its place.
inline constexpr char16_t REFUSED_CHARACTERS[] = u":<>\\*?|";
bool HasRefusedCharacters(const QString& path);

// Whether the file starts as a RIFF/WAVE file: bytes 0-3 "RIFF" and bytes 8-11 "WAVE". False
// when it cannot be opened or read, or is no regular file.
bool IsRiffWave(const QString& path);

// The names of the system sounds in the folders (see SystemSoundFolderList): every file whose
// name ends in one of the system sound endings, shown by its name cut at its first dot, each
// name once (ignoring case), in no particular order.
QStringList ListSystemSounds(const QString& systemSoundFolder);

// The folder a file chooser starts in for a typed path: the path cut at its last "/" until
// the rest names an existing folder; empty when none does.
QString StartingFolder(const QString& typedPath);

}  // namespace SoundFileRules
