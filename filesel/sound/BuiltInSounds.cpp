#include "filesel/sound/BuiltInSounds.h"

#include "platform/resource/ResourceModule.h"

namespace BuiltInSounds {

const std::array<Entry, COUNT>& Table()
{
    static constexpr std::array<Entry, COUNT> TABLE = {{
        {"ACTION", 30057},
        {"BIRD_SING", 30058},
        {"CHIME1", 30059},
        {"CHIME2", 30060},
        {"FANFARE1", 30061},
        {"FANFARE2", 30062},
        {"FUNNY", 30063},
        {"GUNFIRE", 30064},
        {"SIREN", 30065},
        {"SOUND1", 30066},
        {"RIGHTANSWER", 30067},
        {"TELEPHONE", 30068},
    }};
    return TABLE;
}

std::optional<QString> GetBuiltInSoundName(const QString& resource)
{
    for (const Entry& entry : Table()) {
        if (resource == QLatin1String(entry.resource))
            return CResources::Current().String(entry.stringId);
    }
    return std::nullopt;
}

std::optional<QString> GetBuiltInSoundResource(const QString& name)
{
    for (const Entry& entry : Table()) {
        if (CResources::Current().String(entry.stringId) == name)
            return QString::fromLatin1(entry.resource);
    }
    return std::nullopt;
}

QString ShownName(const Entry& entry)
{
    return LoadResString(entry.stringId, QString::fromLatin1(entry.resource));
}

}  // namespace BuiltInSounds
