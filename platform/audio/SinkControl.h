// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The machine's audio output as the program sees it: the volume and mute of the server's
// default sink. Each call opens a short connection of its own, so a server that came or went
// since the last call is simply found or not found; given a kept connection, the calls use
// that one while it works.
class CPulseConnection;

class CSinkControl
{
public:
    struct State
    {
        uint32_t volume = 0;  // volume word: low 16 bits left, high 16 bits right
        bool muted = false;
    };

    // server: a PulseAudio server address; empty for the environment's default.
    // kept: a connection opened ahead (see CKeptPulseConnection), used while it works.
    explicit CSinkControl(std::string server = {}, std::shared_ptr<CPulseConnection> kept = {});

    // The default sink's state, or none when there is no server or no sink.
    std::optional<State> Read() const;
    // Sets the default sink's volume or mute; false when the server refused or is missing.
    bool SetVolume(uint32_t volumeWord) const;
    bool SetMute(bool muted) const;

    // A stream playing on the default sink, as the server numbers it.
    struct Input
    {
        uint32_t index = 0;
        uint32_t volume = 0;  // volume word, relative to the sink's
        bool muted = false;
    };
    // The streams of the default sink; none when there is no server or no sink.
    std::optional<std::vector<Input>> ReadInputs() const;
    // Sets one stream's volume (in its own channel layout) or mute; false when the server
    // refused, or the stream has gone.
    bool SetInputVolume(uint32_t index, uint32_t volumeWord) const;
    bool SetInputMute(uint32_t index, bool muted) const;

    // What a sink says about the device behind it: its properties device.form_factor and
    // device.bus, and the name of its active port.
    struct SinkFacts
    {
        std::string name;
        std::string formFactor;
        std::string bus;
        std::string activePort;
    };
    // A device worn by one person (headphones, a headset, a Bluetooth device).
    static bool IsPersonalOutput(const SinkFacts& sink);
    // The machine's own speaker.
    static bool IsBuiltinSpeaker(const SinkFacts& sink);
    // The sink of the machine's own speaker when the default sink is a personal one and the
    // speaker is a sink of its own; empty otherwise (also without a server).
    std::string BuiltinSpeakerBesidePersonalOutput() const;

    const std::string& Server() const { return m_server; }

private:
    // The kept connection when it works, else a new one; none when no server answers.
    std::shared_ptr<CPulseConnection> Connection() const;

    std::string m_server;
    std::shared_ptr<CPulseConnection> m_kept;
};
