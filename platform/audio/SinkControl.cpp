/*
 * Reads and changes the volume and mute of the server's default sink. Each public call obtains a
 * connection, asks the server for the default sink's name, then asks for that sink's details, and
 * only then reports or changes anything. The answers arrive on the main loop thread in a SinkQuery
 * that lives on the caller's stack, so each operation is released before the query goes away.
 */
#include "platform/audio/SinkControl.h"

#include "platform/audio/PulseConnection.h"
#include "platform/audio/VolumeWord.h"

#include "platform/audio/AudioLibraries.h"

#include <mutex>

namespace {

// These limits bound each step, not a whole call: SetVolume may wait for the kept connection, a
// new one, two queries and the change itself, close to 10 seconds at worst.
constexpr std::chrono::milliseconds CONNECT_TIMEOUT(2000);
constexpr std::chrono::milliseconds QUERY_TIMEOUT(2000);

// What the sink queries bring back, filled on the main loop thread.
struct SinkQuery
{
    CPulseConnection* connection = nullptr;
    std::mutex mutex;
    std::string defaultSink;
    bool haveServer = false;
    bool haveSink = false;
    bool sinkDone = false;
    pa_cvolume volume{};
    pa_channel_map map{};
    bool muted = false;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* user)
{
    auto* query = static_cast<SinkQuery*>(user);
    {
        std::lock_guard lock(query->mutex);
        if (info && info->default_sink_name)
            query->defaultSink = info->default_sink_name;
        // Set even when no default sink was named, so the waiter ends at once and QuerySink fails
        // on the empty name instead of timing out.
        query->haveServer = true;
    }
    // The query mutex must be free here: a waiter takes the wait mutex and then the query mutex,
    // so calling Notify while holding the latter could deadlock.
    query->connection->Notify();
}

void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* user)
{
    auto* query = static_cast<SinkQuery*>(user);
    {
        std::lock_guard lock(query->mutex);
        // libpulse calls this once with the sink and once more with eol set, or only with eol set
        // when the lookup fails. The end mark alone therefore does not mean a sink was found.
        if (eol)
            query->sinkDone = true;
        else if (info && !query->haveSink) {
            query->volume = info->volume;
            query->map = info->channel_map;
            query->muted = info->mute != 0;
            query->haveSink = true;
        }
    }
    query->connection->Notify();
}

// Finds the default sink by name and reads it; the map and volume give the channel layout
// that a volume change must use.
bool QuerySink(CPulseConnection& connection, SinkQuery& query)
{
    query.connection = &connection;
    connection.Lock();
    pa_operation* op =
        Pulse().pa_context_get_server_info(connection.Context(), &OnServerInfo, &query);
    connection.Unlock();
    const bool gotServer = connection.WaitUntil(
        [&] {
            std::lock_guard lock(query.mutex);
            return query.haveServer;
        },
        QUERY_TIMEOUT);
    // Released even after a time-out, so a late answer cannot write into the query once the caller
    // has returned.
    connection.Release(op);
    std::string name;
    {
        std::lock_guard lock(query.mutex);
        name = query.defaultSink;
    }
    if (!gotServer || name.empty())
        return false;
    connection.Lock();
    op = Pulse().pa_context_get_sink_info_by_name(connection.Context(), name.c_str(), &OnSinkInfo,
                                                  &query);
    connection.Unlock();
    connection.WaitUntil(
        [&] {
            std::lock_guard lock(query.mutex);
            return query.sinkDone;
        },
        QUERY_TIMEOUT);
    connection.Release(op);
    std::lock_guard lock(query.mutex);
    return query.haveSink;
}

}  // namespace

CSinkControl::CSinkControl(std::string server, std::shared_ptr<CPulseConnection> kept)
    : m_server(std::move(server)), m_kept(std::move(kept))
{
}

std::shared_ptr<CPulseConnection> CSinkControl::Connection() const
{
    // The ready flag stays set after a connection drops, so WaitReady alone would accept a dead
    // one; Broken filters it out.
    if (m_kept && m_kept->WaitReady(CONNECT_TIMEOUT) && !m_kept->Broken())
        return m_kept;
    auto own = std::make_shared<CPulseConnection>(m_server);
    if (!own->Connect(CONNECT_TIMEOUT))
        return nullptr;
    return own;
}

std::optional<CSinkControl::State> CSinkControl::Read() const
{
    const std::shared_ptr<CPulseConnection> held = Connection();
    if (!held)
        return std::nullopt;
    CPulseConnection& connection = *held;
    SinkQuery query;
    if (!QuerySink(connection, query))
        return std::nullopt;
    std::lock_guard lock(query.mutex);
    return State{WordFromCVolume(query.volume, query.map), query.muted};
}

bool CSinkControl::SetVolume(uint32_t volumeWord) const
{
    const std::shared_ptr<CPulseConnection> held = Connection();
    if (!held)
        return false;
    CPulseConnection& connection = *held;
    SinkQuery query;
    if (!QuerySink(connection, query))
        return false;
    pa_cvolume volume;
    {
        std::lock_guard lock(query.mutex);
        volume = CVolumeFromWord(volumeWord, query.map);
    }
    // The start function runs before RunSuccessOperation returns, so capturing the local volume
    // and query by reference is enough.
    return connection.RunSuccessOperation(
        [&](CPulseConnection::SuccessCallback done, void* user) {
            return Pulse().pa_context_set_sink_volume_by_name(
                connection.Context(), query.defaultSink.c_str(), &volume, done, user);
        },
        QUERY_TIMEOUT);
}

bool CSinkControl::SetMute(bool muted) const
{
    const std::shared_ptr<CPulseConnection> held = Connection();
    if (!held)
        return false;
    CPulseConnection& connection = *held;
    SinkQuery query;
    if (!QuerySink(connection, query))
        return false;
    return connection.RunSuccessOperation(
        [&](CPulseConnection::SuccessCallback done, void* user) {
            return Pulse().pa_context_set_sink_mute_by_name(
                connection.Context(), query.defaultSink.c_str(), muted ? 1 : 0, done, user);
        },
        QUERY_TIMEOUT);
}
