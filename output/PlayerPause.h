// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mpris/MediaPlayers.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <vector>

class COutputState;
class CRegistryStore;

// Other programs' media players fall silent while an alert rings: at its start every player
// of the session bus that is playing is paused, and at the end of its sound exactly those
// are played again. A player the user plays (or stops) during the alert is the user's again
// and is left as they leave it; one that quit or started anew is not touched.
//
// Each player is written into the store before it is paused, so that when the program dies
// during the alert, the next start plays them again: only those still held by the same
// connection and still paused, because a player started anew or one the user played since
// is no longer ours to play. The store's record is read and removed once per run, by the
// start-up's recovery or by the first alert, whichever comes first.
//
// All of it runs on a worker thread of the alert: every bus call gives up after
// CMediaPlayers::CALL_TIMEOUT_MS, and the sound never waits for any of it.
class CPlayerPause
{
public:
    // The store key that holds the paused players while an alert lasts.
    static const QString RECOVERY_KEY;
    // How often the paused players are looked at while the sound plays, in milliseconds.
    static constexpr int WATCH_INTERVAL_MS = 250;

    // busAddress: the bus of the players; empty for the session bus.
    CPlayerPause(CRegistryStore& store, COutputState& state, QString busAddress);

    // The worker's body: pauses the players that play, watches them until SoundEnded, and
    // plays again those still paused by it.
    void Run();
    // The alert's sound has ended (played, stopped or failed); any thread.
    void SoundEnded();

    // At start-up: plays the players that a run which died during its alert left paused.
    // Nothing when this run has already done so, or when an alert of this run has begun.
    // Blocks for up to CALL_TIMEOUT_MS per player: for a worker thread.
    static void Recover(CRegistryStore& store, COutputState& state, const QString& busAddress);

private:
    void PauseThosePlaying(const CMediaPlayers& players);
    void Watch(const CMediaPlayers& players);
    void PlayThoseStillPaused(const CMediaPlayers& players);
    void Persist();
    static void RecoverLocked(CRegistryStore& store, COutputState& state,
                              const CMediaPlayers& players);

    CRegistryStore& m_store;
    COutputState& m_state;
    QString m_busAddress;
    std::vector<CMediaPlayers::Player> m_paused;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_soundEnded = false;
};
