// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/PlayerPause.h"

#include "output/OutputState.h"
#include "platform/store/RegistryStore.h"

#include <chrono>

namespace {

const QString COUNT = QStringLiteral("Players/Count");
const QString PLAYING = QStringLiteral("Playing");
const QString PAUSED = QStringLiteral("Paused");

QString EntryName(size_t n, const char* what)
{
    return QStringLiteral("Players/%1/%2").arg(n).arg(QLatin1String(what));
}

}  // namespace

const QString CPlayerPause::RECOVERY_KEY =
    QStringLiteral("Software\\OLVAN App\\Tavrel\\PausedPlayers");

CPlayerPause::CPlayerPause(CRegistryStore& store, COutputState& state, QString busAddress)
    : m_store(store), m_state(state), m_busAddress(std::move(busAddress))
{
}

void CPlayerPause::SoundEnded()
{
    {
        std::lock_guard lock(m_mutex);
        m_soundEnded = true;
    }
    m_changed.notify_all();
}

void CPlayerPause::Run()
{
    const CMediaPlayers players(m_busAddress);
    if (!players.IsConnected())
        return;
    {
        std::lock_guard lock(m_state.m_playersMutex);
        if (!m_state.m_playersRecovered)
            RecoverLocked(m_store, m_state, players);
        m_state.m_playersRecovered = true;
        PauseThosePlaying(players);
    }
    Watch(players);
    std::lock_guard lock(m_state.m_playersMutex);
    PlayThoseStillPaused(players);
}

void CPlayerPause::PauseThosePlaying(const CMediaPlayers& players)
{
    for (const CMediaPlayers::Player& player : players.List()) {
        {
            std::lock_guard lock(m_mutex);
            // A sound that is over already has nothing left to pause for.
            if (m_soundEnded)
                return;
        }
        if (players.Status(player) != PLAYING)
            continue;
        // Written down before it is paused, so that no crash leaves it paused unrecorded.
        m_paused.push_back(player);
        Persist();
        // A pause that got no answer in time may still be carried out: the player stays on
        // the list, and the end plays it only when it shows itself paused.
        players.Pause(player);
    }
}

void CPlayerPause::Watch(const CMediaPlayers& players)
{
    std::unique_lock lock(m_mutex);
    while (!m_changed.wait_for(lock, std::chrono::milliseconds(WATCH_INTERVAL_MS),
                               [this] { return m_soundEnded; })) {
        lock.unlock();
        const size_t before = m_paused.size();
        std::erase_if(m_paused, [&](const CMediaPlayers::Player& player) {
            const QString status = players.Status(player);
            if (status == PLAYING || (!status.isEmpty() && status != PAUSED))
                return true;  // the user played or stopped it: theirs again
            // No answer: gone or started anew (another connection holds the name), or only
            // slow, which keeps it.
            return status.isEmpty() && players.OwnerOf(player.name) != player.owner;
        });
        if (m_paused.size() != before) {
            std::lock_guard stateLock(m_state.m_playersMutex);
            Persist();
        }
        lock.lock();
    }
}

void CPlayerPause::PlayThoseStillPaused(const CMediaPlayers& players)
{
    for (const CMediaPlayers::Player& player : m_paused) {
        if (players.Status(player) == PAUSED)
            players.Play(player);
    }
    m_paused.clear();
    m_store.DeleteKey(RECOVERY_KEY);
}

void CPlayerPause::Persist()
{
    CStoreBatch batch(m_store);
    m_store.DeleteKey(RECOVERY_KEY);
    for (size_t n = 0; n < m_paused.size(); ++n) {
        m_store.WriteString(RECOVERY_KEY, EntryName(n, "Name"), m_paused[n].name);
        m_store.WriteString(RECOVERY_KEY, EntryName(n, "Owner"), m_paused[n].owner);
    }
    m_store.WriteDword(RECOVERY_KEY, COUNT, uint32_t(m_paused.size()));
}

void CPlayerPause::Recover(CRegistryStore& store, COutputState& state, const QString& busAddress)
{
    std::lock_guard lock(state.m_playersMutex);
    if (state.m_playersRecovered)
        return;
    // Nothing left behind: no need to reach the bus at all.
    if (store.KeyExists(RECOVERY_KEY)) {
        const CMediaPlayers players(busAddress);
        if (!players.IsConnected())
            return;  // a later alert tries again
        RecoverLocked(store, state, players);
    }
    state.m_playersRecovered = true;
}

void CPlayerPause::RecoverLocked(CRegistryStore& store, COutputState&,
                                 const CMediaPlayers& players)
{
    if (!store.KeyExists(RECOVERY_KEY))
        return;
    const uint32_t count = store.ReadDword(RECOVERY_KEY, COUNT).value_or(0);
    for (uint32_t n = 0; n < count; ++n) {
        const std::optional<QString> name = store.ReadString(RECOVERY_KEY, EntryName(n, "Name"));
        const std::optional<QString> owner =
            store.ReadString(RECOVERY_KEY, EntryName(n, "Owner"));
        if (!name || !owner || name->isEmpty() || owner->isEmpty())
            continue;  // an entry the crash cut short
        // Only the same player, still paused: one started anew or played since is not ours.
        const CMediaPlayers::Player player{*name, *owner};
        if (players.OwnerOf(*name) == *owner && players.Status(player) == PAUSED)
            players.Play(player);
    }
    store.DeleteKey(RECOVERY_KEY);
}
