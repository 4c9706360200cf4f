// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SoundSource.h"
#include "platform/audio/VolumeWord.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds small WAV images byte by byte and checks what CSoundSource makes of them: the frame
// count, the converted samples, or no source at all. Wave writes a 44-byte header and appends the
// data; its declared size is a separate argument, so an image can claim more bytes than it holds.
// ReadAll then drains an opened source to its end. The last test covers the packed volume word and
// its conversion to and from PulseAudio's channel volumes.
QByteArray Wave(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits,
                const QByteArray& data, uint32_t dataSize)
{
    QByteArray wav("RIFF");
    auto put = [&](uint32_t v, int bytes) {
        // Lowest byte first, as RIFF stores numbers: 16000 (0x3E80) in four bytes becomes 80 3E 00
        // 00.
        for (int i = 0; i < bytes; ++i)
            wav.append(char(v >> (8 * i)));
    };
    // The 36 counts the header bytes after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the
    // data chunk's name and size.
    put(36 + dataSize, 4);
    wav.append("WAVEfmt ");
    put(16, 4);
    put(formatTag, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    wav.append("data");
    put(dataSize, 4);
    return wav + data;
}

// Read counts in frames, so the buffer and the copied range are scaled by the channel count; a
// return of 0 ends the loop.
int64_t ReadAll(CSoundSource& source, std::vector<int16_t>* out = nullptr)
{
    std::vector<int16_t> buffer(size_t(1024) * size_t(source.Channels()));
    int64_t total = 0;
    while (int64_t got = source.Read(buffer.data(), 1024)) {
        if (out)
            out->insert(out->end(), buffer.begin(), buffer.begin() + got * source.Channels());
        total += got;
    }
    return total;
}

// Eight-bit WAV samples are unsigned around 0x80, so each reads as (byte - 128) * 256: 0xFF gives
// 127 * 256 = 0x7F00.
TEST(SoundSource, EightBitSamplesReadAsSixteenBit)
{
    const QByteArray data("\x80\xFF\x00\x90", 4);
    auto source = CSoundSource::OpenMemory(Wave(1, 1, 16000, 8, data, 4));
    ASSERT_TRUE(source);
    std::vector<int16_t> samples;
    EXPECT_EQ(ReadAll(*source, &samples), 4);
    EXPECT_EQ(samples, (std::vector<int16_t>{0, 0x7F00, -0x8000, 0x1000}));
}

// An overstated data size yields just the frames present, while the cut at 30 bytes falls inside
// the fmt chunk and leaves nothing to open.
TEST(SoundSource, BadImagesGiveWhatTheyValidlyHoldOrNothing)
{
    const QByteArray hundred(100, char(0x90));
    const struct
    {
        const char* what;
        QByteArray image;
        int64_t frames;  // -1: does not open
    } cases[] = {
        {"truncated data", Wave(1, 1, 16000, 8, hundred.left(30), 100), 30},
        {"data size far beyond the image", Wave(1, 1, 16000, 8, hundred, 0x7FFFFFF0), 100},
        {"header cut short", Wave(1, 1, 16000, 8, hundred, 100).left(30), -1},
        {"not a sound", QByteArray("just some text, long enough to look at"), -1},
        {"empty", QByteArray(), -1},
        {"no channels", Wave(1, 0, 16000, 8, hundred, 100), -1},
        {"absurd rate", Wave(1, 1, 4000000, 8, hundred, 100), -1},
        {"too many channels", Wave(1, 200, 16000, 8, hundred, 100), -1},
        {"another format (AU)",
         QByteArray(".snd\0\0\0\x18\0\0\0\x10\0\0\0\x02\0\0\x1F\x40\0\0\0\x01"
                    "0123456789abcdef",
                    40),
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = CSoundSource::OpenMemory(c.image);
        if (c.frames < 0) {
            EXPECT_FALSE(source);
            continue;
        }
        ASSERT_TRUE(source);
        EXPECT_EQ(ReadAll(*source), c.frames);
    }
    EXPECT_FALSE(CSoundSource::OpenFile(QStringLiteral("/no/such/file.wav")));
}

// Files a user picks, and the sound theme's files, may be in any format libsndfile reads; the
// built-in images in memory stay WAV only.
TEST(SoundSource, FilesOpenInEveryFormatLibsndfileReads)
{
    // The explicit length keeps the embedded zeros: a 24-byte header, then four one-byte samples,
    // mono at 0x1F40 = 8000 Hz.
    const QByteArray au(".snd\0\0\0\x18\0\0\0\x04\0\0\0\x02\0\0\x1F\x40\0\0\0\x01"
                        "\x10\x20\x30\x40",
                        28);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tone.au"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(au);
    file.close();
    auto source = CSoundSource::OpenFile(path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->SampleRate(), 8000);
    EXPECT_EQ(ReadAll(*source), 4);
    EXPECT_FALSE(CSoundSource::OpenMemory(au));
}

TEST(VolumeWord, HalvesMapOntoTheServersScale)
{
    pa_channel_map stereo;
    pa_channel_map_init_stereo(&stereo);
    // The low half is the first channel, 0x4CCC / 0xFFFF being about 0.3; the high half's 0xFFFF
    // must give exactly PA_VOLUME_NORM.
    const pa_cvolume v = CVolumeFromWord(0xFFFF4CCC, stereo);
    EXPECT_NEAR(double(v.values[0]) / PA_VOLUME_NORM, 0.3, 0.001);
    EXPECT_EQ(v.values[1], PA_VOLUME_NORM);
    EXPECT_EQ(WordFromCVolume(v, stereo), 0xFFFF4CCCu);
    pa_channel_map mono;
    pa_channel_map_init_mono(&mono);
    // A mono device takes the louder half and reads back into both halves.
    const pa_cvolume m = CVolumeFromWord(0x99993333, mono);
    EXPECT_EQ(WordFromCVolume(m, mono), 0x99999999u);
}

}  // namespace
