// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"
#include "output/SoundFailure.h"
#include "platform/audio/SoundFileLoad.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class CAudioUpdate;
class CPulseConnection;
class COutputState;
class CRegistryStore;

// The sound side of an alert: imposes the action's volume (unless its play volume is 1),
// plays its sound repeat-count times one after the other, stopping after any play once a stop
// is requested (a stop also cuts the play in progress short), and gives the user's volume
// back. Runs on a worker thread of its own; with the record's m_alsoBuiltinSpeaker, a second
// thread of its own rings the machine's speaker beside worn headphones. A chosen sound that
// cannot be played is replaced by the built-in default at the same volume, so the alarm always
// rings; what failed is kept for the alert's end to report. When not one play was heard and no stop was asked for, it
// keeps the reason, which the alert's end reports to the owner window.
class CSoundWorker
{
public:
    struct Context
    {
        CRegistryStore* store = nullptr;  // the volume keys
        COutputState* state = nullptr;    // the process-wide flags
        CAudioUpdate* audio = nullptr;    // the sink the keys are bound to
        std::string audioServer;          // empty: the environment's default
        QString systemSoundFolder;        // where sound type 1 finds its files
        // The connection opened ahead of this sound, or none: the sound then connects itself.
        // The volume override and the plays use it while it works.
        std::shared_ptr<CPulseConnection> connection;
        // How a chosen file is opened and read; the system's own calls when empty.
        SoundFileLoad::Calls fileCalls;
        // Told (on the worker) once the built-in sound is to ring in place of the chosen one,
        // after the replacement was put into the state; may be empty.
        std::function<void()> replaced;
    };

    CSoundWorker(Context context, const CActionRecord& record);

    // 0, or -1 when neither the chosen sound nor the built-in default could be found.
    int Run();
    // Why the sound was not heard; read once Run has returned.
    SoundFailure Failure() const { return m_failure; }
    // With SOUND_FAILURE_REPLACED: what could not be played, and why.
    const std::optional<SoundReplacement>& Replacement() const { return m_replacement; }

private:
    // The sound to play, read ahead: the chosen one, or the built-in default in its place.
    struct ChosenSound
    {
        QByteArray image;        // a WAV image, or a whole sound file when anyFormat
        bool anyFormat = false;  // any format libsndfile reads, not only WAV
        bool stopped = false;    // a stop came while the file was read
    };
    ChosenSound PrepareSound();
    void Replace(ChosenSound& chosen, const QString& sound, const QString& reason);
    // Rings the sound on the machine's own speaker too, when the default output is worn
    // (headphones, a headset, Bluetooth) and the speaker is a sink of its own; ends when
    // m_speakerStop is set. Empty when no thread could be made.
    std::thread StartSpeaker(const ChosenSound& chosen);

    Context m_context;
    CActionRecord m_record;  // a copy: the caller's record may change while the sound plays
    SoundFailure m_failure = SOUND_FAILURE_NONE;
    std::optional<SoundReplacement> m_replacement;
    // Set once the default output's sound has ended (played, stopped or failed).
    std::atomic<uint32_t> m_speakerStop{0};
};
