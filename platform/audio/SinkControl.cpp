// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SinkControl.h"

#include "platform/audio/PulseConnection.h"
#include "platform/audio/VolumeWord.h"

#include "platform/audio/AudioLibraries.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Each step has its own limit, so the waits add up: Read can wait 2 s for a kept connection, 2 s
// for a new one and 2 s for each of two queries, about 8 s in all at worst.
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
    uint32_t index = 0;
};

// A stream as the input list brings it back.
struct InputInfo
{
    uint32_t index = 0;
    uint32_t sink = 0;
    pa_cvolume volume{};
    pa_channel_map map{};
    bool muted = false;
};

struct InputQuery
{
    CPulseConnection* connection = nullptr;
    std::mutex mutex;
    bool done = false;
    std::vector<InputInfo> inputs;
};

// Runs on the main loop thread, once for each stream and once more with eol set. The entry is
// copied because libpulse's info lives only for the length of the callback.
void OnInputInfo(pa_context*, const pa_sink_input_info* info, int eol, void* user)
{
    auto* query = static_cast<InputQuery*>(user);
    {
        std::lock_guard lock(query->mutex);
        if (eol)
            query->done = true;
        else if (info)
            query->inputs.push_back(
                {info->index, info->sink, info->volume, info->channel_map, info->mute != 0});
    }
    // Called after the query's mutex is released. A waiter tests its condition with the
    // connection's wait mutex held and then takes the query's mutex; Notify takes the wait mutex,
    // so calling it inside the block would lock in the opposite order and could deadlock.
    query->connection->Notify();
}

void OnServerInfo(pa_context*, const pa_server_info* info, void* user)
{
    auto* query = static_cast<SinkQuery*>(user);
    {
        std::lock_guard lock(query->mutex);
        // A server without a default sink leaves the name empty, which QuerySink treats as
        // failure; haveServer only says that the reply came, so the wait ends at once.
        if (info && info->default_sink_name)
            query->defaultSink = info->default_sink_name;
        query->haveServer = true;
    }
    query->connection->Notify();
}

void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* user)
{
    auto* query = static_cast<SinkQuery*>(user);
    {
        std::lock_guard lock(query->mutex);
        // eol is negative when the request failed, for instance because the sink has gone. That
        // also sets sinkDone, so the wait ends early, while haveSink stays false and tells the two
        // cases apart.
        if (eol)
            query->sinkDone = true;
        else if (info && !query->haveSink) {
            query->volume = info->volume;
            query->map = info->channel_map;
            query->muted = info->mute != 0;
            query->index = info->index;
            query->haveSink = true;
        }
    }
    query->connection->Notify();
}

// Starts one request under the connection's lock and waits until answered() holds (read
// under the query's mutex) or the time is up; true when it was answered.
template <typename Query, typename Start, typename Answered>
bool Ask(CPulseConnection& connection, Query& query, Start start, Answered answered)
{
    // The lock covers only the start. Kept during the wait, it would stop the loop thread from
    // delivering the reply being waited for.
    connection.Lock();
    pa_operation* op = start(connection.Context());
    connection.Unlock();
    const bool done = connection.WaitUntil(
        [&] {
            std::lock_guard lock(query.mutex);
            return answered();
        },
        QUERY_TIMEOUT);
    // Cancels a request that timed out, so no late callback writes into query, which lives on the
    // caller's stack.
    connection.Release(op);
    return done;
}

// Finds the default sink by name and reads it; the map and volume give the channel layout
// that a volume change must use.
bool QuerySink(CPulseConnection& connection, SinkQuery& query)
{
    query.connection = &connection;
    const bool gotServer = Ask(
        connection, query,
        [&](pa_context* context) {
            return Pulse().pa_context_get_server_info(context, &OnServerInfo, &query);
        },
        [&] { return query.haveServer; });
    std::string name;
    {
        std::lock_guard lock(query.mutex);
        name = query.defaultSink;
    }
    if (!gotServer || name.empty())
        return false;
    // The result is ignored because haveSink decides: an entry that arrived counts even if the end
    // marker did not come in time.
    Ask(
        connection, query,
        [&](pa_context* context) {
            return Pulse().pa_context_get_sink_info_by_name(context, name.c_str(), &OnSinkInfo,
                                                            &query);
        },
        [&] { return query.sinkDone; });
    std::lock_guard lock(query.mutex);
    return query.haveSink;
}

// The streams of the default sink, with their channel layouts.
bool QueryInputs(CPulseConnection& connection, std::vector<InputInfo>& inputs)
{
    // The default sink is looked up first because the server lists the streams of every sink; its
    // index picks the right ones.
    SinkQuery sink;
    if (!QuerySink(connection, sink))
        return false;
    InputQuery query;
    query.connection = &connection;
    const bool answered = Ask(
        connection, query,
        [&](pa_context* context) {
            return Pulse().pa_context_get_sink_input_info_list(context, &OnInputInfo, &query);
        },
        [&] { return query.done; });
    if (!answered)
        return false;
    std::lock_guard lock(query.mutex);
    inputs.clear();
    for (const InputInfo& input : query.inputs) {
        if (input.sink == sink.index)
            inputs.push_back(input);
    }
    return true;
}

struct SinkListQuery
{
    CPulseConnection* connection = nullptr;
    std::mutex mutex;
    bool done = false;
    std::vector<CSinkControl::SinkFacts> sinks;
};

void OnSinkListInfo(pa_context*, const pa_sink_info* info, int eol, void* user)
{
    auto* query = static_cast<SinkListQuery*>(user);
    {
        std::lock_guard lock(query->mutex);
        if (eol) {
            query->done = true;
        } else if (info && info->name) {
            // A property that is not set comes back null, which std::string cannot take; the empty
            // text matches none of the tests made on it.
            auto property = [info](const char* key) {
                const char* value = Pulse().pa_proplist_gets(info->proplist, key);
                return std::string(value ? value : "");
            };
            query->sinks.push_back({info->name, property(PA_PROP_DEVICE_FORM_FACTOR),
                                    property(PA_PROP_DEVICE_BUS),
                                    info->active_port && info->active_port->name
                                        ? std::string(info->active_port->name)
                                        : std::string()});
        }
    }
    query->connection->Notify();
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// Form factor and bus must match exactly, the port name only in part: "analog-output-headphones"
// contains "headphone" and so counts. Case matters in every test.
bool CSinkControl::IsPersonalOutput(const SinkFacts& sink)
{
    for (const char* worn : {"headphone", "headset", "hands-free", "handset"}) {
        if (sink.formFactor == worn)
            return true;
    }
    return sink.bus == "bluetooth" || Contains(sink.activePort, "headphone") ||
           Contains(sink.activePort, "headset");
}

bool CSinkControl::IsBuiltinSpeaker(const SinkFacts& sink)
{
    // Comes first because a built-in sound card may report form factor "internal" while its active
    // port is the headphone one; such a sink counts as personal, not as a speaker.
    if (IsPersonalOutput(sink))
        return false;
    return sink.formFactor == "internal" || sink.formFactor == "speaker" ||
           Contains(sink.activePort, "speaker");
}

// Returns a name only when the default sink is a personal output and another sink is a built-in
// speaker. QuerySink finds the default's name, then the full list supplies the facts to judge it
// by. An empty result covers failure as well as nothing found.
std::string CSinkControl::BuiltinSpeakerBesidePersonalOutput() const
{
    const std::shared_ptr<CPulseConnection> held = Connection();
    if (!held)
        return {};
    CPulseConnection& connection = *held;
    SinkQuery server;
    if (!QuerySink(connection, server))
        return {};
    std::string defaultSink;
    {
        std::lock_guard lock(server.mutex);
        defaultSink = server.defaultSink;
    }
    SinkListQuery query;
    query.connection = &connection;
    const bool answered = Ask(
        connection, query,
        [&](pa_context* context) {
            return Pulse().pa_context_get_sink_info_list(context, &OnSinkListInfo, &query);
        },
        [&] { return query.done; });
    if (!answered)
        return {};
    std::lock_guard lock(query.mutex);
    const auto isDefault = [&](const SinkFacts& sink) { return sink.name == defaultSink; };
    const auto current = std::find_if(query.sinks.begin(), query.sinks.end(), isDefault);
    if (current == query.sinks.end() || !IsPersonalOutput(*current))
        return {};
    for (const SinkFacts& sink : query.sinks) {
        if (!isDefault(sink) && IsBuiltinSpeaker(sink))
            return sink.name;
    }
    return {};
}

CSinkControl::CSinkControl(std::string server, std::shared_ptr<CPulseConnection> kept)
    : m_server(std::move(server)), m_kept(std::move(kept))
{
}

std::shared_ptr<CPulseConnection> CSinkControl::Connection() const
{
    // WaitReady also returns true for a context that was ready once and has since failed, hence
    // the test of Broken. A kept connection that fails either way is passed over for a new one,
    // not repaired.
    if (m_kept && m_kept->WaitReady(CONNECT_TIMEOUT) && !m_kept->Broken())
        return m_kept;
    auto own = std::make_shared<CPulseConnection>(m_server);
    if (!own->Connect(CONNECT_TIMEOUT))
        return nullptr;
    // The caller's pointer is the only owner, so this connection ends when the caller lets go of
    // it.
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
    // query.defaultSink is read without its mutex here: QuerySink has released both requests, so
    // no callback can write to it any more. Addressing the sink by that name keeps the volume on
    // the sink whose channel map it was made for, even if the default changes meanwhile.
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

// No value when the connection or the default sink failed or the list did not arrive in time; a
// default sink without streams gives an empty list instead.
std::optional<std::vector<CSinkControl::Input>> CSinkControl::ReadInputs() const
{
    const std::shared_ptr<CPulseConnection> held = Connection();
    if (!held)
        return std::nullopt;
    std::vector<InputInfo> inputs;
    if (!QueryInputs(*held, inputs))
        return std::nullopt;
    std::vector<Input> result;
    for (const InputInfo& input : inputs)
        result.push_back({input.index, WordFromCVolume(input.volume, input.map), input.muted});
    return result;
}

bool CSinkControl::SetInputVolume(uint32_t index, uint32_t volumeWord) const
{
    const std::shared_ptr<CPulseConnection> held = Connection();
    if (!held)
        return false;
    CPulseConnection& connection = *held;
    std::vector<InputInfo> inputs;
    if (!QueryInputs(connection, inputs))
        return false;
    const auto input = std::find_if(inputs.begin(), inputs.end(),
                                    [index](const InputInfo& i) { return i.index == index; });
    // A stream that has ended or plays on another sink is not in the list, so its volume is left
    // alone.
    if (input == inputs.end())
        return false;
    const pa_cvolume volume = CVolumeFromWord(volumeWord, input->map);
    return connection.RunSuccessOperation(
        [&](CPulseConnection::SuccessCallback done, void* user) {
            return Pulse().pa_context_set_sink_input_volume(connection.Context(), index, &volume,
                                                            done, user);
        },
        QUERY_TIMEOUT);
}

// Unlike SetInputVolume this needs no channel map, so it skips the queries and does not check
// which sink the stream plays on. An index the server does not know makes the operation fail and
// returns false.
bool CSinkControl::SetInputMute(uint32_t index, bool muted) const
{
    const std::shared_ptr<CPulseConnection> held = Connection();
    if (!held)
        return false;
    CPulseConnection& connection = *held;
    return connection.RunSuccessOperation(
        [&](CPulseConnection::SuccessCallback done, void* user) {
            return Pulse().pa_context_set_sink_input_mute(connection.Context(), index,
                                                          muted ? 1 : 0, done, user);
        },
        QUERY_TIMEOUT);
}
