// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

struct DBusConnection;

// The media players of the session bus (MPRIS: the names org.mpris.MediaPlayer2.*), reached
// through a private libdbus connection of this object's own, which only the thread that made
// the object uses. Every call gives up after CALL_TIMEOUT_MS, so a player that hangs costs
// that much and no more; the calls block, so they belong on a worker thread, never on the
// user-interface thread.
class CMediaPlayers
{
public:
    static constexpr int CALL_TIMEOUT_MS = 200;
    static constexpr const char* NAME_PREFIX = "org.mpris.MediaPlayer2.";

    // One player: its well-known name and the unique name of the connection that holds it.
    // Commands go to the unique name, so a player that quit and started again is not
    // commanded as the one that was seen.
    struct Player
    {
        QString name;
        QString owner;
    };

    // busAddress: a D-Bus address; empty for the session bus of the environment (none when
    // the session has no bus: one is never started for it).
    explicit CMediaPlayers(const QString& busAddress = {});
    ~CMediaPlayers();
    CMediaPlayers(const CMediaPlayers&) = delete;
    CMediaPlayers& operator=(const CMediaPlayers&) = delete;

    bool IsConnected() const;
    // Every player on the bus now.
    std::vector<Player> List() const;
    // The unique name that holds a well-known name now; empty when nobody does.
    QString OwnerOf(const QString& name) const;
    // The player's PlaybackStatus ("Playing", "Paused", "Stopped"); empty when it did not
    // answer in time or is gone.
    QString Status(const Player& player) const;
    bool Pause(const Player& player) const;
    bool Play(const Player& player) const;

private:
    DBusConnection* m_bus = nullptr;
};
