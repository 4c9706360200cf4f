// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/sound/BuiltInSounds.h"

#include "platform/resource/ResourceModule.h"
#include "res/ResourceIds.h"

namespace BuiltInSounds {

// Translates between the resource names of sounds and the names shown to the user through one
// fixed table, which both look-ups scan from the top. The table holds string ids rather than
// texts, so a shown name is fetched from the resources at each call.
const std::array<Entry, COUNT>& Table()
{
    static constexpr std::array<Entry, COUNT> TABLE = {{
        {"ACTION", IDS_SOUND_ACTION},
        {"BIRD_SING", IDS_SOUND_BIRD_SING},
        {"CHIME1", IDS_SOUND_CHIME1},
        {"CHIME2", IDS_SOUND_CHIME2},
        {"FANFARE1", IDS_SOUND_FANFARE1},
        {"FANFARE2", IDS_SOUND_FANFARE2},
        {"FUNNY", IDS_SOUND_FUNNY},
        {"GUNFIRE", IDS_SOUND_GUNFIRE},
        {"SIREN", IDS_SOUND_SIREN},
        {"SOUND1", IDS_SOUND_SOUND1},
        {"RIGHTANSWER", IDS_SOUND_RIGHTANSWER},
        {"TELEPHONE", IDS_SOUND_TELEPHONE},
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
        // A string that cannot be loaded gives no value, which equals no name, not even an empty
        // one, so the scan passes over that entry.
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
