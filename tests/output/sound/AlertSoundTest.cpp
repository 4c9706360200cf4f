// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ActionRecord.h"
#include "output/AlarmLevel.h"
#include "output/AlertDevices.h"
#include "output/AlertRunner.h"
#include "output/NotificationAlertDevices.h"
#include "output/NotificationDevices.h"
#include "output/OutputState.h"
#include "output/SoundFailure.h"
#include "output/SoundPath.h"
#include "output/VolumeOverride.h"
#include "platform/audio/AudioUpdate.h"
#include "platform/audio/BuiltinSound.h"
#include "platform/audio/SinkControl.h"
#include "platform/audio/SoundSource.h"
#include "platform/audio/VolumeWord.h"
#include "platform/devices/NotificationDevice.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "tests/support/ChildRun.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PulseTestDaemon.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <condition_variable>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int RATE = CMonitorRecorder::RATE;
// The sink's volume half for level 3 (-12 dB on the server's cubic scale: 63 %).
const double LEVEL3_HALF = double(WordOfDecibels(-12.0) & 0xFFFF);

// Writes a 16-bit mono WAV of a 440 Hz tone at half scale.
bool WriteTone(const QString& path, double seconds)
{
    const uint32_t samples = uint32_t(seconds * RATE);
    QByteArray wav;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.append(char(v >> (8 * i)));
    };
    wav.append("RIFF");
    put(36 + samples * 2, 4);
    wav.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(RATE, 4);
    put(RATE * 2, 4);
    put(2, 2);
    put(16, 2);
    wav.append("data");
    put(samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i)
        put(uint16_t(int16_t(16000 * std::sin(2 * M_PI * 440.0 * i / RATE))), 2);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

// The window that owns the alerts: records the messages it is sent, from any thread.
class CRecordingOwner : public IMessageTarget
{
public:
    CRecordingOwner() : m_hwnd(RegisterWindow(this)) {}
    ~CRecordingOwner() override { UnregisterWindow(m_hwnd); }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (message == WM_ACTION_FINISHED) {
                ++m_finished;
                m_lastFailure = wParam;
                m_lastReplacement = {};
                if (wParam == SOUND_FAILURE_REPLACED && lParam)
                    m_lastReplacement = *reinterpret_cast<const SoundReplacement*>(lParam);
            }
        }
        m_changed.notify_all();
        return 0;
    }
    bool StartTimer(uint32_t, uint32_t) override { return true; }
    void StopTimer(uint32_t) override {}

    bool WaitFinished(int count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_finished >= count; });
    }
    int Finished()
    {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }
    // The first parameter of the last end message: the alert's SoundFailure.
    WPARAM LastFailure()
    {
        std::lock_guard lock(m_mutex);
        return m_lastFailure;
    }
    // What the last end message named as the sound the built-in one replaced.
    SoundReplacement LastReplacement()
    {
        std::lock_guard lock(m_mutex);
        return m_lastReplacement;
    }
    HWND Handle() const { return m_hwnd; }

private:
    HWND m_hwnd;
    SoundReplacement m_lastReplacement;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_finished = 0;
    WPARAM m_lastFailure = 0;
};

// An LED whose pattern worker runs until a stop is requested (or 5 s), recording when each
// worker began and ended.
class CRecordingDevices : public IAlertDevices
{
public:
    struct Run
    {
        Clock::time_point begin, end;
    };

    std::function<void()> BeginDeviceAction(Role role, const CActionRecord& record,
                                            std::function<bool()> stopRequested) override
    {
        if (role != ROLE_LED || record.m_ledAction != CActionRecord::ACTION_PATTERN)
            return {};
        return [this, stopRequested] {
            const auto begin = Clock::now();
            ++m_started;
            while (!stopRequested() && Clock::now() - begin < 5s)
                std::this_thread::sleep_for(20ms);
            // Stay a little after the stop, as a worker finishing its slice does.
            std::this_thread::sleep_for(100ms);
            std::lock_guard lock(m_mutex);
            m_runs.push_back({begin, Clock::now()});
        };
    }

    std::vector<Run> Runs()
    {
        std::lock_guard lock(m_mutex);
        return m_runs;
    }
    int Started() const { return m_started; }

private:
    std::atomic<int> m_started{0};
    std::mutex m_mutex;
    std::vector<Run> m_runs;
};

CActionRecord SoundRecord(uint32_t type, const QString& path, uint32_t repeat, uint32_t volume)
{
    CActionRecord r;
    r.m_playMode = CActionRecord::PLAY_SOUND;
    r.m_soundType = type;
    r.m_soundFilePath = path;
    r.m_repeatCount = repeat;
    r.m_playVolume = volume;
    return r;
}

double Seconds(int64_t samples)
{
    return double(samples) / RATE;
}

// A volume in percent as the program's volume word, both channels alike.
uint32_t Word(int percent)
{
    const uint32_t half = uint32_t(std::lround(percent * 0xFFFF / 100.0));
    return half | (half << 16);
}

std::string Describe(int percent, bool muted)
{
    return std::to_string(percent) + (muted ? " % muted" : " % unmuted");
}

// What the user does on the desktop, with the desktop's own tool; a value left out is not
// touched.
::testing::AssertionResult UserSets(const std::string& server, std::optional<int> percent,
                                    std::optional<bool> muted)
{
    const std::string pactl = "pactl --server='" + server + "' ";
    if (percent &&
        std::system(
            (pactl + "set-sink-volume @DEFAULT_SINK@ " + std::to_string(*percent) + "%").c_str()) !=
            0)
        return ::testing::AssertionFailure() << "pactl set-sink-volume failed";
    if (muted &&
        std::system((pactl + "set-sink-mute @DEFAULT_SINK@ " + (*muted ? "1" : "0")).c_str()) != 0)
        return ::testing::AssertionFailure() << "pactl set-sink-mute failed";
    return ::testing::AssertionSuccess();
}

// The sink at that volume (within half a percent) and mute.
::testing::AssertionResult SinkIs(const CSinkControl& sink, int percent, bool muted)
{
    const std::optional<CSinkControl::State> state = sink.Read();
    if (!state)
        return ::testing::AssertionFailure() << "the sink cannot be read";
    const double now = (state->volume & 0xFFFF) * 100.0 / 0xFFFF;
    if (std::abs(now - percent) > 0.5 || state->muted != muted)
        return ::testing::AssertionFailure()
               << "the sink is at " << now << (state->muted ? " % muted" : " % unmuted") << ", not "
               << Describe(percent, muted);
    return ::testing::AssertionSuccess();
}

// The volume keys say what the sink does: Volume its volume, Mute bit value 2 that it is
// heard, and no silent Mode while it is heard.
::testing::AssertionResult KeysTellTheSink(CRegistryStore& store, const CSinkControl& sink)
{
    const std::optional<CSinkControl::State> state = sink.Read();
    if (!state)
        return ::testing::AssertionFailure() << "the sink cannot be read";
    const std::optional<uint32_t> volume = store.ReadDword(CAudioUpdate::VOLUME_KEY, "Volume");
    const std::optional<uint32_t> mute = store.ReadDword(CAudioUpdate::VOLUME_KEY, "Mute");
    const uint32_t mode = store.ReadDword(CAudioUpdate::SHELL_OVERRIDES_KEY, "Mode").value_or(0);
    if (!volume || std::abs(int(*volume & 0xFFFF) - int(state->volume & 0xFFFF)) > 1)
        return ::testing::AssertionFailure() << "Volume " << std::hex << volume.value_or(0)
                                             << " against the sink's " << state->volume;
    const bool heard = mute && (*mute & CAudioUpdate::MUTE_SOUNDS_ON) && mode == 0;
    if (heard == state->muted)
        return ::testing::AssertionFailure()
               << "Mute " << mute.value_or(0) << " and Mode " << mode << " against a sink "
               << (state->muted ? "muted" : "unmuted");
    return ::testing::AssertionSuccess();
}

// Another program's stream on the sink: pacat playing a long 1 kHz tone, as music would play.
class CPlayingStream
{
public:
    static constexpr double HERTZ = 1000.0;

    ~CPlayingStream() { Stop(); }

    bool Start(const std::string& server, const QString& folder)
    {
        const QString path = folder + QStringLiteral("/music.raw");
        QByteArray raw;
        for (int i = 0; i < RATE * 30; ++i) {
            const int16_t v = int16_t(8000 * std::sin(2 * M_PI * HERTZ * i / RATE));
            raw.append(char(v & 0xFF));
            raw.append(char((v >> 8) & 0xFF));
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size())
            return false;
        file.close();
        const std::string serverArg = "--server=" + server;
        const QByteArray native = QFile::encodeName(path);
        m_pid = fork();
        if (m_pid == 0) {
            execlp("pacat", "pacat", serverArg.c_str(), "--playback", "--raw", "--format=s16le",
                   "--rate=16000", "--channels=1", "--latency-msec=50", native.constData(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        return m_pid > 0;
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// The level of one frequency in a stretch of the recording, in dB relative to full scale
// (Goertzel's filter: a pure tone of amplitude A reads as 20 log10(A / 32768)).
double ToneDecibels(const std::vector<int16_t>& samples, size_t from, size_t count, double hertz)
{
    const double w = 2 * M_PI * hertz / RATE;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    const size_t end = std::min(samples.size(), from + count);
    for (size_t i = from; i < end; ++i) {
        const double s = samples[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double n = double(end - from);
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    const double amplitude = 2 * std::sqrt(std::max(power, 0.0)) / std::max(n, 1.0);
    return 20 * std::log10(std::max(amplitude, 1e-3) / 32768.0);
}

// The streams of the sink other than the recorder's own monitor stream.
std::optional<CSinkControl::Input> OnlyInput(const CSinkControl& sink)
{
    const auto inputs = sink.ReadInputs();
    if (!inputs || inputs->size() != 1)
        return std::nullopt;
    return inputs->front();
}

class AlertSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error();
        ASSERT_TRUE(m_folder.isValid());
        m_tone = m_folder.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(WriteTone(m_tone, 2.0));
        m_runner = MakeRunner(m_daemon.Server());
        m_sink = std::make_unique<CSinkControl>(m_daemon.Server());
        m_recorder = std::make_unique<CMonitorRecorder>(m_daemon.Server());
        ASSERT_TRUE(m_sink->SetVolume(0xFFFFFFFF));
        ASSERT_TRUE(m_sink->SetMute(false));
    }

    std::unique_ptr<CAlertRunner> MakeRunner(const std::string& server)
    {
        CAlertRunner::Context context;
        context.store = m_store.get();
        context.state = &m_state;
        context.devices = &m_devices;
        context.audioServer = server;
        context.systemSoundFolder = m_folder.path();
        return std::make_unique<CAlertRunner>(std::move(context));
    }

    // Starts recording the sink, and returns once the recording has begun.
    void Record()
    {
        ASSERT_TRUE(m_recorder->Start());
        ASSERT_TRUE(m_recorder->RecordOn(0.05));
    }

    // Waits until the alert's stream plays on the sink: any change of the volume it makes
    // is in force by then.
    bool WaitForStream() const
    {
        return WaitFor([this] {
            const auto inputs = m_sink->ReadInputs();
            return inputs && !inputs->empty();
        });
    }

    // The program's start: an override left behind is finished, and the sink is read into
    // the volume keys.
    void StartProgram()
    {
        CAudioUpdate audio(*m_store, CSinkControl(m_daemon.Server()));
        CVolumeOverride(*m_store, m_state, audio).RecoverAndSeed();
    }

    // Waits until the sink has played at least the given seconds of sound.
    bool WaitSound(double seconds, std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (Seconds(int64_t(m_recorder->LoudCount())) >= seconds)
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    CPulseTestDaemon m_daemon;
    QTemporaryDir m_folder;
    QString m_tone;
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    COutputState m_state;
    CRecordingDevices m_devices;
    CRecordingOwner m_owner;
    std::unique_ptr<CSinkControl> m_sink;
    std::unique_ptr<CAlertRunner> m_runner;
    std::unique_ptr<CMonitorRecorder> m_recorder;
};

TEST_F(AlertSound, ThreeRepeatsOfATwoSecondSoundGiveSixSecondsOfSound)
{
    Record();
    ASSERT_EQ(m_runner->PlayAction(SoundRecord(3, m_tone, 3, 1), false, m_owner.Handle(), true),
              0u);
    EXPECT_TRUE(m_runner->IsOutputActive());
    ASSERT_TRUE(m_owner.WaitFinished(1, 20s));
    EXPECT_FALSE(m_runner->IsOutputActive());
    EXPECT_EQ(m_owner.LastFailure(), SOUND_FAILURE_NONE);
    ASSERT_TRUE(m_recorder->RecordOn(0.2));
    const std::vector<int16_t> samples = m_recorder->Samples();
    const int64_t first = CMonitorRecorder::FirstLoud(samples);
    const int64_t last = CMonitorRecorder::LastLoud(samples);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(Seconds(last - first), 6.0, 0.3);
    EXPECT_NEAR(Seconds(int64_t(CMonitorRecorder::CountLoud(samples))), 6.0 * 0.977, 0.3);
    EXPECT_EQ(m_state.m_soundPlaying.load(), 0u);
    EXPECT_EQ(m_state.m_stopRequested.load(), 0u);
}

TEST_F(AlertSound, StopDuringTheSecondPlayEndsTheSoundAndNoThirdPlayFollows)
{
    Record();
    m_runner->PlayAction(SoundRecord(3, m_tone, 3, 1), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitSound(2.5, 10s));
    const size_t atStop = m_recorder->SampleCount();
    m_runner->StopOutput();
    ASSERT_TRUE(m_owner.WaitFinished(1, 5s));
    EXPECT_FALSE(m_runner->IsOutputActive());
    EXPECT_EQ(m_owner.LastFailure(), SOUND_FAILURE_NONE);
    ASSERT_TRUE(m_recorder->RecordOn(2.5));  // a third play would be heard in here
    const std::vector<int16_t> samples = m_recorder->Samples();
    const int64_t last = CMonitorRecorder::LastLoud(samples);
    ASSERT_GE(last, 0);
    // Sound recorded after the stop was asked for, an upper bound of the stop's delay (the
    // recording's own latency is in it too).
    const double after = Seconds(last - int64_t(atStop));
    EXPECT_LT(after, 0.100) << "sound went on " << after * 1000 << " ms after the stop";
    EXPECT_LT(Seconds(int64_t(CMonitorRecorder::CountLoud(samples))), 3.0);
}

TEST_F(AlertSound, TheActionsVolumeUnmutesAndRaisesTheSinkOnlyWhileItPlays)
{
    ASSERT_TRUE(m_sink->SetVolume(0x4CCC4CCC));  // 30 %
    ASSERT_TRUE(m_sink->SetMute(true));
    CAudioUpdate audio(*m_store, CSinkControl(m_daemon.Server()));
    audio.SeedFromSink();
    m_store->WriteDword(CAudioUpdate::SHELL_OVERRIDES_KEY, QStringLiteral("Mode"), 1);
    const uint32_t muteBefore = *m_store->ReadDword(CAudioUpdate::VOLUME_KEY, "Mute");
    EXPECT_EQ(muteBefore & 2, 0u);

    m_runner->PlayAction(SoundRecord(3, m_tone, 1, 0x99999999), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitForStream());
    const auto during = m_sink->Read();
    ASSERT_TRUE(during);
    EXPECT_FALSE(during->muted);
    // Level 3 is -12 dB: the muted sink is raised to that and no further.
    EXPECT_NEAR(double(during->volume & 0xFFFF), LEVEL3_HALF, LEVEL3_HALF * 0.01);
    EXPECT_EQ(*m_store->ReadDword(CAudioUpdate::SHELL_OVERRIDES_KEY, "Mode"), 0u);
    EXPECT_EQ(*m_store->ReadDword(CAudioUpdate::VOLUME_KEY, "Volume"), WordOfDecibels(-12.0));
    EXPECT_TRUE(m_store->KeyExists(CVolumeOverride::RECOVERY_KEY));

    ASSERT_TRUE(m_owner.WaitFinished(1, 10s));
    const auto after = m_sink->Read();
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->muted);
    EXPECT_NEAR(double(after->volume & 0xFFFF), 0x4CCC, 0x4CCC * 0.01);
    EXPECT_EQ(*m_store->ReadDword(CAudioUpdate::SHELL_OVERRIDES_KEY, "Mode"), 1u);
    EXPECT_EQ(*m_store->ReadDword(CAudioUpdate::VOLUME_KEY, "Mute"), muteBefore);
    EXPECT_FALSE(m_store->KeyExists(CVolumeOverride::RECOVERY_KEY));
    EXPECT_EQ(m_state.m_volumeOverridden.load(), 0u);
}

// The volume keys are seeded from the sink at start-up; when the sound server was not up yet,
// they do not exist. The alert's volume must still give way to the user's afterwards, not to
// full volume.
TEST_F(AlertSound, WithoutSeededVolumeKeysTheSinkGetsItsOwnVolumeBack)
{
    ASSERT_TRUE(m_sink->SetVolume(0x4CCC4CCC));  // 30 %
    ASSERT_FALSE(m_store->KeyExists(CAudioUpdate::VOLUME_KEY));

    m_runner->PlayAction(SoundRecord(3, m_tone, 1, 0x99999999), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitForStream());
    const auto during = m_sink->Read();
    ASSERT_TRUE(during);
    EXPECT_NEAR(double(during->volume & 0xFFFF), LEVEL3_HALF, LEVEL3_HALF * 0.01);

    ASSERT_TRUE(m_owner.WaitFinished(1, 10s));
    const auto after = m_sink->Read();
    ASSERT_TRUE(after);
    EXPECT_NEAR(double(after->volume & 0xFFFF), 0x4CCC, 0x4CCC * 0.01);
    EXPECT_FALSE(after->muted);
}

// A start with no override left behind leaves the sink and the store as they are.
TEST_F(AlertSound, AStartWithoutALeftOverrideChangesNothing)
{
    ASSERT_TRUE(m_sink->SetVolume(0x4CCC4CCC));  // 30 %
    ASSERT_TRUE(m_sink->SetMute(true));
    m_store->WriteDword(CAudioUpdate::SHELL_OVERRIDES_KEY, QStringLiteral("Mode"), 1);
    const QString exported = m_store->ExportReg();
    StartProgram();
    EXPECT_EQ(m_store->ExportReg(), exported);
    EXPECT_FALSE(m_store->KeyExists(CAudioUpdate::VOLUME_KEY));
    EXPECT_TRUE(SinkIs(*m_sink, 30, true));
}

TEST_F(AlertSound, PlayVolumeOneLeavesTheSinkAlone)
{
    ASSERT_TRUE(m_sink->SetVolume(0x4CCC4CCC));
    ASSERT_TRUE(m_sink->SetMute(true));
    CAudioUpdate audio(*m_store, CSinkControl(m_daemon.Server()));
    audio.SeedFromSink();
    const QString exported = m_store->ExportReg();

    m_runner->PlayAction(SoundRecord(3, m_tone, 1, 1), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitForStream());
    const auto during = m_sink->Read();
    ASSERT_TRUE(during);
    EXPECT_TRUE(during->muted);
    EXPECT_NEAR(double(during->volume & 0xFFFF), 0x4CCC, 0x4CCC * 0.01);
    ASSERT_TRUE(m_owner.WaitFinished(1, 10s));
    EXPECT_EQ(m_store->ExportReg(), exported);
}

TEST_F(AlertSound, ABuiltInSoundPlaysItsBytes)
{
    const QByteArray image = LoadBuiltinSound(QStringLiteral("SOUND1"));
    ASSERT_EQ(image.size(), 31222);
    Record();
    m_runner->PlayAction(SoundRecord(2, QStringLiteral("SOUND1"), 1, 1), false, m_owner.Handle(),
                         true);
    ASSERT_TRUE(m_owner.WaitFinished(1, 10s));
    ASSERT_TRUE(m_recorder->RecordOn(0.2));
    const std::vector<int16_t> recorded = m_recorder->Samples();

    // The sound's own samples as the sink receives them: 8-bit unsigned to 16-bit signed.
    std::vector<int16_t> expected;
    for (qsizetype i = 44; i < image.size(); ++i)
        expected.push_back(int16_t((int(uint8_t(image[i])) - 128) * 256));
    // Silence is left out on both sides: a busy machine may insert a moment of it into the
    // recording, and the sound's own pauses are silence too. What remains must match exactly.
    auto audible = [](const std::vector<int16_t>& in) {
        std::vector<int16_t> out;
        for (int16_t v : in) {
            if (v != 0)
                out.push_back(v);
        }
        return out;
    };
    const std::vector<int16_t> want = audible(expected);
    const std::vector<int16_t> got = audible(recorded);
    ASSERT_GT(want.size(), 4000u);  // four beeps of 80 ms
    // The sound begins at its first audible sample, and the monitor of a sink that was idle
    // may miss the first few milliseconds of a stream; no more than 10 ms, and only there.
    ASSERT_LE(got.size(), want.size());
    const size_t missed = want.size() - got.size();
    EXPECT_LE(missed, size_t(RATE / 100));
    size_t different = 0;
    for (size_t i = 0; i < got.size(); ++i)
        different += got[i] != want[i + missed];
    EXPECT_EQ(different, 0u) << "of " << got.size() << " samples";
}

TEST_F(AlertSound, TheTwelveBuiltInSoundsHaveTheirSizesAndFormat)
{
    const std::pair<const char*, int> sounds[] = {
        {"ACTION", 17830},      {"BIRD_SING", 86422}, {"CHIME1", 159542}, {"CHIME2", 73782},
        {"FANFARE1", 64438},    {"FANFARE2", 47924},  {"FUNNY", 64044},   {"GUNFIRE", 31532},
        {"RIGHTANSWER", 32630}, {"SIREN", 128044},    {"SOUND1", 31222},  {"TELEPHONE", 51500}};
    for (const auto& [name, size] : sounds) {
        SCOPED_TRACE(name);
        const QByteArray image = LoadBuiltinSound(QString::fromLatin1(name).toLower());
        ASSERT_EQ(image.size(), size);
        EXPECT_TRUE(image.startsWith("RIFF") && image.mid(8, 8) == "WAVEfmt ");
        auto source = CSoundSource::OpenMemory(image);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->SampleRate(), 16000);
        EXPECT_EQ(source->Channels(), 1);
        EXPECT_EQ(source->DeclaredFrames(), size - 44);
        EXPECT_EQ(uint8_t(image[34]), 8);  // bits per sample
        // The sound is heard from its start: a sample above -40 dBFS within the first 2 ms.
        qsizetype audible = 44;
        while (audible < image.size() && std::abs(int(uint8_t(image[audible])) - 128) < 2)
            ++audible;
        EXPECT_LE(audible - 44, 32) << "the first audible sample is at " << audible - 44;
    }
    EXPECT_TRUE(LoadBuiltinSound(QStringLiteral("NO_SUCH_SOUND")).isEmpty());
    EXPECT_TRUE(LoadBuiltinSound(QStringLiteral("../strings/en")).isEmpty());
}

// The alert without a sound server still ends, and its end says why nothing was heard.
TEST_F(AlertSound, AMissingServerEndsTheAlertAndSaysSo)
{
    auto runner = MakeRunner("unix:" + m_folder.filePath("no-such-socket").toStdString());
    runner->PlayAction(SoundRecord(3, m_tone, 3, 0x99999999), false, m_owner.Handle(), true);
    ASSERT_TRUE(m_owner.WaitFinished(1, 15s));
    EXPECT_FALSE(runner->IsOutputActive());
    EXPECT_EQ(m_state.m_volumeOverridden.load(), 0u);
    EXPECT_EQ(m_owner.LastFailure(), SOUND_FAILURE_NO_SERVER);
}

TEST_F(AlertSound, AServerDyingDuringTheAlertEndsItAndSaysSo)
{
    m_runner->PlayAction(SoundRecord(3, m_tone, 3, 0x99999999), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitForStream());
    m_daemon.Kill();
    ASSERT_TRUE(m_owner.WaitFinished(1, 20s));
    EXPECT_FALSE(m_runner->IsOutputActive());
    EXPECT_EQ(m_state.m_soundPlaying.load(), 0u);
    EXPECT_EQ(m_owner.LastFailure(), SOUND_FAILURE_PLAYBACK);
}

// The connection a count opens ahead is the only one its alert uses: the volume override,
// the plays and the restore open none of their own. Letting it go leaves the server without
// a connection of the program's.
TEST_F(AlertSound, AKeptConnectionCarriesTheWholeAlertAndGoesWhenReleased)
{
    Record();
    const int recorder = m_daemon.ListClients().Others();
    m_runner->PrepareSound();
    EXPECT_TRUE(m_runner->HoldsSoundConnection());
    ASSERT_TRUE(m_daemon.WaitClients(recorder + 1, 5s));

    const int before = m_daemon.ListClients().Newest();
    ASSERT_EQ(
        m_runner->PlayAction(SoundRecord(3, m_tone, 2, Word(60)), false, m_owner.Handle(), true),
        0u);
    ASSERT_TRUE(m_owner.WaitFinished(1, 20s));
    EXPECT_EQ(m_owner.LastFailure(), SOUND_FAILURE_NONE);
    const CPulseTestDaemon::Clients after = m_daemon.ListClients();
    // Between the two looks only the second look itself connected.
    EXPECT_EQ(after.Newest(), before + 1) << "the alert opened connections of its own";
    EXPECT_EQ(after.Others(), recorder + 1);
    EXPECT_GE(Seconds(int64_t(m_recorder->LoudCount())), 3.5);
    // The override was given back over the same connection.
    EXPECT_TRUE(SinkIs(*m_sink, 100, false));

    m_runner->ReleaseSound();
    EXPECT_FALSE(m_runner->HoldsSoundConnection());
    EXPECT_TRUE(m_daemon.WaitClients(recorder, 5s));
}

// A runner that was never asked to prepare holds nothing, and a connection let go during the
// alert stays until that alert's sound has ended.
TEST_F(AlertSound, AReleaseDuringTheAlertKeepsTheSoundUntilItEnds)
{
    Record();
    const int recorder = m_daemon.ListClients().Others();
    EXPECT_FALSE(m_runner->HoldsSoundConnection());
    m_runner->PrepareSound();
    ASSERT_TRUE(m_daemon.WaitClients(recorder + 1, 5s));
    m_runner->PlayAction(SoundRecord(3, m_tone, 1, 1), false, m_owner.Handle(), true);
    m_runner->ReleaseSound();
    ASSERT_TRUE(m_owner.WaitFinished(1, 20s));
    EXPECT_EQ(m_owner.LastFailure(), SOUND_FAILURE_NONE);
    EXPECT_GE(Seconds(int64_t(m_recorder->LoudCount())), 1.5);
    EXPECT_TRUE(m_daemon.WaitClients(recorder, 5s));
}

// The server restarted between the count's start and its end point: the kept connection is
// dead, and the alert rings on a new one, which is kept in its place for the next alert.
TEST_F(AlertSound, AServerRestartedBeforeTheAlertStillRings)
{
    m_runner->PrepareSound();
    ASSERT_TRUE(m_daemon.WaitClients(1, 5s));
    m_daemon.Kill();
    ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error();
    m_recorder = std::make_unique<CMonitorRecorder>(m_daemon.Server());
    Record();

    m_runner->PlayAction(SoundRecord(3, m_tone, 1, Word(60)), false, m_owner.Handle(), true);
    ASSERT_TRUE(m_owner.WaitFinished(1, 20s));
    EXPECT_EQ(m_owner.LastFailure(), SOUND_FAILURE_NONE);
    EXPECT_GE(Seconds(int64_t(m_recorder->LoudCount())), 1.5);
    EXPECT_TRUE(m_runner->HoldsSoundConnection());
    EXPECT_TRUE(m_daemon.WaitClients(2, 5s));  // the recorder and the kept one
}

// A chosen sound that cannot be played rings the built-in sound in its place, at once, and
// the end names what failed; an alert without a sound chosen stays silent and reports nothing.
TEST_F(AlertSound, ASoundThatCannotBePlayedRingsTheBuiltInSound)
{
    const QString notWave = m_folder.filePath(QStringLiteral("text.wav"));
    QFile file(notWave);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a sound");
    file.close();
    const QString fifo = m_folder.filePath(QStringLiteral("fifo.wav"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = m_folder.filePath(QStringLiteral("folder.wav"));
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.wav")));
    const QString empty = m_folder.filePath(QStringLiteral("empty.wav"));
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const QString missing = m_folder.filePath(QStringLiteral("missing.wav"));

    // A file whose open never returns, as one on a stalled network mount: its thread is left
    // behind, and opened once the test is done so that it ends.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    const QString stalled = m_folder.filePath(QStringLiteral("stalled.wav"));
    ASSERT_TRUE(WriteTone(stalled, 1.0));
    CAlertRunner::Context context;
    context.store = m_store.get();
    context.state = &m_state;
    context.audioServer = m_daemon.Server();
    context.soundFileCalls.open = [gate, stalled = QFile::encodeName(stalled)](const char* path,
                                                                             int flags) {
        if (stalled == path) {
            std::unique_lock lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
        }
        return ::open(path, flags);
    };
    auto stallingRunner = std::make_unique<CAlertRunner>(std::move(context));

    Record();
    const struct
    {
        const char* what;
        CActionRecord record;
        SoundFailure failure;
        QString named;  // the sound the end names as replaced
        const char* reason;
    } cases[] = {
        {"not a sound", SoundRecord(3, notWave, 2, 1), SOUND_FAILURE_REPLACED, notWave,
         "not a sound"},
        {"an empty file", SoundRecord(3, empty, 2, 1), SOUND_FAILURE_REPLACED, empty,
         "not a sound"},
        {"a missing file", SoundRecord(3, missing, 2, 1), SOUND_FAILURE_REPLACED, missing,
         "does not exist"},
        {"a FIFO", SoundRecord(3, fifo, 2, 1), SOUND_FAILURE_REPLACED, fifo, "not a regular"},
        {"a folder", SoundRecord(3, folder, 2, 1), SOUND_FAILURE_REPLACED, folder,
         "not a regular"},
        {"a device", SoundRecord(3, QStringLiteral("/dev/zero"), 2, 1), SOUND_FAILURE_REPLACED,
         QStringLiteral("/dev/zero"), "not a regular"},
        {"a file that does not open", SoundRecord(3, stalled, 2, 1), SOUND_FAILURE_REPLACED,
         stalled, "did not open"},
        {"a missing built-in sound", SoundRecord(2, QStringLiteral("NO_SUCH_SOUND"), 2, 1),
         SOUND_FAILURE_REPLACED, QStringLiteral("NO_SUCH_SOUND"), "built-in"},
        {"a missing system sound", SoundRecord(1, QStringLiteral("missing"), 2, 1),
         SOUND_FAILURE_REPLACED, QStringLiteral("missing"), "system sound"},
        {"no sound chosen", SoundRecord(0, QString(), 2, 1), SOUND_FAILURE_NONE, QString(), ""},
        {"no repeat", SoundRecord(3, m_tone, 0, 1), SOUND_FAILURE_NONE, QString(), ""},
    };
    int finished = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAlertRunner& runner = c.named == stalled ? *stallingRunner : *m_runner;
        const double before = Seconds(int64_t(m_recorder->LoudCount()));
        runner.PlayAction(c.record, false, m_owner.Handle(), true);
        if (c.failure == SOUND_FAILURE_REPLACED) {
            // The built-in sound is heard; a short piece of it is enough.
            EXPECT_TRUE(WaitSound(before + 0.3, 5s));
            runner.StopOutput();
        }
        ASSERT_TRUE(m_owner.WaitFinished(++finished, 5s));
        EXPECT_FALSE(runner.IsOutputActive());
        EXPECT_EQ(m_owner.LastFailure(), c.failure);
        const SoundReplacement replaced = m_owner.LastReplacement();
        EXPECT_EQ(replaced.sound, c.named);
        EXPECT_TRUE(replaced.reason.contains(QString::fromLatin1(c.reason)))
            << replaced.reason.toStdString();
        // The same was told while it rang, for a notice shown meanwhile.
        const std::optional<SoundReplacement> early = m_state.TakeSoundReplacement();
        EXPECT_EQ(early.has_value(), c.failure == SOUND_FAILURE_REPLACED);
        if (early) {
            EXPECT_EQ(early->sound, c.named);
        }
        if (c.failure == SOUND_FAILURE_NONE) {
            EXPECT_LT(Seconds(int64_t(m_recorder->LoudCount())), before + 0.05);
        }
    }
    // The runner whose file never opened ends at once: nothing waits on the blocked thread.
    stallingRunner.reset();
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
}

TEST_F(AlertSound, NothingToDoEndsTheAlertBeforePlayActionReturns)
{
    CActionRecord none;
    none.m_playMode = 0;
    m_runner->PlayAction(none, false, m_owner.Handle(), true);
    EXPECT_EQ(m_owner.Finished(), 1);
    EXPECT_FALSE(m_runner->IsOutputActive());
    // Without notify, nothing is sent.
    m_runner->PlayAction(none, false, m_owner.Handle(), false);
    EXPECT_EQ(m_owner.Finished(), 1);
}

TEST_F(AlertSound, AForcedRestartWaitsForThePreviousWorkers)
{
    CActionRecord led;
    led.m_playMode = CActionRecord::PLAY_LED;
    led.m_ledAction = CActionRecord::ACTION_PATTERN;
    m_runner->PlayAction(led, false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitFor([this] { return m_devices.Started() == 1; }));
    // Without force a running alert is left alone.
    m_runner->PlayAction(led, false, m_owner.Handle(), true);
    EXPECT_TRUE(m_runner->IsOutputActive());
    ASSERT_EQ(m_runner->PlayAction(led, true, m_owner.Handle(), true), 0u);
    EXPECT_TRUE(m_runner->IsOutputActive());
    m_runner->StopOutput();
    ASSERT_TRUE(m_owner.WaitFinished(1, 10s));
    ASSERT_TRUE(WaitFor([this] { return m_devices.Runs().size() >= 2; }));
    const auto runs = m_devices.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_LE(runs[0].end, runs[1].begin);
    // The replaced alert of the same owner does not report an end of its own.
    EXPECT_EQ(m_owner.Finished(), 1);
    EXPECT_FALSE(m_runner->IsOutputActive());
}

TEST_F(AlertSound, AStartAfterACrashDuringAnOverrideGivesTheUsersVolumeBack)
{
    ASSERT_TRUE(m_sink->SetVolume(0x4CCC4CCC));
    ASSERT_TRUE(m_sink->SetMute(true));
    {
        // A run that dies while its override is in place: nothing restores it.
        COutputState dyingRun;
        CAudioUpdate audio(*m_store, CSinkControl(m_daemon.Server()));
        CVolumeOverride override(*m_store, dyingRun, audio);
        override.RecoverAndSeed();
        override.OverrideVolume(0xFFFFFFFF);
        const auto overridden = m_sink->Read();
        ASSERT_TRUE(overridden);
        EXPECT_FALSE(overridden->muted);
    }
    COutputState nextRun;
    CAudioUpdate audio(*m_store, CSinkControl(m_daemon.Server()));
    CVolumeOverride(*m_store, nextRun, audio).RecoverAndSeed();
    const auto restored = m_sink->Read();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->muted);
    EXPECT_NEAR(double(restored->volume & 0xFFFF), 0x4CCC, 0x4CCC * 0.01);
    EXPECT_FALSE(m_store->KeyExists(CVolumeOverride::RECOVERY_KEY));
    EXPECT_EQ(*m_store->ReadDword(CAudioUpdate::VOLUME_KEY, "Mute") & 2, 0u);
}

// The next run's first alert may begin before the start-up recovery runs (an end point that
// passed while the program was not running sounds at once): it gives the dead run's override
// back first, so the user's volume, not that run's raised one, is what it restores at its end.
TEST_F(AlertSound, AnAlertBeforeTheRecoveryAfterACrashStillGivesTheUsersVolumeBack)
{
    ASSERT_TRUE(m_sink->SetVolume(0x4CCC4CCC));
    ASSERT_TRUE(m_sink->SetMute(true));
    {
        COutputState dyingRun;
        CAudioUpdate audio(*m_store, CSinkControl(m_daemon.Server()));
        CVolumeOverride(*m_store, dyingRun, audio).OverrideVolume(0xFFFFFFFF);
    }
    COutputState nextRun;
    CAudioUpdate audio(*m_store, CSinkControl(m_daemon.Server()));
    CVolumeOverride alert(*m_store, nextRun, audio);
    alert.OverrideVolume(0x99999999);
    const auto during = m_sink->Read();
    ASSERT_TRUE(during);
    EXPECT_FALSE(during->muted);
    EXPECT_NEAR(double(during->volume & 0xFFFF), LEVEL3_HALF, LEVEL3_HALF * 0.01);
    // The recovery of the start finds the override of this run in place and leaves it.
    CVolumeOverride(*m_store, nextRun, audio).RecoverAndSeed();
    EXPECT_TRUE(m_store->KeyExists(CVolumeOverride::RECOVERY_KEY));
    alert.RestoreAndApply();
    const auto restored = m_sink->Read();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->muted);
    EXPECT_NEAR(double(restored->volume & 0xFFFF), 0x4CCC, 0x4CCC * 0.01);
    EXPECT_FALSE(m_store->KeyExists(CVolumeOverride::RECOVERY_KEY));
}

// What an alert gives back is the sink as the user had it when the alert began, not as it
// was when the program started: the program starts at 100 %, the user sets 30 % and mutes,
// an alert rings; then 45 % unmuted, and it rings again.
TEST_F(AlertSound, TheSinkComesBackAsItWasWhenTheAlertBegan)
{
    const QString chime = m_folder.filePath(QStringLiteral("chime.wav"));
    ASSERT_TRUE(WriteTone(chime, 0.3));
    StartProgram();
    const struct
    {
        int percent;
        bool muted;
    } steps[] = {{30, true}, {45, false}};
    int finished = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(Describe(step.percent, step.muted));
        ASSERT_TRUE(UserSets(m_daemon.Server(), step.percent, step.muted));
        m_runner->PlayAction(SoundRecord(3, chime, 1, Word(60)), false, m_owner.Handle(), true);
        ASSERT_TRUE(m_owner.WaitFinished(++finished, 10s));
        EXPECT_TRUE(SinkIs(*m_sink, step.percent, step.muted));
        EXPECT_TRUE(KeysTellTheSink(*m_store, *m_sink));
    }
}

// The user who turns the alert down or mutes the sink while it rings keeps what they did;
// what they left alone is given back as it was before the alert.
TEST_F(AlertSound, AChangeTheUserMakesDuringTheAlertWinsOverTheRestore)
{
    const struct
    {
        const char* what;
        int percentBefore;
        bool mutedBefore;
        std::optional<int> userPercent;
        std::optional<bool> userMuted;
        int percentAfter;
        bool mutedAfter;
    } cases[] = {
        {"turned down", 30, true, 20, std::nullopt, 20, true},
        {"muted", 30, false, std::nullopt, true, 30, true},
        {"turned down and muted", 30, false, 10, true, 10, true},
    };
    StartProgram();
    Record();
    int finished = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(UserSets(m_daemon.Server(), c.percentBefore, c.mutedBefore));
        const size_t heardBefore = m_recorder->LoudCount();
        m_runner->PlayAction(SoundRecord(3, m_tone, 1, Word(60)), false, m_owner.Handle(), true);
        // The sound is heard once the override is in place; the user acts after that.
        ASSERT_TRUE(WaitSound(Seconds(int64_t(heardBefore)) + 0.1, 5s));
        ASSERT_TRUE(SinkIs(*m_sink, 63, false)) << "the alert did not raise the sink";
        ASSERT_TRUE(UserSets(m_daemon.Server(), c.userPercent, c.userMuted));
        ASSERT_TRUE(m_owner.WaitFinished(++finished, 10s));
        EXPECT_TRUE(SinkIs(*m_sink, c.percentAfter, c.mutedAfter));
        EXPECT_TRUE(KeysTellTheSink(*m_store, *m_sink));
    }
}

// The program killed with SIGKILL while its alert rings: the next start gives back the sink
// as the user had it when the alert began (the program had started at 100 %, the user then
// set 30 % and muted), unless the user has changed it since.
TEST_F(AlertSound, AfterAKillDuringTheAlertTheNextStartGivesTheSinkBack)
{
    const struct
    {
        const char* what;
        std::optional<int> userPercentSince;
        int percentAfter;
        bool mutedAfter;
    } cases[] = {
        {"untouched since", std::nullopt, 30, true},
        {"turned down since", 20, 20, true},
    };
    Record();
    CPlayingStream music;
    ASSERT_TRUE(music.Start(m_daemon.Server(), m_folder.path()));
    ASSERT_TRUE(WaitFor([&] { return OnlyInput(*m_sink).has_value(); }));
    const uint32_t musicVolume = OnlyInput(*m_sink)->volume;
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(UserSets(m_daemon.Server(), 100, false));
        const QString storePath = m_folder.filePath(QStringLiteral("registry%1.db").arg(++run));
        CChildRun dying;
        ASSERT_TRUE(dying.Start(
            {TAVREL_DYING_RUN, storePath.toStdString(), m_daemon.Server(), m_tone.toStdString()}));
        ASSERT_EQ(dying.ReadLine(10s), "started");
        ASSERT_TRUE(UserSets(m_daemon.Server(), 30, true));
        ASSERT_TRUE(dying.WriteLine("ring"));
        const size_t heardBefore = m_recorder->LoudCount();
        ASSERT_EQ(dying.ReadLine(10s), "ringing");
        // The sound is heard once the override is in place; the run dies after that.
        ASSERT_TRUE(WaitSound(Seconds(int64_t(heardBefore)) + 0.1, 5s));
        ASSERT_TRUE(SinkIs(*m_sink, 63, false)) << "the alert did not raise the sink";
        // The music on the muted sink stays unheard while the alarm unmutes it.
        const auto inputs = m_sink->ReadInputs();
        ASSERT_TRUE(inputs);
        int mutedStreams = 0;
        for (const CSinkControl::Input& input : *inputs)
            mutedStreams += input.muted;
        EXPECT_EQ(mutedStreams, 1);
        dying.Kill();
        ASSERT_TRUE(UserSets(m_daemon.Server(), c.userPercentSince, std::nullopt));

        std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(storePath);
        ASSERT_TRUE(store);
        COutputState nextRun;
        CAudioUpdate audio(*store, CSinkControl(m_daemon.Server()));
        CVolumeOverride(*store, nextRun, audio).RecoverAndSeed();
        EXPECT_TRUE(SinkIs(*m_sink, c.percentAfter, c.mutedAfter));
        EXPECT_TRUE(KeysTellTheSink(*store, *m_sink));
        EXPECT_FALSE(store->KeyExists(CVolumeOverride::RECOVERY_KEY));
        ASSERT_TRUE(WaitFor([&] { return OnlyInput(*m_sink).has_value(); }));
        const auto given = OnlyInput(*m_sink);
        EXPECT_FALSE(given->muted);
        EXPECT_EQ(given->volume, musicVolume);
    }
}

// A record left by a crash that names streams which have gone since gives back what is still
// there, and the sink.
TEST_F(AlertSound, ARecordOfStreamsThatAreGoneStillGivesTheSinkBack)
{
    ASSERT_TRUE(UserSets(m_daemon.Server(), 30, false));
    {
        CPlayingStream music;
        ASSERT_TRUE(music.Start(m_daemon.Server(), m_folder.path()));
        ASSERT_TRUE(WaitFor([&] { return OnlyInput(*m_sink).has_value(); }));
        COutputState dyingRun;
        CAudioUpdate audio(*m_store, CSinkControl(m_daemon.Server()));
        CVolumeOverride(*m_store, dyingRun, audio).OverrideVolume(0xFFFFFFFF);
        EXPECT_EQ(m_store->ReadDword(CVolumeOverride::RECOVERY_KEY, "Streams/Count"), 1u);
    }
    // The music has ended, and a record of another run names a stream that never was.
    m_store->WriteDword(CVolumeOverride::RECOVERY_KEY, "Streams/Count", 3);
    m_store->WriteDword(CVolumeOverride::RECOVERY_KEY, "Streams/1/Index", 4242);
    ASSERT_TRUE(WaitFor([&] {
        const auto inputs = m_sink->ReadInputs();
        return inputs && inputs->empty();
    }));
    StartProgram();
    EXPECT_TRUE(SinkIs(*m_sink, 30, false));
    EXPECT_FALSE(m_store->KeyExists(CVolumeOverride::RECOVERY_KEY));
}

// A sound that rises: its first second is far quieter than its last, the repeat that follows
// keeps the level reached, and a stop silences it at once wherever the rise is.
TEST_F(AlertSound, ARisingSoundStartsQuietAndKeepsItsLevelOnRepeats)
{
    Record();
    CActionRecord record = SoundRecord(3, m_tone, 2, 1);
    record.m_riseSeconds = 2;
    const size_t start = m_recorder->SampleCount();
    m_runner->PlayAction(record, false, m_owner.Handle(), true);
    ASSERT_TRUE(m_owner.WaitFinished(1, 20s));
    ASSERT_TRUE(m_recorder->RecordOn(0.2));
    const std::vector<int16_t> samples = m_recorder->Samples();
    const int64_t first = CMonitorRecorder::FirstLoud(samples, start);
    ASSERT_GE(first, 0);
    // The first audible sample is late in the rise; its real start is the loud end less 4 s.
    const int64_t last = CMonitorRecorder::LastLoud(samples);
    const size_t begin = size_t(last - 4 * RATE);
    const double firstSecond = ToneDecibels(samples, begin + RATE / 4, RATE / 2, 440.0);
    const double lastSecond = ToneDecibels(samples, begin + RATE + RATE / 4, RATE / 2, 440.0);
    const double repeat = ToneDecibels(samples, begin + 2 * RATE + RATE / 4, RATE / 2, 440.0);
    std::printf("rise over 2 s: %.1f dBFS in its first second, %.1f in its last, %.1f on the "
                "repeat\n", firstSecond, lastSecond, repeat);
    EXPECT_LT(firstSecond, lastSecond - 20);
    EXPECT_NEAR(repeat, 20 * std::log10(16000.0 / 32768.0), 1.0);

    // Stopped in the middle of a rise (at -35 dBFS of 4 s): silent at once.
    record.m_riseSeconds = 4;
    record.m_repeatCount = 10;
    const size_t heard = m_recorder->LoudCount();
    m_runner->PlayAction(record, false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitFor([&] { return m_recorder->LoudCount() > heard + RATE / 10; }));
    const size_t atStop = m_recorder->SampleCount();
    m_runner->StopOutput();
    ASSERT_TRUE(m_owner.WaitFinished(2, 5s));
    ASSERT_TRUE(m_recorder->RecordOn(0.3));
    EXPECT_LT(Seconds(CMonitorRecorder::LastLoud(m_recorder->Samples()) - int64_t(atStop)), 0.1);
}

// Runs pactl on the test daemon; true when it succeeded.
bool Pactl(const std::string& server, const std::string& arguments)
{
    return std::system(("pactl --server='" + server + "' " + arguments + " >/dev/null").c_str()) ==
           0;
}

// A null sink that says what device it stands for (device.form_factor and so on), in the
// daemon's format.
bool AddSink(const std::string& server, const std::string& name, const std::string& properties)
{
    return Pactl(server, "load-module module-null-sink sink_name=" + name +
                             " rate=16000 channels=1 format=s16le sink_properties=" + properties);
}

// With the default output worn (headphones, a Bluetooth device) and the switch on, the alarm
// rings on the machine's own speaker as well; otherwise on the default output alone.
TEST_F(AlertSound, TheBuiltInSpeakerRingsBesideHeadphonesWhenAsked)
{
    ASSERT_TRUE(AddSink(m_daemon.Server(), "phones", "device.form_factor=headphone"));
    ASSERT_TRUE(AddSink(m_daemon.Server(), "earbuds", "device.bus=bluetooth"));
    ASSERT_TRUE(AddSink(m_daemon.Server(), "speaker", "device.form_factor=internal"));
    const char* const outputs[] = {"phones", "earbuds", "speaker"};
    std::map<std::string, std::unique_ptr<CMonitorRecorder>> heard;
    for (const char* output : outputs) {
        heard[output] = std::make_unique<CMonitorRecorder>(m_daemon.Server());
        ASSERT_TRUE(heard[output]->Start(std::string(output) + ".monitor"));
    }
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& [name, recorder] : heard) {
            if (recorder->SampleCount() == 0)
                return false;
        }
        return true;
    }));
    const QString beep = m_folder.filePath(QStringLiteral("beep.wav"));
    ASSERT_TRUE(WriteTone(beep, 0.5));
    const struct
    {
        const char* defaultOutput;
        bool alsoSpeaker;
        std::vector<std::string> ringing;
    } cases[] = {
        {"phones", true, {"phones", "speaker"}},
        {"earbuds", true, {"earbuds", "speaker"}},
        {"phones", false, {"phones"}},
        {"speaker", true, {"speaker"}},
    };
    int alerts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.defaultOutput) + (c.alsoSpeaker ? " and the speaker" : ""));
        ASSERT_TRUE(Pactl(m_daemon.Server(), std::string("set-default-sink ") + c.defaultOutput));
        std::map<std::string, size_t> before;
        for (const auto& [name, recorder] : heard)
            before[name] = recorder->LoudCount();
        CActionRecord record = SoundRecord(3, beep, 2, 0xFFFFFFFF);
        record.m_alsoBuiltinSpeaker = c.alsoSpeaker;
        m_runner->PlayAction(record, false, m_owner.Handle(), true);
        ASSERT_TRUE(m_owner.WaitFinished(++alerts, 10s));
        for (const std::string& name : c.ringing) {
            // Both plays of the sound, on each output that rings.
            EXPECT_TRUE(WaitFor([&] { return heard[name]->LoudCount() > before[name] + RATE / 2; }))
                << name << " did not ring";
        }
        for (const auto& [name, recorder] : heard) {
            if (std::find(c.ringing.begin(), c.ringing.end(), name) == c.ringing.end()) {
                EXPECT_EQ(recorder->LoudCount(), before[name]) << name << " rang";
            }
        }
    }
}

// The output the alarm raised goes away while it rings (headphones unplugged): the alert
// ends at its stop as always, the output that takes its place keeps the volume the user gave
// it, and the music stream, moved there, gets its own volume back.
TEST_F(AlertSound, AnOutputRemovedDuringARaisedAlertLeavesEveryVolumeAsTheUserHadIt)
{
    ASSERT_TRUE(AddSink(m_daemon.Server(), "phones", "device.form_factor=headphone"));
    ASSERT_TRUE(Pactl(m_daemon.Server(), "set-default-sink phones"));
    ASSERT_TRUE(UserSets(m_daemon.Server(), 30, false));
    StartProgram();
    CPlayingStream music;
    ASSERT_TRUE(music.Start(m_daemon.Server(), m_folder.path()));
    ASSERT_TRUE(WaitFor([&] { return OnlyInput(*m_sink).has_value(); }));
    const uint32_t musicVolume = OnlyInput(*m_sink)->volume;

    m_runner->PlayAction(SoundRecord(3, m_tone, 100, 0x99999999), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitFor([&] { return SinkIs(*m_sink, 63, false); }));
    ASSERT_TRUE(WaitFor([&] {
        const auto input = OnlyInput(*m_sink);
        return input && input->volume != musicVolume;
    })) << "the music was not lowered";
    // The daemon's own sink "null" becomes the default, at the 100 % it has.
    ASSERT_TRUE(Pactl(m_daemon.Server(), "unload-module $(pactl --server='" + m_daemon.Server() +
                                             "' list short modules | awk '/sink_name=phones/ "
                                             "{print $1}')"));
    ASSERT_TRUE(WaitFor([&] { return SinkIs(*m_sink, 100, false); }));
    m_runner->StopOutput();
    ASSERT_TRUE(m_owner.WaitFinished(1, 10s));
    EXPECT_FALSE(m_state.m_volumeOverridden);
    EXPECT_FALSE(m_store->KeyExists(CVolumeOverride::RECOVERY_KEY));
    EXPECT_TRUE(SinkIs(*m_sink, 100, false));
    ASSERT_TRUE(WaitFor([&] { return OnlyInput(*m_sink).has_value(); }));
    EXPECT_EQ(OnlyInput(*m_sink)->volume, musicVolume);
}

// A second alert forced in while the first has the output raised: the first gives everything
// back before the second takes it, so the second saves the user's volumes, not the raised
// ones, and its end leaves the output and the music as they were before the first.
TEST_F(AlertSound, ASecondAlertDuringARaisedOneGivesTheVolumesBackOnce)
{
    ASSERT_TRUE(UserSets(m_daemon.Server(), 30, false));
    StartProgram();
    CPlayingStream music;
    ASSERT_TRUE(music.Start(m_daemon.Server(), m_folder.path()));
    ASSERT_TRUE(WaitFor([&] { return OnlyInput(*m_sink).has_value(); }));
    const uint32_t musicVolume = OnlyInput(*m_sink)->volume;

    m_runner->PlayAction(SoundRecord(3, m_tone, 100, 0x99999999), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitFor([&] { return SinkIs(*m_sink, 63, false); }));
    // Level 4 (-6 dB: 79 %) in its place.
    ASSERT_EQ(m_runner->PlayAction(SoundRecord(3, m_tone, 100, 0xCCCCCCCC), true, m_owner.Handle(),
                                   true),
              0u);
    ASSERT_TRUE(WaitFor([&] { return SinkIs(*m_sink, 79, false); }));
    m_runner->StopOutput();
    ASSERT_TRUE(m_owner.WaitFinished(1, 10s));
    EXPECT_TRUE(SinkIs(*m_sink, 30, false));
    EXPECT_FALSE(m_store->KeyExists(CVolumeOverride::RECOVERY_KEY));
    ASSERT_TRUE(WaitFor([&] { return OnlyInput(*m_sink).has_value(); }));
    EXPECT_EQ(OnlyInput(*m_sink)->volume, musicVolume);
    // The replaced alert told no end of its own.
    EXPECT_EQ(m_owner.Finished(), 1);
}

TEST(AlarmLevel, AStoredVolumeIsReadAsTheNearestLevel)
{
    const struct
    {
        uint32_t volume;
        int level;
    } cases[] = {
        {0, 1},          {0x33333333, 1}, {0x66666666, 2}, {0x99999999, 3}, {0xCCCCCCCC, 4},
        {0xFFFFFFFF, 5}, {0x19991999, 1}, {0x4CCC4CCC, 1}, {0x4CCD4CCD, 2}, {0x80008000, 3}, {0x0000FFFF, 5},
        {0xB000B000, 3}, {0xB400B400, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayLevel(c.volume), c.level) << std::hex << c.volume;
    EXPECT_EQ(PlayLevelDecibels(1), -24.0);
    EXPECT_EQ(PlayLevelDecibels(5), 0.0);
}

// A stream that was playing keeps its loudness through an alert that raises the sink: it is
// lowered by as much as the sink was raised while the alert rings, and both are given back.
// Measured on the monitor, at the music's own frequency.
TEST_F(AlertSound, AnotherStreamKeepsItsLoudnessThroughAnAlert)
{
    ASSERT_TRUE(UserSets(m_daemon.Server(), 30, false));
    StartProgram();
    CPlayingStream music;
    ASSERT_TRUE(music.Start(m_daemon.Server(), m_folder.path()));
    ASSERT_TRUE(WaitFor([&] { return OnlyInput(*m_sink).has_value(); }));
    const uint32_t musicVolume = OnlyInput(*m_sink)->volume;
    Record();
    const size_t window = RATE / 2;
    ASSERT_TRUE(WaitFor([&] { return m_recorder->SampleCount() > 2 * window; }));
    const size_t beforeAt = m_recorder->SampleCount() - window;

    const size_t heardBefore = m_recorder->LoudCount();
    m_runner->PlayAction(SoundRecord(3, m_tone, 1, 0x99999999), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitSound(Seconds(int64_t(heardBefore)) + 0.3, 5s));
    EXPECT_TRUE(SinkIs(*m_sink, 63, false)) << "the sink was not raised to level 3";
    const size_t duringAt = m_recorder->SampleCount();
    ASSERT_TRUE(WaitFor([&] { return m_recorder->SampleCount() > duringAt + window; }));
    ASSERT_TRUE(m_owner.WaitFinished(1, 10s));
    const size_t endAt = m_recorder->SampleCount();
    ASSERT_TRUE(WaitFor([&] { return m_recorder->SampleCount() > endAt + 2 * window; }));
    const size_t afterAt = endAt + window;

    const std::vector<int16_t> samples = m_recorder->Samples();
    const double before = ToneDecibels(samples, beforeAt, window, CPlayingStream::HERTZ);
    const double during = ToneDecibels(samples, duringAt, window, CPlayingStream::HERTZ);
    const double after = ToneDecibels(samples, afterAt, window, CPlayingStream::HERTZ);
    const double alarm = ToneDecibels(samples, duringAt, window, 440.0);
    std::printf("music before %.2f dBFS, during %.2f, after %.2f; alarm %.2f dBFS\n", before,
                during, after, alarm);
    EXPECT_NEAR(during, before, 1.0);
    EXPECT_NEAR(after, before, 0.5);
    EXPECT_GT(alarm, during);
    EXPECT_TRUE(SinkIs(*m_sink, 30, false));
    const auto given = OnlyInput(*m_sink);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->volume, musicVolume);
}

// The five levels are even steps of 6 dB on the monitor, whether the sink has to be raised
// for them (at 30 %) or is loud enough already (at 100 %), and a word of another scale is read
// as the nearest level.
TEST_F(AlertSound, TheFiveLevelsAreEvenSteps)
{
    const QString beep = m_folder.filePath(QStringLiteral("beep.wav"));
    ASSERT_TRUE(WriteTone(beep, 0.6));
    // The tone's own level: 16000 of 32768.
    const double toneDb = 20 * std::log10(16000.0 / 32768.0);
    Record();
    int finished = 0;
    for (const int sinkPercent : {30, 100}) {
        ASSERT_TRUE(UserSets(m_daemon.Server(), sinkPercent, false));
        StartProgram();
        std::string figures;
        for (int level = 1; level <= 5; ++level) {
            SCOPED_TRACE(std::to_string(sinkPercent) + " %, level " + std::to_string(level));
            const size_t start = m_recorder->SampleCount();
            m_runner->PlayAction(SoundRecord(3, beep, 1, uint32_t(level) * 0x33333333u), false,
                                 m_owner.Handle(), true);
            ASSERT_TRUE(m_owner.WaitFinished(++finished, 10s));
            ASSERT_TRUE(m_recorder->RecordOn(0.15));
            const std::vector<int16_t> samples = m_recorder->Samples();
            const int64_t first = CMonitorRecorder::FirstLoud(samples, start);
            ASSERT_GE(first, 0);
            const double heard =
                ToneDecibels(samples, size_t(first) + RATE / 10, RATE / 4, 440.0) - toneDb;
            figures += " " + std::to_string(heard).substr(0, 6);
            EXPECT_NEAR(heard, -6.0 * (5 - level), 0.6);
            EXPECT_TRUE(SinkIs(*m_sink, sinkPercent, false));
        }
        std::printf("sink at %d %%: levels 1-5 heard at%s dB\n", sinkPercent, figures.c_str());
    }
}

// A light that records the states it is given.
class CRecordingLight : public INotificationDevice
{
public:
    explicit CRecordingLight(std::shared_ptr<std::vector<int>> states) : m_states(states) {}
    QString Name() const override { return QStringLiteral("test:led"); }
    bool IsVibrator() const override { return false; }
    bool SetState(OffOnBlink state) override
    {
        std::lock_guard lock(*m_mutex);
        m_states->push_back(state);
        m_state = state;
        return true;
    }
    OffOnBlink GetState() const override
    {
        std::lock_guard lock(*m_mutex);
        return m_state;
    }

    std::shared_ptr<std::mutex> m_mutex = std::make_shared<std::mutex>();

private:
    std::shared_ptr<std::vector<int>> m_states;
    OffOnBlink m_state = NLED_OFF;
};

TEST_F(AlertSound, SoundAndLedPatternRunTogetherAndAStopEndsBoth)
{
    auto states = std::make_shared<std::vector<int>>();
    std::vector<std::unique_ptr<INotificationDevice>> lights;
    auto* light = new CRecordingLight(states);
    lights.emplace_back(light);
    CNotificationDevices devices(std::move(lights));
    CProfile profile(*m_store, QStringLiteral("Software\\OLVAN APP\\Tavrel"));
    CNotificationAlertDevices alertDevices(devices, profile);
    CAlertRunner::Context context;
    context.store = m_store.get();
    context.state = &m_state;
    context.devices = &alertDevices;
    context.audioServer = m_daemon.Server();
    CAlertRunner runner(std::move(context));

    CActionRecord r = SoundRecord(3, m_tone, 3, 1);
    r.m_playMode |= CActionRecord::PLAY_LED;
    r.m_ledAction = CActionRecord::ACTION_PATTERN;
    r.m_ledPattern = -1;  // the record's own steps: on 10 s, then off
    r.m_ledCount = 1;
    r.AppendStep(1, 10000);
    r.AppendStep(0, 0);
    runner.PlayAction(r, false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitForStream());
    ASSERT_TRUE(WaitFor([&] { return light->GetState() == INotificationDevice::NLED_ON; }));
    const auto stopAt = Clock::now();
    runner.StopOutput();
    ASSERT_TRUE(m_owner.WaitFinished(1, 5s));
    // The pattern worker sees the stop after its current slice of at most 750 ms.
    EXPECT_LT(Clock::now() - stopAt, 1000ms);
    // A stop leaves the device as it was: the caller switches it off.
    EXPECT_EQ(light->GetState(), INotificationDevice::NLED_ON);
    devices.AllLedsOff();
    EXPECT_EQ(light->GetState(), INotificationDevice::NLED_OFF);
}

// The application leaves the system sound folder unset. A system sound is then looked for in
// the desktop's sound folder, never relative to the root of the file system.
TEST(SoundPath, AnUnsetSystemSoundFolderIsTheDesktopsNotTheRoot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("chime.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The same file named from the root of the file system, as "tmp/xyz/chime".
    const QString fromRoot = QDir::root().relativeFilePath(dir.filePath(QStringLiteral("chime")));

    EXPECT_EQ(ResolveSoundPath(CActionRecord::SOUND_SYSTEM, QStringLiteral("chime"), dir.path()),
              dir.filePath(QStringLiteral("chime.wav")));
    EXPECT_EQ(ResolveSoundPath(CActionRecord::SOUND_SYSTEM, fromRoot, QString()), QString());
    const QString unset =
        ResolveSoundPath(CActionRecord::SOUND_SYSTEM, QStringLiteral("Front_Center"), QString());
    EXPECT_TRUE(unset.isEmpty() || unset.startsWith(DefaultSystemSoundFolder()))
        << unset.toStdString();
}

// The desktop's WAV folder comes first, then the sound theme's folder with its own files.
TEST(SoundPath, SystemSoundsAreSearchedInEveryFolderWavFirst)
{
    QTemporaryDir wav;
    QTemporaryDir theme;
    ASSERT_TRUE(wav.isValid() && theme.isValid());
    for (const QString& path :
         {wav.filePath(QStringLiteral("bell.wav")), theme.filePath(QStringLiteral("bell.oga")),
          theme.filePath(QStringLiteral("complete.oga")),
          theme.filePath(QStringLiteral("complete.wav"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString folders = wav.path() + u':' + theme.path() + u'/';
    EXPECT_EQ(ResolveSoundPath(CActionRecord::SOUND_SYSTEM, QStringLiteral("bell"), folders),
              wav.filePath(QStringLiteral("bell.wav")));
    EXPECT_EQ(ResolveSoundPath(CActionRecord::SOUND_SYSTEM, QStringLiteral(" complete "), folders),
              theme.filePath(QStringLiteral("complete.wav")));
    EXPECT_EQ(ResolveSoundPath(CActionRecord::SOUND_SYSTEM, QStringLiteral("bell"), theme.path()),
              theme.filePath(QStringLiteral("bell.oga")));
    EXPECT_EQ(ResolveSoundPath(CActionRecord::SOUND_SYSTEM, QStringLiteral("gone"), folders),
              QString());
    EXPECT_EQ(SystemSoundFolderList(QString()),
              (QStringList{DefaultSystemSoundFolder(),
                           QStringLiteral("/usr/share/sounds/freedesktop/stereo/")}));
}

}  // namespace
