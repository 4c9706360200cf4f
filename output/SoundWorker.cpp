#include "output/SoundWorker.h"

#include "output/OutputState.h"
#include "output/SoundPath.h"
#include "output/VolumeOverride.h"
#include "platform/audio/BuiltinSound.h"
#include "platform/audio/SoundPlayer.h"

namespace {

// The play volume that leaves the machine's volume as the user set it.
constexpr uint32_t KEEP_DEVICE_VOLUME = 1;

}  // namespace

CSoundWorker::CSoundWorker(Context context, const CActionRecord& record)
    : m_context(std::move(context)), m_record(record)
{
}

int CSoundWorker::Run()
{
    COutputState& state = *m_context.state;
    state.m_soundPlaying = 1;
    CVolumeOverride volume(*m_context.store, state, *m_context.audio);
    if (m_record.m_playVolume != KEEP_DEVICE_VOLUME && !state.m_volumeOverridden)
        volume.OverrideVolume(m_record.m_playVolume);

    int result = 0;
    QByteArray image;
    QString file;
    if (m_record.m_soundType == CActionRecord::SOUND_BUILTIN) {
        image = LoadBuiltinSound(m_record.m_soundFilePath);
        if (image.isEmpty())
            result = -1;
    } else {
        file = ResolveSoundPath(m_record.m_soundType, m_record.m_soundFilePath,
                                m_context.systemSoundFolder);
    }

    if (result == 0) {
        // The sink carries the action's volume during an override, so the stream plays at
        // full scale: the level heard is the level chosen, not its square.
        CSoundPlayer player(m_context.audioServer);
        for (uint32_t i = 0; i < m_record.m_repeatCount; ++i) {
            if (!image.isEmpty())
                player.PlayMemory(image, CSoundPlayer::FULL_VOLUME, &state.m_stopRequested);
            else
                player.PlayFile(file, CSoundPlayer::FULL_VOLUME, &state.m_stopRequested);
            if (state.m_stopRequested)
                break;
        }
    }

    if (state.m_volumeOverridden)
        volume.RestoreAndApply();
    state.m_soundPlaying = 0;
    return result;
}
