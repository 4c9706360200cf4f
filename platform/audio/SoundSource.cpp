// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SoundSource.h"

#include "platform/audio/AudioLibraries.h"

#include <algorithm>
#include <cstring>
#include <vector>

// libsndfile's virtual IO over a memory image. Every call clamps to the image, so a header
// that points past the end only ever reads the bytes that exist.
struct SoundSourceVirtualIo
{
    using Image = CSoundSource::MemoryImage;

    static sf_count_t Length(void* user) { return static_cast<Image*>(user)->bytes.size(); }

    // The position stays between 0 and the image's size after every call, which Read relies on. A
    // refused seek returns -1 and leaves the position where it was.
    static sf_count_t Seek(sf_count_t offset, int whence, void* user)
    {
        auto* image = static_cast<Image*>(user);
        const sf_count_t size = image->bytes.size();
        sf_count_t base = 0;
        switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = image->position;
            break;
        case SEEK_END:
            base = size;
            break;
        default:
            return -1;
        }
        // Saturate instead of overflowing on absurd offsets from a lying header.
        sf_count_t target;
        if (__builtin_add_overflow(base, offset, &target) || target < 0)
            return -1;
        // A target past the end lands on the end: with 100 bytes, a seek to 500 gives position
        // 100, and the next Read returns 0.
        image->position = std::min(target, size);
        return image->position;
    }

    static sf_count_t Read(void* ptr, sf_count_t count, void* user)
    {
        auto* image = static_cast<Image*>(user);
        const sf_count_t left = image->bytes.size() - image->position;
        // At position 90 of 100 bytes a count of 64 gives 10. A negative count gives 0, so it
        // never reaches memcpy as a huge size_t.
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(left, 0));
        if (n > 0)
            std::memcpy(ptr, image->bytes.constData() + image->position, size_t(n));
        image->position += n;
        return n;
    }

    // The sources are opened with SFM_READ; this entry only fills the table and takes no bytes.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

    static sf_count_t Tell(void* user) { return static_cast<Image*>(user)->position; }
};

CSoundSource::~CSoundSource()
{
    // This body runs before the members are destroyed, so m_image still exists if sf_close calls
    // back into it. After a failed open m_file is null and there is nothing to close.
    if (m_file)
        m_library->sf_close(m_file);
}

bool CSoundSource::Attach(SNDFILE* file, int format, int rate, int channels, int64_t frames,
                          Containers containers)
{
    // Taken over before the checks: on a refusal the caller drops the source, and its destructor
    // closes the handle.
    m_file = file;
    // Only the container bits are compared, so a WAV of any sample encoding passes the WaveOnly
    // test.
    const int container = format & SF_FORMAT_TYPEMASK;
    if (containers == Containers::WaveOnly && container != SF_FORMAT_WAV &&
        container != SF_FORMAT_WAVEX)
        return false;
    if (rate <= 0 || rate > MAX_RATE || channels <= 0 || channels > MAX_CHANNELS)
        return false;
    m_rate = rate;
    m_channels = channels;
    m_frames = std::max<int64_t>(frames, 0);
    // Keep 8-bit and float data on the scale libsndfile documents for shorts.
    m_library->sf_command(m_file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    return true;
}

std::unique_ptr<CSoundSource> CSoundSource::OpenFile(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    const SndfileLibrary* library = SndfileLibrary::Get();
    if (!library)
        return nullptr;
    // libsndfile expects the format field to be zero when it opens a file for reading.
    SF_INFO info{};
    const QByteArray native = path.toLocal8Bit();
    SNDFILE* file = library->sf_open(native.constData(), SFM_READ, &info);
    if (!file)
        return nullptr;
    std::unique_ptr<CSoundSource> source(new CSoundSource);
    source->m_library = library;
    if (!source->Attach(file, info.format, info.samplerate, info.channels, info.frames,
                        Containers::AnyReadable))
        return nullptr;
    return source;
}

std::unique_ptr<CSoundSource> CSoundSource::OpenMemory(const QByteArray& image)
{
    return OpenImage(image, Containers::WaveOnly);
}

std::unique_ptr<CSoundSource> CSoundSource::OpenFileImage(const QByteArray& image)
{
    return OpenImage(image, Containers::AnyReadable);
}

std::unique_ptr<CSoundSource> CSoundSource::OpenImage(const QByteArray& image,
                                                      Containers containers)
{
    if (image.isEmpty())
        return nullptr;
    // One table serves all memory sources, since it holds no state: each callback finds its own
    // image through the user pointer.
    static SF_VIRTUAL_IO io = {&SoundSourceVirtualIo::Length, &SoundSourceVirtualIo::Seek,
                               &SoundSourceVirtualIo::Read, &SoundSourceVirtualIo::Write,
                               &SoundSourceVirtualIo::Tell};
    const SndfileLibrary* library = SndfileLibrary::Get();
    if (!library)
        return nullptr;
    std::unique_ptr<CSoundSource> source(new CSoundSource);
    source->m_library = library;
    // The image is on the heap because libsndfile keeps its address for as long as the handle is
    // open. It must be filled before sf_open_virtual, which already reads the header through the
    // callbacks.
    source->m_image = std::make_unique<MemoryImage>();
    source->m_image->bytes = image;
    SF_INFO info{};
    SNDFILE* file = library->sf_open_virtual(&io, SFM_READ, &info, source->m_image.get());
    if (!file)
        return nullptr;
    if (!source->Attach(file, info.format, info.samplerate, info.channels, info.frames,
                        containers))
        return nullptr;
    return source;
}

// Serves m_pending first and then the file. With 700 stereo frames pending and 1000 asked for,
// 1400 samples are copied and the file is asked for the other 300 frames, written from out + 1400.
int64_t CSoundSource::Read(int16_t* out, int64_t maxFrames)
{
    if (maxFrames <= 0)
        return 0;
    // The frames a silence skip read past its end are handed out first.
    if (m_pendingPos < m_pending.size()) {
        const size_t channels = size_t(m_channels);
        const size_t frames =
            std::min<size_t>(size_t(maxFrames), (m_pending.size() - m_pendingPos) / channels);
        std::memcpy(out, m_pending.data() + m_pendingPos, frames * channels * sizeof(int16_t));
        m_pendingPos += frames * channels;
        // Frames are still pending only when the caller's buffer is full, so this return is not a
        // short read.
        if (m_pendingPos < m_pending.size())
            return int64_t(frames);
        m_pending.clear();
        m_pendingPos = 0;
        // A short read means the end of the data to callers: the rest comes from the file.
        return int64_t(frames) + ReadFile(out + frames * channels, maxFrames - int64_t(frames));
    }
    return ReadFile(out, maxFrames);
}

int64_t CSoundSource::ReadFile(int16_t* out, int64_t maxFrames)
{
    if (!m_file || m_failed || maxFrames <= 0)
        return 0;
    const sf_count_t got = m_library->sf_readf_short(m_file, out, maxFrames);
    if (got <= 0) {
        // The end of the data and a read error both latch here, so later calls return 0 without
        // going to the library again.
        m_failed = true;
        return 0;
    }
    return got;
}

// Reads chunk by chunk until a loud frame or the limit turns up, then parks the rest of that chunk
// in m_pending for Read, so the file is never seeked back.
int64_t CSoundSource::SkipLeadingSilence(int16_t threshold, int maxMs)
{
    // Frames already pending mean that a skip was done before; a second one would read the file
    // past them and break the order.
    if (!m_file || m_failed || !m_pending.empty() || m_rate <= 0)
        return 0;
    // At 44100 frames per second and 500 ms the limit is 22050 frames.
    const int64_t maxFrames = int64_t(m_rate) * maxMs / 1000;
    const size_t channels = size_t(m_channels);
    constexpr int64_t CHUNK_FRAMES = 1024;
    std::vector<int16_t> chunk(size_t(CHUNK_FRAMES) * channels);
    int64_t skipped = 0;
    for (;;) {
        const int64_t got = ReadFile(chunk.data(), CHUNK_FRAMES);
        // A sound that is silent throughout and ends before the limit is used up here, and Read
        // then returns 0.
        if (got <= 0)
            return skipped;
        int64_t first = got;  // the first frame of this chunk that is kept
        for (int64_t f = 0; f < got && first == got; ++f) {
            for (size_t c = 0; c < channels; ++c) {
                // Widened to int and compared on both sides, so -32768 needs no negation. With a
                // threshold of 33, samples from -32 to 32 are silent; one loud channel is enough
                // to keep the whole frame.
                const int sample = chunk[size_t(f) * channels + c];
                if (sample >= threshold || sample <= -int(threshold)) {
                    first = f;
                    break;
                }
            }
        }
        // Never more than the limit is skipped, heard or not.
        first = std::min(first, maxFrames - skipped);
        skipped += first;
        // With the limit of 22050 and full chunks of silence, 21 chunks pass 21504 frames; in the
        // next one first is 546, and its frames 546 to 1023 are kept. A limit met exactly at a
        // chunk's end keeps the whole next chunk.
        if (first < got) {
            m_pending.assign(chunk.begin() + ptrdiff_t(size_t(first) * channels),
                             chunk.begin() + ptrdiff_t(size_t(got) * channels));
            m_pendingPos = 0;
            return skipped;
        }
    }
}
