// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/SoundPath.h"

#include "output/ActionRecord.h"

#include <QFileInfo>

namespace {

// Turns an action's sound type and name into the path to play. Only system sounds are looked up on
// disk, by joining folder, trimmed name and suffix until a path exists; the other accepted types
// return the trimmed name unchecked. An empty result means that the name was blank, the type
// unknown or the search fruitless.
constexpr qsizetype MAX_SOUND_PATH = 259;  // characters, without the terminating zero

}  // namespace

QString ResolveSoundPath(uint32_t type, const QString& name, const QString& systemSoundFolder)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    switch (type) {
    case CActionRecord::SOUND_BUILTIN:
    case CActionRecord::SOUND_WAVE_FILE:
        return trimmed;
    case CActionRecord::SOUND_SYSTEM:
        // Folders form the outer loop, so an .oga in the first folder wins over a .wav in the
        // second. A path of 260 characters or more is passed over and the search goes on.
        for (const QString& folder : SystemSoundFolderList(systemSoundFolder)) {
            for (const QString& suffix : SystemSoundSuffixes()) {
                const QString path = folder + trimmed + suffix;
                if (path.size() <= MAX_SOUND_PATH && QFileInfo::exists(path))
                    return path;
            }
        }
        return QString();
    default:
        return QString();
    }
}

QString DefaultSystemSoundFolder()
{
    return QStringLiteral("/usr/share/sounds/alsa/");
}

QString DefaultSystemSoundFolders()
{
    return DefaultSystemSoundFolder() + QStringLiteral(":/usr/share/sounds/freedesktop/stereo/");
}

QStringList SystemSoundFolderList(const QString& systemSoundFolder)
{
    // Without a folder of its own the machine's sound folders are meant, not the root.
    const QString setting =
        systemSoundFolder.isEmpty() ? DefaultSystemSoundFolders() : systemSoundFolder;
    QStringList folders;
    // Empty parts are dropped: "/a::/b/" yields "/a/" and "/b/". ResolveSoundPath joins folder and
    // name directly, so it relies on the slash added here.
    for (QString folder : setting.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folders << folder;
    }
    return folders;
}

QStringList SystemSoundSuffixes()
{
    return {QStringLiteral(".wav"), QStringLiteral(".oga")};
}
