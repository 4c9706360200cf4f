#include "output/VolumeOverride.h"

#include "platform/audio/AudioUpdate.h"
#include "platform/store/RegistryStore.h"

namespace {

const QString MUTE = QStringLiteral("Mute");
const QString VOLUME = QStringLiteral("Volume");
const QString SCREEN = QStringLiteral("Screen");
const QString KEY = QStringLiteral("Key");
const QString MODE = QStringLiteral("Mode");
const QString SAVED_VOLUME = QStringLiteral("SavedVolume");
const QString SAVED_SCREEN = QStringLiteral("SavedScreen");
const QString SAVED_KEY = QStringLiteral("SavedKey");

// One saved value: where it lives, its field and its not-read marker.
struct SavedField
{
    const QString* key;
    const QString* name;
    uint32_t SavedVolumeSettings::*field;
    uint32_t notRead;
};

const SavedField FIELDS[] = {
    {&CAudioUpdate::VOLUME_KEY, &MUTE, &SavedVolumeSettings::mute, SavedVolumeSettings::NOT_READ},
    {&CAudioUpdate::VOLUME_KEY, &VOLUME, &SavedVolumeSettings::volume,
     SavedVolumeSettings::VOLUME_NOT_READ},
    {&CAudioUpdate::VOLUME_KEY, &SCREEN, &SavedVolumeSettings::screen,
     SavedVolumeSettings::NOT_READ},
    {&CAudioUpdate::VOLUME_KEY, &KEY, &SavedVolumeSettings::key, SavedVolumeSettings::NOT_READ},
    {&CAudioUpdate::SHELL_OVERRIDES_KEY, &MODE, &SavedVolumeSettings::mode,
     SavedVolumeSettings::NOT_READ},
    {&CAudioUpdate::SHELL_OVERRIDES_KEY, &SAVED_VOLUME, &SavedVolumeSettings::savedVolume,
     SavedVolumeSettings::VOLUME_NOT_READ},
    {&CAudioUpdate::SHELL_OVERRIDES_KEY, &SAVED_SCREEN, &SavedVolumeSettings::savedScreen,
     SavedVolumeSettings::NOT_READ},
    {&CAudioUpdate::SHELL_OVERRIDES_KEY, &SAVED_KEY, &SavedVolumeSettings::savedKey,
     SavedVolumeSettings::NOT_READ},
};

const QString ACTIVE = QStringLiteral("Active");
const QString SINK_KNOWN = QStringLiteral("Sink/Known");
const QString SINK_VOLUME = QStringLiteral("Sink/Volume");
const QString SINK_MUTED = QStringLiteral("Sink/Muted");

// The name of a saved value in the recovery key: its key path and name, joined with "/".
QString PersistedName(const SavedField& f)
{
    return QString(*f.key).replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1Char('/') +
           *f.name;
}

}  // namespace

const QString CVolumeOverride::RECOVERY_KEY =
    QStringLiteral("Software\\OLVAN App\\Tavrel\\VolumeOverride");

CVolumeOverride::CVolumeOverride(CRegistryStore& store, COutputState& state, CAudioUpdate& audio)
    : m_store(store), m_state(state), m_audio(audio)
{
}

void CVolumeOverride::SaveDeviceSettings()
{
    for (const QString* key : {&CAudioUpdate::VOLUME_KEY, &CAudioUpdate::SHELL_OVERRIDES_KEY}) {
        // The values of a key that does not exist keep what they held.
        if (!m_store.KeyExists(*key))
            continue;
        for (const SavedField& f : FIELDS) {
            if (f.key != key)
                continue;
            m_state.m_saved.*f.field = m_store.ReadDword(*key, *f.name).value_or(f.notRead);
        }
    }
}

void CVolumeOverride::PersistSaved()
{
    // Written before anything of the user's is changed: after a crash the next start finds
    // here what to give back.
    for (const SavedField& f : FIELDS)
        m_store.WriteDword(RECOVERY_KEY, PersistedName(f), m_state.m_saved.*f.field);
    m_store.WriteDword(RECOVERY_KEY, SINK_KNOWN, 0);
    m_store.WriteDword(RECOVERY_KEY, ACTIVE, 1);
}

void CVolumeOverride::PersistSink()
{
    const SavedVolumeSettings& saved = m_state.m_saved;
    m_store.WriteDword(RECOVERY_KEY, SINK_VOLUME, saved.sinkVolume);
    m_store.WriteDword(RECOVERY_KEY, SINK_MUTED, saved.sinkMuted ? 1 : 0);
    m_store.WriteDword(RECOVERY_KEY, SINK_KNOWN, saved.sinkKnown ? 1 : 0);
}

bool CVolumeOverride::LoadPersisted()
{
    if (m_store.ReadDword(RECOVERY_KEY, ACTIVE).value_or(0) != 1)
        return false;
    SavedVolumeSettings& saved = m_state.m_saved;
    for (const SavedField& f : FIELDS)
        saved.*f.field = m_store.ReadDword(RECOVERY_KEY, PersistedName(f)).value_or(f.notRead);
    saved.sinkKnown = m_store.ReadDword(RECOVERY_KEY, SINK_KNOWN).value_or(0) == 1;
    saved.sinkVolume = m_store.ReadDword(RECOVERY_KEY, SINK_VOLUME).value_or(0);
    saved.sinkMuted = m_store.ReadDword(RECOVERY_KEY, SINK_MUTED).value_or(0) != 0;
    return true;
}

void CVolumeOverride::OverrideVolume(uint32_t volume)
{
    const std::lock_guard lock(m_state.m_savedMutex);
    OverrideVolumeLocked(volume);
}

void CVolumeOverride::OverrideVolumeLocked(uint32_t volume)
{
    if (!m_state.m_volumeOverridden) {
        // No override of this run is in place, so a record in the store is one that a run
        // which died left behind: the user's settings it holds are given back before the
        // sink is read as the user's.
        if (LoadPersisted())
            RestoreAndApplyLocked();
        // What is saved is the sink as it is at this moment: the keys were last seeded at
        // start-up or by the previous alert, and the user may have changed the sink on the
        // desktop since.
        m_audio.SeedFromSink();
        SaveDeviceSettings();
        m_state.m_saved.sinkKnown = false;
        PersistSaved();
        m_state.m_volumeOverridden = 1;
    }
    const SavedVolumeSettings& saved = m_state.m_saved;
    if (m_store.KeyExists(CAudioUpdate::VOLUME_KEY)) {
        if ((saved.mute & CAudioUpdate::MUTE_SOUNDS_ON) == 0)
            m_store.WriteDword(CAudioUpdate::VOLUME_KEY, MUTE,
                               saved.mute | CAudioUpdate::MUTE_SOUNDS_ON);
        m_store.WriteDword(CAudioUpdate::VOLUME_KEY, VOLUME, volume);
    }
    if (m_store.KeyExists(CAudioUpdate::SHELL_OVERRIDES_KEY) && saved.mode != 0)
        m_store.WriteDword(CAudioUpdate::SHELL_OVERRIDES_KEY, MODE, 0);
    m_audio.Sink().SetVolume(volume);
    m_audio.AudioUpdateFromRegistry();

    // The sink reports the volume in its own channel layout and steps, so what the override
    // set is taken from the sink itself, for the comparison when the override ends.
    const std::optional<CSinkControl::State> applied = m_audio.Sink().Read();
    m_state.m_saved.sinkKnown = applied.has_value();
    m_state.m_saved.sinkVolume = applied ? applied->volume : 0;
    m_state.m_saved.sinkMuted = applied && applied->muted;
    PersistSink();
}

void CVolumeOverride::WriteBack()
{
    const SavedVolumeSettings& saved = m_state.m_saved;
    const bool volumeKey = m_store.KeyExists(CAudioUpdate::VOLUME_KEY);
    const bool shellKey = m_store.KeyExists(CAudioUpdate::SHELL_OVERRIDES_KEY);
    for (const SavedField& f : FIELDS) {
        const uint32_t value = saved.*f.field;
        if (value == f.notRead)
            continue;
        if (f.key == &CAudioUpdate::VOLUME_KEY) {
            if (volumeKey)
                m_store.WriteDword(*f.key, *f.name, value);
        } else if (shellKey && m_store.Read(*f.key, *f.name)) {
            // Only a value present at this moment (of any type) is written back; one that
            // has gone is not created again.
            m_store.WriteDword(*f.key, *f.name, value);
        }
    }
}

uint32_t CVolumeOverride::RestoreVolume()
{
    const std::lock_guard lock(m_state.m_savedMutex);
    return RestoreVolumeLocked();
}

uint32_t CVolumeOverride::RestoreVolumeLocked()
{
    const uint32_t savedVolume = m_state.m_saved.volume;
    const uint32_t result =
        savedVolume == 1 || savedVolume == SavedVolumeSettings::VOLUME_NOT_READ ? 0 : savedVolume;
    WriteBack();
    m_store.DeleteKey(RECOVERY_KEY);
    m_state.m_volumeOverridden = 0;
    return result;
}

void CVolumeOverride::RestoreAndApply()
{
    const std::lock_guard lock(m_state.m_savedMutex);
    RestoreAndApplyLocked();
}

void CVolumeOverride::RestoreAndApplyLocked()
{
    const SavedVolumeSettings saved = m_state.m_saved;
    // A Volume that was never read gives 0 from RestoreVolume; handing that to the sink would
    // leave the user's output silent. The sink then takes what the keys say instead.
    const bool volumeKnown =
        saved.volume != 1 && saved.volume != SavedVolumeSettings::VOLUME_NOT_READ;
    // What the user changed on the sink while the override lasted wins over what was saved:
    // only what still shows the override's own volume or mute is given back. When the sink
    // could not be read as the override left it, everything is given back.
    unsigned giveBack = CAudioUpdate::APPLY_ALL;
    if (saved.sinkKnown) {
        const std::optional<CSinkControl::State> now = m_audio.Sink().Read();
        giveBack = 0;
        if (now && now->volume == saved.sinkVolume)
            giveBack |= CAudioUpdate::APPLY_VOLUME;
        if (now && now->muted == saved.sinkMuted)
            giveBack |= CAudioUpdate::APPLY_MUTE;
    }
    const uint32_t volume = RestoreVolumeLocked();
    if (volumeKnown && (giveBack & CAudioUpdate::APPLY_VOLUME))
        m_audio.Sink().SetVolume(volume);
    m_audio.ApplyFromRegistry(giveBack);
    // The keys now hold the saved values; where the user's change stayed they take the sink's
    // instead, so that they say what the sink does.
    if (giveBack != CAudioUpdate::APPLY_ALL)
        m_audio.SeedFromSink();
}

void CVolumeOverride::RecoverAndSeed()
{
    // Without an override left behind there is nothing to give back, and the audio server is
    // not asked anything: an override reads the sink itself when it begins, so keys seeded
    // now would only be read again then.
    const std::lock_guard lock(m_state.m_savedMutex);
    if (m_state.m_volumeOverridden || !LoadPersisted())
        return;
    RestoreAndApplyLocked();
    m_audio.SeedFromSink();
}
