// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/VolumeOverride.h"

#include "output/AlarmLevel.h"
#include "platform/audio/AudioUpdate.h"
#include "platform/audio/VolumeWord.h"
#include "platform/store/RegistryStore.h"

#include <cmath>
#include <limits>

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
const QString STREAM_COUNT = QStringLiteral("Streams/Count");

// The names of one lowered stream's values in the recovery key.
QString StreamName(size_t n, const char* what)
{
    return QStringLiteral("Streams/%1/%2").arg(n).arg(QLatin1String(what));
}

// Each channel of a volume word scaled by a loudness change, in dB.
uint32_t ScaleWord(uint32_t word, double dB)
{
    const double factor = std::pow(10.0, dB / 60.0);
    auto scale = [factor](uint32_t half) {
        return uint32_t(std::clamp(std::lround(double(half) * factor), 0L, 0xFFFFL));
    };
    return scale(word & 0xFFFF) | (scale(word >> 16) << 16);
}

// Two readings of one volume word, allowing for the server's rounding.
bool SameWord(uint32_t a, uint32_t b)
{
    auto near = [](uint32_t x, uint32_t y) { return (x > y ? x - y : y - x) <= 2; };
    return near(a & 0xFFFF, b & 0xFFFF) && near(a >> 16, b >> 16);
}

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
    for (size_t n = 0; n < saved.lowered.size(); ++n) {
        const SavedVolumeSettings::LoweredStream& stream = saved.lowered[n];
        m_store.WriteDword(RECOVERY_KEY, StreamName(n, "Index"), stream.index);
        m_store.WriteDword(RECOVERY_KEY, StreamName(n, "Saved"), stream.saved);
        m_store.WriteDword(RECOVERY_KEY, StreamName(n, "Lowered"), stream.lowered);
        m_store.WriteDword(RECOVERY_KEY, StreamName(n, "Muted"), stream.mutedForAlert ? 1 : 0);
    }
    m_store.WriteDword(RECOVERY_KEY, STREAM_COUNT, uint32_t(saved.lowered.size()));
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
    saved.lowered.clear();
    // A record of another shape (edited, or cut short) gives back what it fully names.
    const uint32_t streams = std::min<uint32_t>(
        m_store.ReadDword(RECOVERY_KEY, STREAM_COUNT).value_or(0), 1024);
    for (size_t n = 0; n < streams; ++n) {
        const auto index = m_store.ReadDword(RECOVERY_KEY, StreamName(n, "Index"));
        const auto was = m_store.ReadDword(RECOVERY_KEY, StreamName(n, "Saved"));
        const auto lowered = m_store.ReadDword(RECOVERY_KEY, StreamName(n, "Lowered"));
        const auto muted = m_store.ReadDword(RECOVERY_KEY, StreamName(n, "Muted"));
        if (index && was && lowered && muted)
            saved.lowered.push_back({*index, *was, *lowered, *muted != 0});
    }
    return true;
}

uint32_t CVolumeOverride::OverrideVolume(uint32_t volume)
{
    const std::lock_guard lock(m_state.m_savedMutex);
    return OverrideVolumeLocked(volume);
}

uint32_t CVolumeOverride::OverrideVolumeLocked(uint32_t volume)
{
    const bool beginning = !m_state.m_volumeOverridden;
    if (beginning) {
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
        m_state.m_saved.lowered.clear();
        PersistSaved();
        m_state.m_volumeOverridden = 1;
    }
    const SavedVolumeSettings& saved = m_state.m_saved;

    // The loudness the alarm needs at the sink, and what the sink gives now (nothing while
    // muted or in a silent mode).
    const double target = PlayLevelDecibels(PlayLevel(volume));
    const bool volumeRead =
        saved.volume != 1 && saved.volume != SavedVolumeSettings::VOLUME_NOT_READ;
    const bool silent = (saved.mute & CAudioUpdate::MUTE_SOUNDS_ON) == 0 ||
                        (saved.mode != 0 && saved.mode != SavedVolumeSettings::NOT_READ);
    const double device = !volumeRead ? -std::numeric_limits<double>::infinity()
                          : silent   ? -std::numeric_limits<double>::infinity()
                                     : DecibelsOfWord(saved.volume);
    // Where the sink is loud enough it stays as the user set it and the stream is turned
    // down; otherwise the sink is raised to the alarm's loudness and the stream plays full.
    const bool raise = target > device;
    const uint32_t sinkWord = raise ? WordOfDecibels(target) : saved.volume;
    const uint32_t streamWord = raise ? WordOfDecibels(0.0) : WordOfDecibels(target - device);

    if (m_store.KeyExists(CAudioUpdate::VOLUME_KEY)) {
        if ((saved.mute & CAudioUpdate::MUTE_SOUNDS_ON) == 0)
            m_store.WriteDword(CAudioUpdate::VOLUME_KEY, MUTE,
                               saved.mute | CAudioUpdate::MUTE_SOUNDS_ON);
        m_store.WriteDword(CAudioUpdate::VOLUME_KEY, VOLUME, sinkWord);
    }
    if (m_store.KeyExists(CAudioUpdate::SHELL_OVERRIDES_KEY) && saved.mode != 0)
        m_store.WriteDword(CAudioUpdate::SHELL_OVERRIDES_KEY, MODE, 0);
    // The other streams go down first, so the raise is never heard on them.
    if (beginning && raise && volumeRead)
        LowerOtherStreams(target - device);
    m_audio.Sink().SetVolume(sinkWord);
    m_audio.AudioUpdateFromRegistry();

    // The sink reports the volume in its own channel layout and steps, so what the override
    // set is taken from the sink itself, for the comparison when the override ends.
    const std::optional<CSinkControl::State> applied = m_audio.Sink().Read();
    m_state.m_saved.sinkKnown = applied.has_value();
    m_state.m_saved.sinkVolume = applied ? applied->volume : 0;
    m_state.m_saved.sinkMuted = applied && applied->muted;
    PersistSink();
    return streamWord;
}

void CVolumeOverride::LowerOtherStreams(double byDecibels)
{
    const std::optional<std::vector<CSinkControl::Input>> inputs = m_audio.Sink().ReadInputs();
    if (!inputs)
        return;
    std::vector<SavedVolumeSettings::LoweredStream>& lowered = m_state.m_saved.lowered;
    for (const CSinkControl::Input& input : *inputs) {
        // A stream already muted has nothing to keep.
        if (input.muted)
            continue;
        SavedVolumeSettings::LoweredStream stream{input.index, input.volume, input.volume,
                                                  std::isinf(byDecibels)};
        if (stream.mutedForAlert) {
            if (!m_audio.Sink().SetInputMute(input.index, true))
                continue;
        } else {
            stream.lowered = ScaleWord(input.volume, -byDecibels);
            if (!m_audio.Sink().SetInputVolume(input.index, stream.lowered))
                continue;
        }
        lowered.push_back(stream);
        // Recorded one by one: a crash in the middle still gives back what was changed.
        PersistSink();
    }
    // What the server made of each change, in its own steps.
    if (const auto now = m_audio.Sink().ReadInputs()) {
        for (SavedVolumeSettings::LoweredStream& stream : lowered) {
            for (const CSinkControl::Input& input : *now) {
                if (input.index == stream.index && !stream.mutedForAlert)
                    stream.lowered = input.volume;
            }
        }
    }
}

void CVolumeOverride::GiveStreamsBack()
{
    std::vector<SavedVolumeSettings::LoweredStream>& lowered = m_state.m_saved.lowered;
    if (lowered.empty())
        return;
    // Streams that have gone since are skipped; one the user changed meanwhile keeps the
    // user's change.
    if (const auto now = m_audio.Sink().ReadInputs()) {
        for (const SavedVolumeSettings::LoweredStream& stream : lowered) {
            for (const CSinkControl::Input& input : *now) {
                if (input.index != stream.index)
                    continue;
                if (stream.mutedForAlert && input.muted)
                    m_audio.Sink().SetInputMute(input.index, false);
                else if (!stream.mutedForAlert && SameWord(input.volume, stream.lowered))
                    m_audio.Sink().SetInputVolume(input.index, stream.saved);
            }
        }
    }
    lowered.clear();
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
    // The sink is down again before the other streams come back up, so no moment is louder.
    GiveStreamsBack();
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
