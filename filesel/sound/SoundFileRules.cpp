// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/sound/SoundFileRules.h"

#include "output/SoundPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace SoundFileRules {

// Checks typed sound paths and sound files, lists system sounds and finds a folder to start
// browsing in. The functions share no state and can be called in any order; all but the character
// check look at the disk anew each time.
bool HasRefusedCharacters(const QString& path)
{
    for (const char16_t c : REFUSED_CHARACTERS) {
        // The loop also meets the literal's closing zero, which is not one of the refused
        // characters.
        if (c != 0 && path.contains(QChar(c)))
            return true;
    }
    return false;
}

bool IsRiffWave(const QString& path)
{
    // Only a regular file is read: a pipe or a device could block the dialog's thread.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

QStringList ListSystemSounds(const QString& systemSoundFolder)
{
    QStringList patterns;
    for (const QString& suffix : SystemSoundSuffixes())
        patterns << QLatin1Char('*') + suffix;
    QStringList names;
    QSet<QString> seen;
    for (const QString& folder : SystemSoundFolderList(systemSoundFolder)) {
        const QDir dir(folder);
        const QStringList files =
            dir.entryList(patterns, QDir::Files | QDir::Readable | QDir::Hidden, QDir::NoSort);
        for (const QString& file : files) {
            // "Bell.low.wav" gives "Bell"; a later "bell.wav" is then dropped, and the first
            // spelling stays. ".x.wav" gives an empty name and is skipped.
            const QString name = file.section(QLatin1Char('.'), 0, 0);
            if (name.isEmpty() || seen.contains(name.toCaseFolded()))
                continue;
            seen.insert(name.toCaseFolded());
            names << name;
        }
    }
    return names;
}

QString StartingFolder(const QString& typedPath)
{
    QString folder = typedPath.trimmed();
    while (!folder.isEmpty()) {
        if (QFileInfo(folder).isDir())
            return folder;
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();
        // The root keeps its slash.
        folder.truncate(slash == 0 ? 1 : slash);
        // Cutting "/" gives "/" again, so without this exit the loop would never end if the root
        // were not seen as a folder.
        if (slash == 0 && !QFileInfo(folder).isDir())
            return QString();
    }
    return QString();
}

}  // namespace SoundFileRules
