// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

// A private PulseAudio daemon for one test: its own home, runtime folder and socket in a
// temporary folder, one null sink "null" (16-bit mono at 16000 Hz, the format of the built-in
// sounds, so nothing is resampled) and no other device. Works as root too.
class CPulseTestDaemon
{
public:
    CPulseTestDaemon();
    ~CPulseTestDaemon();
    CPulseTestDaemon(const CPulseTestDaemon&) = delete;
    CPulseTestDaemon& operator=(const CPulseTestDaemon&) = delete;

    // Starts the daemon and waits until it answers; false with the reason in Error().
    bool Start();
    // Kills the daemon at once, as a crashing server would go.
    void Kill();

    // The clients connected to the daemon, as pactl lists them: the index each connection
    // got (the daemon numbers them in the order they came) and the name it gave. pactl's own
    // connection is among them, the newest.
    struct Clients
    {
        std::vector<std::pair<int, std::string>> clients;

        // The connections of everyone but pactl (the test process's, the program's).
        int Others() const;
        // The index of this look's own connection.
        int Newest() const;
    };
    Clients ListClients() const;
    // Waits until Others() is count; false when the time ran out first.
    bool WaitClients(int count, std::chrono::milliseconds timeout) const;

    // "unix:<socket>", for PULSE_SERVER or the program's server setting.
    const std::string& Server() const { return m_server; }
    const std::string& Error() const { return m_error; }

private:
    std::string ReadLog() const;

    std::string m_folder;
    std::string m_server;
    std::string m_error;
    pid_t m_pid = -1;
};
