// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SoundPlayer.h"

#include "platform/audio/PulseConnection.h"
#include "platform/audio/SoundSource.h"
#include "platform/audio/VolumeWord.h"

#include "platform/audio/AudioLibraries.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::chrono::milliseconds CONNECT_TIMEOUT(3000);
// A play that makes no progress for this long is taken as a hung server.
constexpr std::chrono::milliseconds STALL_TIMEOUT(3000);
// The audio queued at the server, in milliseconds. A stop does not wait for it to play out
// (disconnecting drops it), so it can be long enough to ride out a busy machine without a
// gap in the sound.
constexpr uint32_t TARGET_LENGTH_MS = 150;
constexpr uint32_t MIN_REQUEST_MS = 20;

// The state of one play, shared between the calling thread and the main loop thread. The
// fields the callbacks change are atomics, so the caller polls them without the loop lock.
struct PlayStream
{
    CPulseConnection* connection = nullptr;
    CSoundSource* source = nullptr;
    pa_stream* stream = nullptr;
    pa_operation* drain = nullptr;  // main loop thread only
    std::vector<int16_t> buffer;    // main loop thread only
    std::atomic<bool> ready{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> drained{false};
    std::atomic<int64_t> lastProgress{0};  // steady clock, in nanoseconds
    double riseSeconds = 0;   // main loop thread only
    double risePlayed = 0;    // seconds written so far, counting earlier plays

    void Touch() { lastProgress = std::chrono::steady_clock::now().time_since_epoch().count(); }
};

void OnDrained(pa_stream*, int success, void* user)
{
    auto* play = static_cast<PlayStream*>(user);
    if (success)
        play->drained = true;
    else
        play->failed = true;
    play->connection->Notify();
}

void OnStreamState(pa_stream* stream, void* user)
{
    auto* play = static_cast<PlayStream*>(user);
    switch (Pulse().pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        play->ready = true;
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        play->failed = true;
        break;
    default:
        break;
    }
    play->connection->Notify();
}

// The rise's curve: from -60 dB (silence to the ear) to 0 dB, even in decibels, applied to
// the samples as they are written, a few ms at a time.
void ApplyRise(PlayStream& play, size_t frames)
{
    const size_t channels = size_t(play.source->Channels());
    const double rate = play.source->SampleRate();
    constexpr size_t STEP = 64;  // frames of one gain
    for (size_t f = 0; f < frames; f += STEP) {
        const double t = play.risePlayed + double(f) / rate;
        const double gain = t >= play.riseSeconds
                                ? 1.0
                                : (t <= 0 ? 0.0 : std::pow(10.0, -3.0 * (1.0 - t / play.riseSeconds)));
        const size_t end = std::min(frames, f + STEP) * channels;
        for (size_t i = f * channels; i < end; ++i)
            play.buffer[i] = int16_t(std::lround(play.buffer[i] * gain));
    }
    play.risePlayed += double(frames) / rate;
}

// Feeds the server what it asks for; at the end of the data, drains the stream so the call
// returns only when the last sample has been played.
void OnWritable(pa_stream* stream, size_t bytes, void* user)
{
    auto* play = static_cast<PlayStream*>(user);
    if (play->drain || play->failed)
        return;
    play->Touch();
    const size_t frameBytes = sizeof(int16_t) * size_t(play->source->Channels());
    size_t frames = bytes / frameBytes;
    while (frames > 0) {
        const size_t chunk = std::min<size_t>(frames, 4096);
        play->buffer.resize(chunk * size_t(play->source->Channels()));
        const int64_t got = play->source->Read(play->buffer.data(), int64_t(chunk));
        if (got <= 0)
            break;
        if (play->riseSeconds > 0 && play->risePlayed < play->riseSeconds)
            ApplyRise(*play, size_t(got));
        if (Pulse().pa_stream_write(stream, play->buffer.data(), size_t(got) * frameBytes, nullptr,
                                    0, PA_SEEK_RELATIVE) < 0) {
            play->failed = true;
            play->connection->Notify();
            return;
        }
        frames -= size_t(got);
        if (size_t(got) < chunk)
            break;
    }
    if (frames > 0) {
        // The data ended: nothing more will be written.
        play->drain = Pulse().pa_stream_drain(stream, &OnDrained, play);
        if (!play->drain) {
            play->failed = true;
            play->connection->Notify();
        }
    }
}

}  // namespace

CSoundPlayer::CSoundPlayer(std::string server, std::shared_ptr<CPulseConnection> kept)
    : m_server(std::move(server)), m_kept(std::move(kept))
{
}

void CSoundPlayer::Stop()
{
    m_stop = 1;
}

CSoundPlayer::Result CSoundPlayer::PlayFile(const QString& path, uint32_t volumeWord,
                                            const std::atomic<uint32_t>* stop)
{
    std::unique_ptr<CSoundSource> source = CSoundSource::OpenFile(path);
    return source ? Play(*source, volumeWord, stop) : Result::UNPLAYABLE;
}

CSoundPlayer::Result CSoundPlayer::PlayMemory(const QByteArray& image, uint32_t volumeWord,
                                              const std::atomic<uint32_t>* stop)
{
    std::unique_ptr<CSoundSource> source = CSoundSource::OpenMemory(image);
    return source ? Play(*source, volumeWord, stop) : Result::UNPLAYABLE;
}

CSoundPlayer::Result CSoundPlayer::Play(CSoundSource& source, uint32_t volumeWord,
                                        const std::atomic<uint32_t>* stop)
{
    std::lock_guard playLock(m_playMutex);
    m_stop = 0;
    // Either stop ends the play: the caller's flag or Stop() on this player.
    auto stopAsked = [&] { return m_stop.load() != 0 || (stop && stop->load() != 0); };
    if (stopAsked())
        return Result::STOPPED;

    // Connecting watches the stop as well: a stop during a slow connect must not wait. A kept
    // connection that the server dropped is replaced by one of this play's own.
    std::shared_ptr<CPulseConnection> held;
    if (m_kept && m_kept->WaitReady(CONNECT_TIMEOUT, stopAsked) && !m_kept->Broken())
        held = m_kept;
    if (!held && !stopAsked()) {
        held = std::make_shared<CPulseConnection>(m_server);
        if (!held->Connect(CONNECT_TIMEOUT, stopAsked))
            held.reset();
    }
    if (!held)
        return stopAsked() ? Result::STOPPED : Result::NO_SERVER;
    CPulseConnection& connection = *held;

    pa_sample_spec sampleFormat;
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = uint32_t(source.SampleRate());
    sampleFormat.channels = uint8_t(source.Channels());
    if (!Pulse().pa_sample_spec_valid(&sampleFormat))
        return Result::UNPLAYABLE;
    pa_channel_map map;
    if (!Pulse().pa_channel_map_init_extend(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT))
        return Result::UNPLAYABLE;
    const pa_cvolume volume = CVolumeFromWord(volumeWord, map);

    PlayStream play;
    play.connection = &connection;
    play.source = &source;
    play.riseSeconds = m_riseSeconds;
    play.risePlayed = m_risePlayed;
    play.Touch();

    const uint32_t bytesPerMs = uint32_t(Pulse().pa_bytes_per_second(&sampleFormat) / 1000);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = std::max<uint32_t>(bytesPerMs * TARGET_LENGTH_MS, 256);
    attr.prebuf = uint32_t(-1);
    attr.minreq = std::max<uint32_t>(bytesPerMs * MIN_REQUEST_MS, 64);
    attr.fragsize = uint32_t(-1);

    const QByteArray name =
        m_streamName.isEmpty() ? QByteArrayLiteral("Alarm") : m_streamName.toUtf8();
    connection.Lock();
    pa_proplist* properties = Pulse().pa_proplist_new();
    if (properties) {
        Pulse().pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "alarm");
        Pulse().pa_proplist_sets(properties, PA_PROP_EVENT_ID, "alarm-clock-elapsed");
        Pulse().pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, name.constData());
        Pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, APPLICATION_ID);
    }
    play.stream = Pulse().pa_stream_new_with_proplist(connection.Context(), name.constData(),
                                                      &sampleFormat, &map, properties);
    if (properties)
        Pulse().pa_proplist_free(properties);
    if (play.stream) {
        Pulse().pa_stream_set_state_callback(play.stream, &OnStreamState, &play);
        Pulse().pa_stream_set_write_callback(play.stream, &OnWritable, &play);
        // A stream sent to a sink of its choice stays there: when that sink goes, the stream
        // ends rather than ring on whatever output the server picks.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY |
                                             (m_sink.empty() ? 0 : PA_STREAM_DONT_MOVE));
        if (Pulse().pa_stream_connect_playback(play.stream,
                                               m_sink.empty() ? nullptr : m_sink.c_str(), &attr,
                                               flags, &volume, nullptr) < 0)
            play.failed = true;
    }
    connection.Unlock();
    if (!play.stream)
        return Result::FAILED;

    Result result = Result::FAILED;
    for (;;) {
        connection.WaitUntil([&] { return play.drained || play.failed.load(); }, STALL_TIMEOUT / 10,
                             stopAsked);
        if (play.drained) {
            result = Result::PLAYED;
            break;
        }
        if (stopAsked()) {
            result = Result::STOPPED;
            break;
        }
        if (play.failed || connection.Broken())
            break;
        const auto idle =
            std::chrono::steady_clock::now().time_since_epoch().count() - play.lastProgress.load();
        // While draining the server asks for nothing more; the drain itself is bounded by
        // the short queue, so only a stall before it counts.
        if (std::chrono::nanoseconds(idle) > STALL_TIMEOUT)
            break;
    }

    // Disconnecting the stream drops what is still queued at the server, which is what makes a
    // stop immediate; the connection itself may be kept for the next sound.
    connection.Lock();
    Pulse().pa_stream_set_state_callback(play.stream, nullptr, nullptr);
    Pulse().pa_stream_set_write_callback(play.stream, nullptr, nullptr);
    if (play.drain) {
        Pulse().pa_operation_cancel(play.drain);
        Pulse().pa_operation_unref(play.drain);
        play.drain = nullptr;
    }
    Pulse().pa_stream_disconnect(play.stream);
    Pulse().pa_stream_unref(play.stream);
    connection.Unlock();
    // The next play goes on with the rise from here (up to 150 ms ahead of what was heard).
    m_risePlayed = play.risePlayed;
    return result;
}
