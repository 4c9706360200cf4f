#include "output/SoundPath.h"

#include "output/ActionRecord.h"

#include <QFileInfo>

namespace {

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
    case CActionRecord::SOUND_SYSTEM: {
        // Without a folder of its own the machine's sound folder is meant, not the root.
        QString folder =
            systemSoundFolder.isEmpty() ? DefaultSystemSoundFolder() : systemSoundFolder;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        const QString path = folder + trimmed + QStringLiteral(".wav");
        if (path.size() > MAX_SOUND_PATH || !QFileInfo::exists(path))
            return QString();
        return path;
    }
    default:
        return QString();
    }
}

QString DefaultSystemSoundFolder()
{
    return QStringLiteral("/usr/share/sounds/alsa/");
}
