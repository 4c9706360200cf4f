#include "output/SoundWorker.h"

#include "output/OutputState.h"
#include "output/SoundPath.h"
#include "output/VolumeOverride.h"
#include "platform/audio/AudioUpdate.h"
#include "platform/audio/BuiltinSound.h"
#include "platform/audio/SoundPlayer.h"

#include <optional>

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
    if (m_record.m_playVolume != KEEP_DEVICE_VOLUME && !state.m_volumeOverridden)
        volume.OverrideVolume(m_record.m_playVolume);

    int result = 0;
    QByteArray image;
    QString file;
    if (m_record.m_soundType == CActionRecord::SOUND_BUILTIN) {
        image = LoadBuiltinSound(m_record.m_soundFilePath);
        if (image.isEmpty()) {
            result = -1;
            m_failure = SOUND_FAILURE_UNPLAYABLE;
        }
    } else {
        file = ResolveSoundPath(m_record.m_soundType, m_record.m_soundFilePath,
                                m_context.systemSoundFolder);
    }

    if (result == 0) {
        // The sink carries the action's volume during an override, so the stream plays at
        // full scale: the level heard is the level chosen, not its square.
        CSoundPlayer player(m_context.audioServer, m_context.connection);
        bool heard = false;
        SoundFailure firstFailure = SOUND_FAILURE_NONE;
        for (uint32_t i = 0; i < m_record.m_repeatCount; ++i) {
            const CSoundPlayer::Result played =
                !image.isEmpty()
                    ? player.PlayMemory(image, CSoundPlayer::FULL_VOLUME, &state.m_stopRequested)
                    : player.PlayFile(file, CSoundPlayer::FULL_VOLUME, &state.m_stopRequested);
            const SoundFailure failure = FailureOf(played);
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
            m_failure = firstFailure;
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
