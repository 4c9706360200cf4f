// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long after the end point's second the alert's first audible sample reaches a
// null sink: a real count on the system clock, ticking on a real timer of the event loop,
// plays its end-point action (the default built-in sound, or with "tone" a WAV tone that
// starts at once) through the alert runner on a private PulseAudio daemon. The sink's monitor
// is recorded by parec with 10 ms fragments, and the wall time of each read is taken as it
// arrives; a sample's wall time is its read's arrival less the samples that follow it in that
// read. The first sample above -40 dBFS is the one heard. The end point is the engine's own, on
// the wall clock (the moment of Start plus the count). The recording's own delay is
// part of each figure, so they are upper bounds. Before the measured runs one alert warms the
// daemon (a fresh null sink waits out its first period once).
#include "bench/alert/AlertBench.h"
#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "output/ActionRecord.h"
#include "output/AlertRunner.h"
#include "output/EngineOutput.h"
#include "output/OutputState.h"
#include "platform/audio/SinkControl.h"
#include "platform/clock/SystemClock.h"
#include "platform/window/Window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int RATE = 16000;
// -40 dBFS on the 16-bit scale.
constexpr int AUDIBLE = 328;

double WallNowMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// parec on the sink's monitor, its reads timed on the wall clock as they arrive.
class CParecRecorder
{
public:
    ~CParecRecorder()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_reader.joinable())
            m_reader.join();
        if (m_fd >= 0)
            close(m_fd);
    }

    bool Start(const std::string& server)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string serverArg = "--server=" + server;
            execlp("parec", "parec", serverArg.c_str(), "--device=null.monitor", "--raw",
                   "--format=s16le", "--channels=1", "--rate=16000", "--latency-msec=10",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        m_fd = out[0];
        if (m_pid < 0)
            return false;
        m_reader = std::thread([this] { ReadAll(); });
        return true;
    }

    size_t SampleCount()
    {
        std::lock_guard lock(m_mutex);
        return m_samples.size();
    }

    // The wall time of the first sample above -40 dBFS at or after from, in ms; < 0 none.
    double FirstAudibleMs(size_t from)
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = from; i < m_samples.size(); ++i) {
            if (std::abs(int(m_samples[i])) <= AUDIBLE)
                continue;
            for (const auto& [end, arrival] : m_reads) {
                if (end > i)
                    return arrival - double(end - 1 - i) * 1000.0 / RATE;
            }
        }
        return -1;
    }

private:
    void ReadAll()
    {
        std::vector<char> buffer(64 * 1024);
        std::vector<char> carry;
        for (;;) {
            const ssize_t got = read(m_fd, buffer.data(), buffer.size());
            const double arrival = WallNowMs();
            if (got <= 0)
                return;
            carry.insert(carry.end(), buffer.begin(), buffer.begin() + got);
            std::lock_guard lock(m_mutex);
            const size_t whole = carry.size() / 2;
            for (size_t i = 0; i < whole; ++i)
                m_samples.push_back(int16_t(uint16_t(uint8_t(carry[2 * i])) |
                                            uint16_t(uint8_t(carry[2 * i + 1])) << 8));
            carry.erase(carry.begin(), carry.begin() + ptrdiff_t(whole * 2));
            m_reads.emplace_back(m_samples.size(), arrival);
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<int16_t> m_samples;
    std::vector<std::pair<size_t, double>> m_reads;  // (samples after the read, arrival ms)
};

// The window the count ticks on: its timers are precise timers of the event loop, as the
// panels' are, and each tick goes to the count.
class CTickWindow : public IMessageTarget
{
public:
    explicit CTickWindow(CTimerCount& count) : m_count(count), m_hwnd(RegisterWindow(this)) {}
    ~CTickWindow() override { UnregisterWindow(m_hwnd); }
    HWND Handle() const { return m_hwnd; }

    LRESULT WindowProc(uint32_t, WPARAM, LPARAM) override { return 0; }
    bool StartTimer(uint32_t id, uint32_t ms) override
    {
        StopTimer(id);
        auto* timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [this] {
            if (m_count.OnCountTick() == 1)
                stopped = true;
        });
        timer->start(int(ms));
        m_timers.insert(id, timer);
        return true;
    }
    void StopTimer(uint32_t id) override { delete m_timers.take(id); }

    bool stopped = false;

private:
    CTimerCount& m_count;
    HWND m_hwnd;
    QMap<uint32_t, QTimer*> m_timers;
};

// The engine's output: the alert runner, nothing else of the machine.
class CRunnerOutput : public IEngineOutput
{
public:
    explicit CRunnerOutput(CAlertRunner& runner) : m_runner(runner) {}
    uint32_t PlayAction(const CActionRecord& record, bool force, HWND owner,
                        bool notifyOwner) override
    {
        return m_runner.PlayAction(record, force, owner, notifyOwner);
    }
    void StopOutput() override { m_runner.StopOutput(); }
    bool IsOutputActive() const override { return m_runner.IsOutputActive(); }
    void PrepareSound() override { m_runner.PrepareSound(); }
    void ReleaseSound() override { m_runner.ReleaseSound(); }
    bool WaitResourceMutex(uint32_t) override { return true; }
    void ReleaseResourceMutex() override {}
    uint32_t ScheduleWakeUp(uint32_t) override { return 1; }
    void CancelWakeUp() override {}
    void HoldBacklightOff() override {}
    void ReleaseBacklight() override {}
    void ResetIdleTimer() override {}

private:
    CAlertRunner& m_runner;
};

void Report(const char* what, std::vector<double> values, double goalMedian, double goalWorst)
{
    std::sort(values.begin(), values.end());
    std::printf("%s: median %6.1f ms  min %6.1f  max %6.1f  (goal < %.0f median, < %.0f worst; "
                "%zu runs)\n",
                what, values[values.size() / 2], values.front(), values.back(), goalMedian,
                goalWorst, values.size());
}

void Wait(std::chrono::milliseconds ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;
    const bool tone = argc > 2 && std::string(argv[2]) == "tone";
    CAlertBench bench;
    if (!bench.Start(2.0))
        return 1;
    // TAVREL_LATENCY_SINK_PERCENT sets the sink's volume first (a quiet desktop at 30 %,
    // which an override has to raise); the daemon's own is 100 %.
    if (const char* percent = std::getenv("TAVREL_LATENCY_SINK_PERCENT")) {
        const uint32_t half = uint32_t(std::clamp(std::atoi(percent), 0, 100) * 0xFFFF / 100);
        CSinkControl(bench.Server()).SetVolume(half | (half << 16));
    }
    COutputState state;
    CAlertRunner runner(bench.RunnerContext(state));
    CRunnerOutput output(runner);

    CTimerEngine engine(CSystemClock::Instance(), &output);
    CActionRecord endAction;
    endAction.m_playMode = CActionRecord::PLAY_SOUND;
    if (tone) {
        endAction.m_soundType = CActionRecord::SOUND_WAVE_FILE;
        endAction.m_soundFilePath = bench.TonePath();
    } else {
        endAction.m_soundType = CActionRecord::SOUND_BUILTIN;
        endAction.m_soundFilePath = QStringLiteral("CHIME2");
    }
    endAction.m_repeatCount = 1;
    // A third argument gives the play volume word (for example 0x99999999, level 3, which
    // raises a quiet sink for the alert); without it the machine's volume is kept.
    endAction.m_playVolume = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 0)) : 1;
    CTimeChangeWatch watch;
    CTimerCount count(engine, endAction, watch);
    CTickWindow window(count);

    CParecRecorder recorder;
    if (!recorder.Start(bench.Server()))
        return 1;
    Wait(300ms);
    // The warm-up: a fresh daemon's sink waits out its first period on the first stream.
    runner.PlayAction(endAction, false, 0, false);
    Wait(600ms);
    runner.StopOutput();
    while (runner.IsOutputActive())
        Wait(5ms);
    Wait(300ms);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> phase(0, 999);
    std::vector<double> latencies;
    for (int run = 0; run < runs; ++run) {
        // Start is pressed anywhere within a second.
        Wait(std::chrono::milliseconds(phase(random)));
        count.ClearCount();
        count.AddPresetTime(2000, false);
        const size_t before = recorder.SampleCount();
        window.stopped = false;
        if (count.StartCount(window.Handle(), 0, 0) < 0)
            return 1;
        // The end point on the wall clock the recording's times are read on.
        const int64_t endPointUtcMs = engine.ToUtcMs(engine.EndPointMs());
        QElapsedTimer waited;
        waited.start();
        while (!window.stopped && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Wait(500ms);
        runner.StopOutput();
        while (runner.IsOutputActive())
            Wait(5ms);
        Wait(300ms);
        const double heardAt = recorder.FirstAudibleMs(before);
        if (heardAt < 0) {
            std::fprintf(stderr, "no sound recorded\n");
            return 1;
        }
        latencies.push_back(heardAt - double(endPointUtcMs));
        if (std::getenv("TAVREL_LATENCY_VERBOSE"))
            std::printf("    run %d: %.1f ms\n", run, latencies.back());
    }
    std::printf("play volume 0x%08X: ", endAction.m_playVolume);
    Report(tone ? "end second to first sample above -40 dBFS (WAV tone)"
                : "end second to first sample above -40 dBFS (default sound)",
           latencies, 10, 25);
    return 0;
}
