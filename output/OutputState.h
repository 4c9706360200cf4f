// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/SoundFailure.h"
#include "platform/window/Window.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// The device volume settings saved by a volume override: four values of
// "ControlPanel\Volume" and four of "ControlPanel\Notifications\ShellOverrides". A value that
// could not be read holds its not-read marker and is never written back.
struct SavedVolumeSettings
{
    static constexpr uint32_t NOT_READ = 0xFFFFFFFF;  // Mute, Screen, Key, Mode, ...
    static constexpr uint32_t VOLUME_NOT_READ = 2;    // Volume, SavedVolume

    uint32_t mute = 7;
    uint32_t volume = 0xFFFFFFFF;
    uint32_t screen = 1;
    uint32_t key = 1;
    uint32_t mode = 0;
    uint32_t savedVolume = 0xFFFFFFFF;
    uint32_t savedScreen = 1;
    uint32_t savedKey = 1;

    // The sink as the override left it, read back once the action's volume was applied. A
    // sink that shows something else when the override ends was changed by the user meanwhile,
    // and their change stays. Unknown when the sink could not be read then.
    bool sinkKnown = false;
    uint32_t sinkVolume = 0;  // volume word
    bool sinkMuted = false;

    // The other streams of the sink, lowered for the alert by as much as the sink was raised
    // (or muted, where the sink was muted), so that they keep the loudness they had. Each is
    // given back only while it still shows what the override set.
    struct LoweredStream
    {
        uint32_t index = 0;    // the server's number of the stream
        uint32_t saved = 0;    // its volume word before the alert
        uint32_t lowered = 0;  // its volume word as the override left it
        bool mutedForAlert = false;  // muted rather than lowered
    };
    std::vector<LoweredStream> lowered;
};

// The alarm output's process-wide state, shared by every alert runner of the process (the
// application's and the dialogs' previews). The flags are 32-bit words written whole and read
// without locks; the start and end of an alert, which change several of them together, go
// through the methods below. The application makes one (Process()); a test makes a fresh one.
class COutputState
{
public:
    static COutputState& Process();

    std::atomic<uint32_t> m_soundPlaying{0};      // a sound worker is inside its play loop
    std::atomic<uint32_t> m_stopRequested{0};     // StopOutput was called for this alert
    std::atomic<uint32_t> m_outputActive{0};      // from PlayAction until the waiter is done
    std::atomic<uint32_t> m_volumeOverridden{0};  // the device volume is replaced
    // The settings an override saved. Read and written, with the store's recovery record of
    // them, only under m_savedMutex: by the sound worker (two never run at once, as a restart
    // waits for them) and by the start-up recovery on the user-interface thread, which may
    // meet the sound of an end point that passed while the program was not running.
    SavedVolumeSettings m_saved;
    std::mutex m_savedMutex;
    // The media players an alert paused are recorded in the store (CPlayerPause); a record
    // that a run which died left behind is finished once per run, by the start-up or by the
    // first alert. Both, and an alert's pause and play, go under m_playersMutex.
    std::mutex m_playersMutex;
    bool m_playersRecovered = false;

    // Starts an alert of the owner: clears the stop request, sets output active and counts the
    // alert's workers as running. Returns the alert's number.
    uint64_t BeginAlert(HWND owner);
    // A forced restart by the owner is waiting for the running alert's workers: when that
    // alert ends meanwhile, its end is not reported to the same owner and output active stays
    // set for the alert that follows. CancelRestart withdraws it when the restart gives up.
    void PrepareRestart(HWND owner);
    void CancelRestart();
    // The alert's workers have all ended.
    void WorkersEnded();
    // Ends the alert: clears the stop request and output active, unless a newer alert has
    // begun meanwhile. Returns whether the owner should hear of the end: not when a newer alert
    // of the same owner took its place (that one reports its own end).
    bool EndAlert(uint64_t alert, HWND owner);
    // Waits until no alert's workers run; false on time-out.
    bool WaitWorkersIdle(std::chrono::milliseconds timeout);

    // What the alarm's stream is called on the sound server (the count's text as last
    // shown), so that the desktop's volume control names it; empty gives a name of its own.
    void SetAlertName(const QString& name);
    QString AlertName() const;

    // The sound the built-in one replaces in the running alert, told as soon as it is known
    // (WM_ALERT_SOUND_REPLACED), so that a notice shown while it rings can name it. Taking it
    // empties the slot; a new alert empties it too.
    void SetSoundReplacement(const SoundReplacement& replacement);
    std::optional<SoundReplacement> TakeSoundReplacement();

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    uint64_t m_currentAlert = 0;
    HWND m_currentOwner = 0;
    int m_runningAlerts = 0;  // alerts whose workers have not all ended
    bool m_restartPending = false;
    HWND m_restartOwner = 0;
    mutable std::mutex m_nameMutex;
    QString m_alertName;
    std::optional<SoundReplacement> m_replacement;
};
