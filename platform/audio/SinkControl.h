#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The machine's audio output as the program sees it: the volume and mute of the server's
// default sink. Each call opens a short connection of its own, so a server that came or went
// since the last call is simply found or not found.
class CSinkControl
{
public:
    struct State
    {
        uint32_t volume = 0;  // volume word: low 16 bits left, high 16 bits right
        bool muted = false;
    };

    // server: a PulseAudio server address; empty for the environment's default.
    explicit CSinkControl(std::string server = {});

    // The default sink's state, or none when there is no server or no sink.
    std::optional<State> Read() const;
    // Sets the default sink's volume or mute; false when the server refused or is missing.
    bool SetVolume(uint32_t volumeWord) const;
    bool SetMute(bool muted) const;

    const std::string& Server() const { return m_server; }

private:
    std::string m_server;
};
