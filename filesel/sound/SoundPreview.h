// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/SoundPlayer.h"
#include "platform/window/Window.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// Plays one sound for the user to hear before choosing it, on a playback thread of its own:
// a built-in sound by its resource name or a file by its path, at the sink's own volume. One
// playing flag serves the whole process; the thread clears it when the sound ends or is
// stopped and then tells the window that started it.
class CSoundPreview
{
public:
    enum class Kind
    {
        BUILT_IN,
        FILE,
    };

    // audioServer: a PulseAudio server address; empty for the environment's default.
    explicit CSoundPreview(std::string audioServer = {});
    // Stops a sound still playing and waits for its thread.
    ~CSoundPreview();
    CSoundPreview(const CSoundPreview&) = delete;
    CSoundPreview& operator=(const CSoundPreview&) = delete;

    // Set while a sound started by a preview plays; one flag for the process.
    static std::atomic<uint32_t>& PlayingFlag();
    static bool IsPlaying() { return PlayingFlag().load() != 0; }

    // Starts the thread for the sound; the caller has set the playing flag. When it ends it
    // sends endMessage to notify (nothing for a handle of 0), so whoever joins the thread on
    // the UI thread handles messages meanwhile. False, with the flag cleared,
    // when the thread could not be started.
    bool Start(Kind kind, const QString& name, HWND notify, uint32_t endMessage);
    // Asks the sound to end and returns at once.
    void Stop();

private:
    void Join();

    CSoundPlayer m_player;
    std::atomic<uint32_t> m_stop{0};       // a stop was asked for the sound of the thread
    std::atomic<bool> m_threadDone{true};  // the thread has sent its end message
    std::thread m_thread;
};
