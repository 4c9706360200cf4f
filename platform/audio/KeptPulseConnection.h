// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <mutex>
#include <string>

class CPulseConnection;

// A connection to the audio server opened ahead of the sound that will use it, so that an
// alert only has to write its samples when the moment comes. It is held only while it is
// wanted: a program that waits for nothing keeps no connection to the server.
class CKeptPulseConnection
{
public:
    // server: a PulseAudio server address; empty for the environment's default.
    explicit CKeptPulseConnection(std::string server);
    ~CKeptPulseConnection();
    CKeptPulseConnection(const CKeptPulseConnection&) = delete;
    CKeptPulseConnection& operator=(const CKeptPulseConnection&) = delete;

    // Starts connecting and returns at once; nothing when a connection that still works is
    // already kept.
    void Open();
    // Lets the connection go. A sound that took it keeps it until that sound has ended.
    void Close();
    // The kept connection for a sound about to play, ready or still connecting; none when
    // none is kept. One the server has dropped since (it went away or was restarted) is
    // replaced by a new one first, which the sound then waits for as it would for one of its
    // own.
    std::shared_ptr<CPulseConnection> Take();
    bool IsOpen() const;

private:
    void Connect();

    std::string m_server;
    mutable std::mutex m_mutex;
    std::shared_ptr<CPulseConnection> m_connection;
};
