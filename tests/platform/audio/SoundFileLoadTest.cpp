// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SoundFileLoad.h"
#include "platform/audio/SoundSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Status = SoundFileLoad::Status;

// A call that blocks until the test opens the gate, as a stalled mount does; shared with
// the load's thread, which may outlive the wait.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void Wait()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void Open()
    {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

class SoundFileLoadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    void TearDown() override { m_gate->Open(); }

    QString Path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_folder;
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

// What cannot be a sound file is refused before it is opened, so nothing ever waits on a
// FIFO's writer or a device's data.
TEST_F(SoundFileLoadTest, OnlyRegularFilesAreOpened)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo.wav")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.wav")));
    QFile file(Path("tone.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF....");
    file.close();
    const struct
    {
        QString path;
        Status status;
    } cases[] = {
        {Path("fifo.wav"), Status::NOT_REGULAR},
        {Path("folder.wav"), Status::NOT_REGULAR},
        {QStringLiteral("/dev/zero"), Status::NOT_REGULAR},
        {Path("missing.wav"), Status::MISSING},
        {Path("tone.wav/below"), Status::MISSING},
        {QString(), Status::MISSING},
        {Path("tone.wav"), Status::LOADED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const SoundFileLoad load = SoundFileLoad::Load(c.path);
        EXPECT_EQ(load.status, c.status);
        if (c.status == Status::LOADED) {
            EXPECT_EQ(load.bytes, QByteArray("RIFF...."));
        }
    }
}

// An open or a first read that blocks is given up at the time limit; a read that stalls
// after the sound began keeps what came before it. Neither waits for the blocked thread.
TEST_F(SoundFileLoadTest, BlockedCallsAreGivenUp)
{
    QFile file(Path("tone.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    auto gate = m_gate;

    SoundFileLoad::Calls stalledOpen;
    stalledOpen.open = [gate](const char* path, int flags) {
        gate->Wait();
        return ::open(path, flags);
    };
    EXPECT_EQ(SoundFileLoad::Load(Path("tone.wav"), 100ms, nullptr, stalledOpen).status,
              Status::TIMED_OUT);

    SoundFileLoad::Calls stalledLater;
    auto reads = std::make_shared<std::atomic<int>>(0);
    stalledLater.read = [gate, reads](int fd, void* buffer, unsigned long) -> long {
        if (++*reads > 1)
            gate->Wait();
        return long(::read(fd, buffer, 4));
    };
    const SoundFileLoad partial = SoundFileLoad::Load(Path("tone.wav"), 100ms, nullptr,
                                                      stalledLater);
    EXPECT_EQ(partial.status, Status::LOADED);
    EXPECT_EQ(partial.bytes, QByteArray("0123"));

    // A stop ends the wait at once.
    const std::atomic<uint32_t> stop{1};
    EXPECT_EQ(SoundFileLoad::Load(Path("tone.wav"), 10s, &stop, stalledOpen).status,
              Status::STOPPED);
}

QByteArray Wave16(const std::vector<int16_t>& samples, uint16_t channels = 1)
{
    QByteArray wav("RIFF");
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.append(char(v >> (8 * i)));
    };
    const uint32_t size = uint32_t(samples.size() * 2);
    put(36 + size, 4);
    wav.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(16000, 4);
    put(16000 * 2 * channels, 4);
    put(2 * channels, 2);
    put(16, 2);
    wav.append("data");
    put(size, 4);
    for (int16_t s : samples)
        put(uint16_t(s), 2);
    return wav;
}

// Digital silence before the first audible sample is passed over, up to 500 ms; the sound
// itself, from its first audible sample, is untouched.
TEST(SoundSourceSilence, LeadingSilenceIsSkippedUpToTheLimit)
{
    const struct
    {
        const char* what;
        int silentFrames;
        int16_t quiet;  // the level of the "silent" part
        uint16_t channels;
        int64_t skipped;
    } cases[] = {
        {"no silence", 0, 0, 1, 0},
        {"100 ms of zeros", 1600, 0, 1, 1600},
        {"hiss under -60 dBFS", 3000, 32, 1, 3000},
        {"a quiet sound above -60 dBFS", 3000, 40, 1, 0},
        {"stereo silence", 2500, 0, 2, 2500},
        {"two seconds of silence", 32000, 0, 1, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> samples;
        for (int i = 0; i < c.silentFrames * c.channels; ++i)
            samples.push_back(i % 2 ? c.quiet : int16_t(-c.quiet));
        for (int i = 0; i < 100 * c.channels; ++i)
            samples.push_back(int16_t(1000 + i));
        auto source = CSoundSource::OpenFileImage(Wave16(samples, c.channels));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->SkipLeadingSilence(CSoundSource::SILENCE_THRESHOLD,
                                             CSoundSource::MAX_SILENCE_SKIP_MS),
                  c.skipped);
        std::vector<int16_t> rest;
        std::vector<int16_t> buffer(size_t(300) * c.channels);
        while (int64_t got = source->Read(buffer.data(), 300))
            rest.insert(rest.end(), buffer.begin(), buffer.begin() + got * c.channels);
        EXPECT_EQ(rest, std::vector<int16_t>(samples.begin() + c.skipped * c.channels,
                                             samples.end()));
    }
}

}  // namespace
