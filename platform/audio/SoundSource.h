// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct sf_private_tag;
struct SndfileLibrary;

// A decoded view of one sound: a WAV file on disk or a WAV image in memory, read through
// libsndfile as interleaved signed 16-bit frames. Whatever the header claims, only what the
// data validly holds is ever returned, so a truncated, lying or enormous file gives its
// readable frames and no more.
class CSoundSource
{
public:
    // Highest sample rate and channel count handed to the audio server; anything beyond is
    // refused rather than passed on.
    static constexpr int MAX_RATE = 384000;  // frames per second
    static constexpr int MAX_CHANNELS = 8;

    ~CSoundSource();
    CSoundSource(const CSoundSource&) = delete;
    CSoundSource& operator=(const CSoundSource&) = delete;

    // Opens a sound file in any format libsndfile reads (WAV, OGG/Vorbis, FLAC, Opus, ...), so
    // the desktop's theme sounds and the files a user picks play too; none when libsndfile
    // cannot read it or its format is outside the limits above.
    static std::unique_ptr<CSoundSource> OpenFile(const QString& path);
    // Opens a WAV image in memory (the built-in sounds); none for anything but WAV.
    static std::unique_ptr<CSoundSource> OpenMemory(const QByteArray& image);
    // Opens the bytes of a sound file read into memory, in any format OpenFile reads.
    static std::unique_ptr<CSoundSource> OpenFileImage(const QByteArray& image);

    int SampleRate() const { return m_rate; }  // frames per second
    int Channels() const { return m_channels; }
    // The frame count the header announces; reading may end earlier.
    int64_t DeclaredFrames() const { return m_frames; }

    // Reads up to maxFrames interleaved frames into out; returns the frames read, 0 at the
    // end of the data or on a read error.
    int64_t Read(int16_t* out, int64_t maxFrames);

    // Passes over the digital silence at the start of the sound, so that an alarm is heard
    // when it begins: the frames before the first sample whose magnitude reaches threshold,
    // but never more than maxMs of them. Only before the first Read. Returns the frames
    // skipped.
    int64_t SkipLeadingSilence(int16_t threshold, int maxMs);
    // -60 dBFS on the 16-bit scale: below it a sample is digital silence.
    static constexpr int16_t SILENCE_THRESHOLD = 33;
    static constexpr int MAX_SILENCE_SKIP_MS = 500;

private:
    struct MemoryImage
    {
        QByteArray bytes;
        int64_t position = 0;  // in bytes
    };

    enum class Containers
    {
        WaveOnly,
        AnyReadable,
    };

    CSoundSource() = default;
    static std::unique_ptr<CSoundSource> OpenImage(const QByteArray& image,
                                                   Containers containers);
    int64_t ReadFile(int16_t* out, int64_t maxFrames);
    bool Attach(sf_private_tag* file, int format, int rate, int channels, int64_t frames,
                Containers containers);

    const SndfileLibrary* m_library = nullptr;  // set before m_file
    sf_private_tag* m_file = nullptr;
    std::unique_ptr<MemoryImage> m_image;  // the bytes a memory source reads; outlives m_file
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_frames = 0;
    bool m_failed = false;
    std::vector<int16_t> m_pending;  // frames read past the silence, not yet handed out
    size_t m_pendingPos = 0;         // in samples

    friend struct SoundSourceVirtualIo;
};
