// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

// Reads a sound file the user chose into memory for an alarm, without ever letting the alarm
// wait on a file that blocks. A FIFO, a device or a folder is refused before it is opened
// (opening a FIFO waits for a writer; reading a device may never end); a regular file is
// opened non-blocking; and the open and the read run on a thread of their own, which the
// caller stops waiting for once the time limit has passed. A file on a stalled network mount
// blocks that thread only: it is left behind, ends by itself whenever the system lets it, and
// holds nothing the caller needs.
struct SoundFileLoad
{
    enum class Status
    {
        LOADED,       // bytes holds the file (at most MAX_BYTES of it)
        MISSING,      // no such file
        NOT_REGULAR,  // a FIFO, a device, a socket or a folder
        UNREADABLE,   // the system refused to open or read it (the reason in error)
        TIMED_OUT,    // the open or the first read did not finish within the time limit
        STOPPED,      // a stop was asked for while it loaded
    };

    // The largest file read whole; a longer one plays its first MAX_BYTES (a long recording
    // still rings, as a truncated file plays what it holds).
    static constexpr int64_t MAX_BYTES = int64_t(256) << 20;
    // How long a sound may take to start: the open and the first read, and then each further
    // read. A read that stalls later keeps what was read before it.
    static constexpr std::chrono::milliseconds START_LIMIT{500};

    Status status = Status::UNREADABLE;
    int error = 0;  // errno of an UNREADABLE file
    QByteArray bytes;

    // The system calls the load makes, replaceable so that a test can make them stall.
    struct Calls
    {
        std::function<int(const char* path, int flags)> open;
        std::function<long(int fd, void* buffer, unsigned long size)> read;
    };

    // Loads path; stop, when given, ends the wait early. calls: the system's own when empty.
    static SoundFileLoad Load(const QString& path, std::chrono::milliseconds limit = START_LIMIT,
                              const std::atomic<uint32_t>* stop = nullptr, Calls calls = {});

    // A short English description of a failed status, for a log or a message.
    static QString Describe(const SoundFileLoad& load);
};
