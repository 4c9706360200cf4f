// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/sound/SoundPreview.h"

#include "platform/audio/BuiltinSound.h"

#include <QFileInfo>

#include <system_error>

CSoundPreview::CSoundPreview(std::string audioServer) : m_player(std::move(audioServer)) {}

CSoundPreview::~CSoundPreview()
{
    Stop();
    Join();
}

std::atomic<uint32_t>& CSoundPreview::PlayingFlag()
{
    static std::atomic<uint32_t> playing{0};
    return playing;
}

bool CSoundPreview::Start(Kind kind, const QString& name, HWND notify, uint32_t endMessage)
{
    // The thread of an earlier sound has cleared the flag and is about to end.
    Join();
    m_stop = 0;
    m_threadDone = false;
    try {
        m_thread = std::thread([this, kind, name, notify, endMessage] {
            if (kind == Kind::BUILT_IN) {
                const QByteArray image = LoadBuiltinSound(name);
                if (!image.isEmpty())
                    m_player.PlayMemory(image, CSoundPlayer::FULL_VOLUME, &m_stop);
            } else if (QFileInfo(name).isFile()) {
                // Only a regular file: opening a pipe or a device could hang the thread.
                m_player.PlayFile(name, CSoundPlayer::FULL_VOLUME, &m_stop);
            }
            PlayingFlag().store(0);
            // A send rather than a post: the hand-over to the UI thread is then ordered by
            // the window layer's own lock, and the thread ends only once it was handled.
            if (notify != 0)
                SendMessage(notify, endMessage);
            m_threadDone = true;
        });
    } catch (const std::system_error&) {
        m_threadDone = true;
        PlayingFlag().store(0);
        return false;
    }
    return true;
}

void CSoundPreview::Stop()
{
    // The flag holds a stop asked for before the player has begun.
    m_stop = 1;
    m_player.Stop();
}

void CSoundPreview::Join()
{
    if (!m_thread.joinable())
        return;
    // The thread's last act is a message to the window, which this thread must handle.
    while (!m_threadDone)
        PumpWaitingMessages();
    m_thread.join();
}
