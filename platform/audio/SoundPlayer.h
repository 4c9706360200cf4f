// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CPulseConnection;
class CSoundSource;

// Plays one sound synchronously through the audio server: the call returns when the sound has
// been heard to its end, when a stop was asked for, or at once when the sound cannot be
// played. Unplayable sources (missing files, data that is not a sound, no server) fail
// quietly, with the reason in the result for whoever wants to tell the user. A stop is seen
// within a few milliseconds and drops what is still queued at the server, so the sound ends
// at once.
class CSoundPlayer
{
public:
    enum class Result
    {
        PLAYED,      // played to its end
        STOPPED,     // cut off by a stop
        FAILED,      // the server refused the stream, or went away or hung while it played
        NO_SERVER,   // no sound server could be reached
        UNPLAYABLE,  // the source is missing or is not a sound that can be played
    };

    // The full volume word: both channels at 0xFFFF.
    static constexpr uint32_t FULL_VOLUME = 0xFFFFFFFF;

    // server: a PulseAudio server address; empty for the environment's default. kept: a
    // connection opened ahead (see CKeptPulseConnection), played on while it works, so that
    // the first sample goes out without connecting first.
    explicit CSoundPlayer(std::string server = {}, std::shared_ptr<CPulseConnection> kept = {});

    // Plays the source at the stream volume of the volume word (low 16 bits left, high 16 bits
    // right). stop, when given, is watched all along: a nonzero value ends the play.
    Result Play(CSoundSource& source, uint32_t volumeWord,
                const std::atomic<uint32_t>* stop = nullptr);
    Result PlayFile(const QString& path, uint32_t volumeWord,
                    const std::atomic<uint32_t>* stop = nullptr);
    Result PlayMemory(const QByteArray& image, uint32_t volumeWord,
                      const std::atomic<uint32_t>* stop = nullptr);

    // Ends the play in progress on any thread; nothing when none is in progress.
    void Stop();

    // The name the stream carries on the server (media.name); empty: "Alarm". The stream is
    // always an alarm to the server's policy (media.role=alarm, event.id
    // alarm-clock-elapsed), so that its role-based ducking knows it.
    void SetStreamName(const QString& name) { m_streamName = name; }
    // A rise from silence to the stream's volume over seconds (0: none), on a curve in dB;
    // the next play goes on from where the last one left it, so repeats keep the level.
    void SetRise(double seconds)
    {
        m_riseSeconds = seconds;
        m_risePlayed = 0;
    }
    // The sink the next plays go to; empty: the server's default.
    void SetSink(std::string sink) { m_sink = std::move(sink); }

    static constexpr const char* APPLICATION_ID = "org.tavrel.Tavrel";

private:
    std::string m_server;
    std::shared_ptr<CPulseConnection> m_kept;
    std::atomic<uint32_t> m_stop{0};
    std::mutex m_playMutex;  // one play at a time on one player
    QString m_streamName;
    std::string m_sink;
    double m_riseSeconds = 0;  // 0: no rise
    double m_risePlayed = 0;   // seconds of the rise already written, across plays
};
