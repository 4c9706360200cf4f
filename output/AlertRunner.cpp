// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/AlertRunner.h"

#include "output/ActionRecord.h"
#include "output/AlertDevices.h"
#include "output/OutputState.h"
#include "output/PlayerPause.h"
#include "output/SoundWorker.h"
#include "output/WorkerThread.h"
#include "platform/sync/NamedObjects.h"

#include <chrono>
#include <system_error>

// One alert of this runner: its workers in the order they were started, its sound worker
// (whose failure the end reports) and its waiter.
struct CAlertRunner::Alert
{
    std::vector<std::unique_ptr<CWorkerThread>> workers;
    std::shared_ptr<CSoundWorker> sound;
    std::thread waiter;
    std::atomic<bool> done{false};
};

CAlertRunner::CAlertRunner(Context context)
    : m_context(std::move(context)), m_audio(*m_context.store, CSinkControl(m_context.audioServer)),
      m_keptConnection(m_context.audioServer),
      m_resourceMutex(CNamedMutex::Open(RESOURCE_MUTEX_NAME))
{
}

void CAlertRunner::RecoverPlayers()
{
    if (m_playerRecovery.joinable())
        return;
    try {
        m_playerRecovery = std::thread(
            [store = m_context.store, state = m_context.state] {
                CPlayerPause::Recover(*store, *state, QString());
            });
    } catch (const std::system_error&) {
        // Without a thread the first alert of this run finishes the record instead.
    }
}

void CAlertRunner::PrepareSound()
{
    m_keptConnection.Open();
}

void CAlertRunner::ReleaseSound()
{
    m_keptConnection.Close();
}

bool CAlertRunner::HoldsSoundConnection() const
{
    return m_keptConnection.IsOpen();
}

CAlertRunner::~CAlertRunner()
{
    bool running = false;
    for (const auto& alert : m_alerts)
        running |= !alert->done;
    if (running)
        StopOutput();
    for (;;) {
        bool allDone = true;
        for (const auto& alert : m_alerts)
            allDone &= alert->done.load();
        if (allDone)
            break;
        PumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (const auto& alert : m_alerts)
        alert->waiter.join();
    // Its calls give up within their short time-outs.
    if (m_playerRecovery.joinable())
        m_playerRecovery.join();
}

void CAlertRunner::ReapFinished()
{
    for (auto it = m_alerts.begin(); it != m_alerts.end();) {
        if ((*it)->done) {
            (*it)->waiter.join();
            it = m_alerts.erase(it);
        } else {
            ++it;
        }
    }
}

bool CAlertRunner::WaitResourceMutex(uint32_t timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    if (!m_resourceMutex->Lock(timeoutMs))
        return false;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    const auto left = std::chrono::milliseconds(timeoutMs) - spent;
    if (!m_context.state->WaitWorkersIdle(std::max(left, std::chrono::milliseconds(0)))) {
        m_resourceMutex->Unlock();
        return false;
    }
    return true;
}

void CAlertRunner::ReleaseResourceMutex()
{
    m_resourceMutex->Unlock();
}

void CAlertRunner::StopOutput()
{
    // The sound worker's player watches this flag and cuts its play short within a few
    // milliseconds; the pattern workers see it after their current slice.
    m_context.state->m_stopRequested = 1;
}

bool CAlertRunner::IsOutputActive() const
{
    return m_context.state->m_outputActive != 0;
}

void CAlertRunner::FinishAlert(COutputState& state, const AlertEnd& end, CNamedMutex* heldMutex)
{
    state.WorkersEnded();
    const bool tell = state.EndAlert(end.alertNumber, end.owner);
    // The mutex goes before the owner hears of the end: the owner may start the next count.
    if (heldMutex)
        heldMutex->Unlock();
    if (tell && end.notifyOwner && IsWindow(end.owner))
        SendMessage(end.owner, WM_ACTION_FINISHED, end.soundFailure,
                    end.replacement ? reinterpret_cast<LPARAM>(&*end.replacement) : 0);
}

uint32_t CAlertRunner::PlayAction(const CActionRecord& record, bool force, HWND owner,
                                  bool notifyOwner)
{
    COutputState& state = *m_context.state;
    ReapFinished();
    const bool restart = state.m_outputActive != 0;
    if (restart) {
        if (!force)
            return 0;
        state.PrepareRestart(owner);
        StopOutput();
    }
    // A restart never runs beside the workers of the alert before it: they have seen the
    // stop request and end within a slice, and the new alert starts only after that.
    if (!WaitResourceMutex(RESTART_WAIT_MS)) {
        if (restart)
            state.CancelRestart();
        return RESULT_ALREADY_RUNNING;
    }

    const AlertEnd end{state.BeginAlert(owner), owner, notifyOwner, SOUND_FAILURE_NONE, {}};
    auto alert = std::make_unique<Alert>();
    auto addWorker = [&](std::function<void()> body) {
        try {
            alert->workers.push_back(std::make_unique<CWorkerThread>(std::move(body)));
            return true;
        } catch (const std::system_error&) {
            // A thread that cannot be created is skipped; the rest of the alert runs.
            return false;
        }
    };

    if (record.m_playMode & CActionRecord::PLAY_SOUND) {
        CSoundWorker::Context context{m_context.store,
                                      &state,
                                      &m_audio,
                                      m_context.audioServer,
                                      m_context.systemSoundFolder,
                                      m_keptConnection.Take(),
                                      m_context.soundFileCalls,
                                      [owner, notifyOwner] {
                                          // Posted, not sent: the sound goes on at once.
                                          if (notifyOwner)
                                              PostMessage(owner, WM_ALERT_SOUND_REPLACED);
                                      }};
        auto worker = std::make_shared<CSoundWorker>(std::move(context), record);
        // Other players are paused beside the sound, never before it: the sound does not
        // wait for any player to answer.
        std::shared_ptr<CPlayerPause> pause;
        if (record.m_pausePlayers && record.m_soundType != CActionRecord::SOUND_NONE &&
            record.m_repeatCount > 0)
            pause = std::make_shared<CPlayerPause>(*m_context.store, state, QString());
        if (addWorker([worker, pause] {
                worker->Run();
                if (pause)
                    pause->SoundEnded();
            })) {
            alert->sound = worker;
            if (pause)
                addWorker([pause] { pause->Run(); });
        }
    }
    auto stopRequested = [&state] { return state.m_stopRequested.load() != 0; };
    if (m_context.devices) {
        if (record.m_playMode & CActionRecord::PLAY_LED) {
            if (auto body = m_context.devices->BeginDeviceAction(IAlertDevices::ROLE_LED, record,
                                                                 stopRequested))
                addWorker(std::move(body));
        }
        if (record.m_playMode & CActionRecord::PLAY_VIBRATION) {
            if (auto body = m_context.devices->BeginDeviceAction(IAlertDevices::ROLE_VIBRATOR,
                                                                 record, stopRequested))
                addWorker(std::move(body));
        }
    }

    if (alert->workers.empty()) {
        FinishAlert(state, end, m_resourceMutex.get());
        return 0;
    }

    Alert* running = alert.get();
    try {
        running->waiter = std::thread([running, &state, end] {
            for (auto& worker : running->workers)
                worker->Resume();
            for (auto& worker : running->workers)
                worker->Join();
            AlertEnd ended = end;
            if (running->sound) {
                ended.soundFailure = running->sound->Failure();
                ended.replacement = running->sound->Replacement();
            }
            FinishAlert(state, ended, nullptr);
            running->done = true;
        });
    } catch (const std::system_error&) {
        // Without a waiter the workers never run: dropping them ends them unstarted.
        alert->workers.clear();
        FinishAlert(state, end, m_resourceMutex.get());
        return 0;
    }
    m_alerts.push_back(std::move(alert));
    ReleaseResourceMutex();
    return 0;
}
