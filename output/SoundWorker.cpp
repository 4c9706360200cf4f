// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/SoundWorker.h"

#include "output/AlarmLevel.h"
#include "output/OutputState.h"
#include "output/SoundPath.h"
#include "output/VolumeOverride.h"
#include "platform/audio/AudioUpdate.h"
#include "platform/audio/BuiltinSound.h"
#include "platform/audio/SinkControl.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/SoundSource.h"
#include "platform/audio/VolumeWord.h"

#include <optional>
#include <system_error>

namespace {

// The play volume that leaves the machine's volume as the user set it.
constexpr uint32_t KEEP_DEVICE_VOLUME = 1;

SoundFailure FailureOf(CSoundPlayer::Result result)
{
    switch (result) {
    case CSoundPlayer::Result::PLAYED:
    case CSoundPlayer::Result::STOPPED:
        return SOUND_FAILURE_NONE;
    case CSoundPlayer::Result::NO_SERVER:
        return SOUND_FAILURE_NO_SERVER;
    case CSoundPlayer::Result::UNPLAYABLE:
        return SOUND_FAILURE_UNPLAYABLE;
    case CSoundPlayer::Result::FAILED:
        break;
    }
    return SOUND_FAILURE_PLAYBACK;
}

}  // namespace

void CSoundWorker::Replace(ChosenSound& chosen, const QString& sound, const QString& reason)
{
    m_replacement = SoundReplacement{sound.trimmed(), reason};
    chosen.image = LoadBuiltinSound(QString::fromLatin1(DEFAULT_BUILTIN_SOUND));
    chosen.anyFormat = false;
    m_context.state->SetSoundReplacement(*m_replacement);
    if (m_context.replaced)
        m_context.replaced();
}

CSoundWorker::ChosenSound CSoundWorker::PrepareSound()
{
    ChosenSound chosen;
    const QString& name = m_record.m_soundFilePath;
    switch (m_record.m_soundType) {
    case CActionRecord::SOUND_NONE:
        return chosen;
    case CActionRecord::SOUND_BUILTIN:
        chosen.image = LoadBuiltinSound(name);
        if (chosen.image.isEmpty())
            Replace(chosen, name, QStringLiteral("no built-in sound has that name"));
        return chosen;
    default:
        break;
    }
    const QString file =
        ResolveSoundPath(m_record.m_soundType, name, m_context.systemSoundFolder);
    if (file.isEmpty()) {
        Replace(chosen, name, m_record.m_soundType == CActionRecord::SOUND_SYSTEM
                                  ? QStringLiteral("no system sound has that name")
                                  : QStringLiteral("no file is named"));
        return chosen;
    }
    // The chosen file is read ahead, within a time limit, so that a file that blocks (a
    // FIFO, a stalled mount) can never hold the alarm up: the built-in sound rings instead.
    const SoundFileLoad load = SoundFileLoad::Load(file, SoundFileLoad::START_LIMIT,
                                                   &m_context.state->m_stopRequested,
                                                   m_context.fileCalls);
    if (load.status == SoundFileLoad::Status::STOPPED) {
        chosen.stopped = true;
        return chosen;
    }
    if (load.status != SoundFileLoad::Status::LOADED) {
        Replace(chosen, file, SoundFileLoad::Describe(load));
        return chosen;
    }
    if (!CSoundSource::OpenFileImage(load.bytes)) {
        Replace(chosen, file, QStringLiteral("not a sound that can be played"));
        return chosen;
    }
    chosen.image = load.bytes;
    chosen.anyFormat = true;
    return chosen;
}

std::thread CSoundWorker::StartSpeaker(const ChosenSound& chosen)
{
    // Without an override the speaker plays at full scale, as the default output does;
    // otherwise at the level's loudness on the speaker as the user set it.
    const uint32_t volume = m_record.m_playVolume == KEEP_DEVICE_VOLUME
                                ? CSoundPlayer::FULL_VOLUME
                                : WordOfDecibels(PlayLevelDecibels(PlayLevel(m_record.m_playVolume)));
    const QByteArray image = chosen.image;
    const bool anyFormat = chosen.anyFormat;
    try {
        return std::thread([this, image, anyFormat, volume] {
            const std::string sink =
                CSinkControl(m_context.audioServer, m_context.connection)
                    .BuiltinSpeakerBesidePersonalOutput();
            if (sink.empty())
                return;
            CSoundPlayer player(m_context.audioServer, m_context.connection);
            player.SetSink(sink);
            player.SetStreamName(m_context.state->AlertName());
            player.SetRise(std::min(m_record.m_riseSeconds, CActionRecord::MAX_RISE_SECONDS));
            for (uint32_t i = 0; i < m_record.m_repeatCount; ++i) {
                std::unique_ptr<CSoundSource> source = anyFormat
                                                           ? CSoundSource::OpenFileImage(image)
                                                           : CSoundSource::OpenMemory(image);
                if (!source)
                    return;
                if (i == 0)
                    source->SkipLeadingSilence(CSoundSource::SILENCE_THRESHOLD,
                                               CSoundSource::MAX_SILENCE_SKIP_MS);
                const CSoundPlayer::Result played =
                    player.Play(*source, volume, &m_speakerStop);
                if (played != CSoundPlayer::Result::PLAYED || m_speakerStop)
                    return;
            }
        });
    } catch (const std::system_error&) {
        // Without a thread the default output rings alone.
        return {};
    }
}

CSoundWorker::CSoundWorker(Context context, const CActionRecord& record)
    : m_context(std::move(context)), m_record(record)
{
}

int CSoundWorker::Run()
{
    COutputState& state = *m_context.state;
    state.m_soundPlaying = 1;
    // The same sink, reached through the connection kept for this sound.
    std::optional<CAudioUpdate> keptAudio;
    if (m_context.connection)
        keptAudio.emplace(*m_context.store,
                          CSinkControl(m_context.audio->Sink().Server(), m_context.connection));
    CAudioUpdate& audio = keptAudio ? *keptAudio : *m_context.audio;
    CVolumeOverride volume(*m_context.store, state, audio);
    // Without an override the stream plays at full scale, at the machine's own volume.
    uint32_t streamVolume = CSoundPlayer::FULL_VOLUME;
    if (m_record.m_playVolume != KEEP_DEVICE_VOLUME && !state.m_volumeOverridden)
        streamVolume = volume.OverrideVolume(m_record.m_playVolume);

    int result = 0;
    ChosenSound chosen = PrepareSound();
    if (chosen.stopped) {
        // Stopped while the file was still being read: nothing was asked to be heard.
    } else {
        // During an override the sink and the stream together give the level's loudness.
        CSoundPlayer player(m_context.audioServer, m_context.connection);
        player.SetStreamName(state.AlertName());
        player.SetRise(std::min(m_record.m_riseSeconds, CActionRecord::MAX_RISE_SECONDS));
        // The machine's own speaker rings beside headphones on a thread of its own, so that
        // finding it never holds up the first sample on the default output.
        std::thread speaker;
        if (m_record.m_alsoBuiltinSpeaker && m_record.m_repeatCount > 0 && !chosen.image.isEmpty())
            speaker = StartSpeaker(chosen);
        bool heard = false;
        SoundFailure firstFailure = SOUND_FAILURE_NONE;
        for (uint32_t i = 0; i < m_record.m_repeatCount && !chosen.image.isEmpty(); ++i) {
            std::unique_ptr<CSoundSource> source = chosen.anyFormat
                                                       ? CSoundSource::OpenFileImage(chosen.image)
                                                       : CSoundSource::OpenMemory(chosen.image);
            // An alarm is heard when its first sound is; the rhythm between repeats is the
            // sound's own.
            if (source && i == 0)
                source->SkipLeadingSilence(CSoundSource::SILENCE_THRESHOLD,
                                           CSoundSource::MAX_SILENCE_SKIP_MS);
            const CSoundPlayer::Result played =
                source ? player.Play(*source, streamVolume, &state.m_stopRequested)
                       : CSoundPlayer::Result::UNPLAYABLE;
            const SoundFailure failure = FailureOf(played);
            if (failure == SOUND_FAILURE_UNPLAYABLE && !m_replacement) {
                // The server would not take the chosen sound's format: the built-in rings.
                Replace(chosen, m_record.m_soundFilePath,
                        QStringLiteral("the sound server cannot play its format"));
                --i;
                continue;
            }
            if (failure == SOUND_FAILURE_NONE)
                heard = true;
            else if (firstFailure == SOUND_FAILURE_NONE)
                firstFailure = failure;
            if (state.m_stopRequested)
                break;
        }
        // A sound heard once has reached the user, a stop is the user's own choice, and an
        // action without a sound chosen has nothing that failed.
        if (!heard && !state.m_stopRequested && m_record.m_soundType != CActionRecord::SOUND_NONE)
            m_failure = chosen.image.isEmpty() ? SOUND_FAILURE_UNPLAYABLE : firstFailure;
        else if (m_replacement && m_record.m_repeatCount > 0)
            m_failure = SOUND_FAILURE_REPLACED;
        if (m_replacement && chosen.image.isEmpty())
            result = -1;
        if (speaker.joinable()) {
            // The default output's sound has ended: so does the speaker's.
            m_speakerStop = 1;
            speaker.join();
        }
    }

    if (state.m_volumeOverridden)
        volume.RestoreAndApply();
    // The sound has ended: a connection let go meanwhile closes now, not when the alert is
    // cleared away.
    keptAudio.reset();
    m_context.connection.reset();
    state.m_soundPlaying = 0;
    return result;
}
