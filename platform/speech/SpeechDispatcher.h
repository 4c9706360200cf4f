// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Speaks short texts through speech-dispatcher (libspeechd), the desktop's speech service.
//
// libspeechd is opened at the first text, as libpulse is at the first sound, so a program
// that never speaks never loads it. The connection and every call on it live on a worker of
// this object: a speech server that is slow, hangs or is missing never holds up the caller,
// which only hands texts over. The server's address is libspeechd's own choice
// (SPEECHD_ADDRESS, else the user's socket, which it may start the server on).
//
// Used from the user-interface thread; the worker is started by the first Say and joined by
// the destructor, which first shuts a connection that hangs.
class CSpeechDispatcher
{
public:
    CSpeechDispatcher() = default;
    ~CSpeechDispatcher();
    CSpeechDispatcher(const CSpeechDispatcher&) = delete;
    CSpeechDispatcher& operator=(const CSpeechDispatcher&) = delete;

    // Speaks text in the language given as an IETF tag ("en", "de", "ja"; empty: the server's
    // own). A text still waiting is replaced: only the newest status is worth hearing.
    void Say(const QString& text, const QString& language);
    // Drops a text still waiting and stops the speech of the program's connection.
    void Cancel();

    // True when libspeechd could be opened (it is opened on the first call).
    static bool IsAvailable();

private:
    struct Request
    {
        QByteArray text;
        QByteArray language;
    };

    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_queue;
    bool m_cancel = false;
    bool m_stop = false;
    int m_socket = -1;  // the connection's socket while it is open, to shut at the end
    std::thread m_worker;
};
