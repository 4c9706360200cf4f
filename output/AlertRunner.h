// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/SoundFailure.h"
#include "platform/audio/SoundFileLoad.h"
#include "platform/audio/AudioUpdate.h"
#include "platform/audio/KeptPulseConnection.h"
#include "platform/window/Window.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CActionRecord;
class CNamedMutex;
class COutputState;
class CRegistryStore;
class CWorkerThread;
class IAlertDevices;

// Runs alerts: the sound, LED and vibration workers of an action record, created suspended
// so that the list is complete before any of them runs, and a waiter that resumes them, waits
// for all of them and then tells the owner window with WM_ACTION_FINISHED. The message's first
// parameter is the SoundFailure of the alert's sound (0 when it was heard, stopped or not
// asked for), so that an end point whose sound could not play still reaches the user; with
// SOUND_FAILURE_REPLACED the second parameter points to the SoundReplacement that says which
// sound failed, valid while the message is handled (the send is synchronous). As soon as the
// built-in sound is to ring in place of the chosen one, the owner is posted
// WM_ALERT_SOUND_REPLACED, with what failed in COutputState::TakeSoundReplacement. Every
// engine has one runner; what says whether an alert runs is the process-wide COutputState
// they share.
class CAlertRunner
{
public:
    static constexpr const char* RESOURCE_MUTEX_NAME = "TL_USE_RESOURCE_MUTEX1.0";
    // How long a restart waits for the previous alert's workers, in milliseconds.
    static constexpr uint32_t RESTART_WAIT_MS = 20000;
    // PlayAction's answer when a forced restart could not take over within that time.
    static constexpr uint32_t RESULT_ALREADY_RUNNING = 0x20000011;

    struct Context
    {
        CRegistryStore* store = nullptr;   // the volume keys of the machine
        COutputState* state = nullptr;     // the process-wide flags
        IAlertDevices* devices = nullptr;  // the LED and vibrator; null: the machine has none
        std::string audioServer;           // PulseAudio server; empty: the environment's
        QString systemSoundFolder;  // where system sounds (type 1) are found; empty: the desktop's
        SoundFileLoad::Calls soundFileCalls;  // how chosen files are read; empty: the system's
    };

    explicit CAlertRunner(Context context);
    // Asks its own running alert to stop and waits for it to end, handling the UI thread's
    // messages meanwhile so that a waiter reporting to a window is never blocked.
    ~CAlertRunner();
    CAlertRunner(const CAlertRunner&) = delete;
    CAlertRunner& operator=(const CAlertRunner&) = delete;

    // Starts the record's outputs and returns at once. With an alert already running: without
    // force nothing happens; with force the running alert is stopped and its workers have
    // ended (at most 20000 ms, else RESULT_ALREADY_RUNNING and nothing starts) before the new
    // ones start. When no worker was needed the end message goes out before this returns.
    // The end message carries the sound's SoundFailure in its first parameter.
    uint32_t PlayAction(const CActionRecord& record, bool force, HWND owner, bool notifyOwner);
    // Requests the end of the running alert; returns at once. The LED and vibrator keep the
    // state they were given.
    void StopOutput();
    bool IsOutputActive() const;

    // Takes the resource mutex and waits until no alert's workers run, within the time; false
    // (and nothing held) otherwise. The counting engine takes it before a start.
    bool WaitResourceMutex(uint32_t timeoutMs);
    void ReleaseResourceMutex();

    // Opens the connection to the audio server for a sound to come (a count with a sound
    // started) and keeps it, so that the alert only writes samples; ReleaseSound lets it go
    // (the count stopped). An alert that took it keeps it until its sound has ended.
    void PrepareSound();
    void ReleaseSound();
    bool HoldsSoundConnection() const;

    CAudioUpdate& Audio() { return m_audio; }

    // At start-up: plays again, on a thread of the runner's, the media players that a run
    // which died during its alert left paused (CPlayerPause::Recover). Returns at once.
    void RecoverPlayers();

private:
    struct Alert;
    // What the end of one alert tells, and to whom.
    struct AlertEnd
    {
        uint64_t alertNumber = 0;
        HWND owner = 0;
        bool notifyOwner = false;
        SoundFailure soundFailure = SOUND_FAILURE_NONE;
        std::optional<SoundReplacement> replacement;  // with SOUND_FAILURE_REPLACED
    };

    void ReapFinished();
    // Ends an alert whose workers have all ended or never ran: clears the flags, gives back
    // the resource mutex when the caller still holds it, and tells the owner, unless a newer
    // alert of the same owner took its place. Runs on the waiter or on the caller's thread.
    static void FinishAlert(COutputState& state, const AlertEnd& end, CNamedMutex* heldMutex);

    Context m_context;
    CAudioUpdate m_audio;
    CKeptPulseConnection m_keptConnection;
    std::shared_ptr<CNamedMutex> m_resourceMutex;
    std::list<std::unique_ptr<Alert>> m_alerts;  // alerts of this runner whose waiter runs
    std::thread m_playerRecovery;
};
