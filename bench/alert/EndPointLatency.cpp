// Prints how long after the end point's second the alert's first sample reaches a null sink:
// a real count on the system clock, ticking on a real timer of the event loop, plays its
// end-point action through the alert runner on a private PulseAudio daemon, and the sink's
// monitor is recorded with the moment each block arrived. The end second is the count's own
// reading of the wall clock (reference + duration); the block times are turned into wall
// clock time by the offset between the two clocks, read once. The recording's own delay is
// part of each figure, so they are upper bounds.
#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "output/ActionRecord.h"
#include "output/AlertRunner.h"
#include "output/EngineOutput.h"
#include "output/OutputState.h"
#include "platform/clock/SystemClock.h"
#include "platform/store/RegistryStore.h"
#include "platform/window/Window.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PulseTestDaemon.h"
#include "tests/support/WaveFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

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

// Wall clock minus steady clock, in ms.
double WallMinusSteadyMs()
{
    const auto steady = std::chrono::steady_clock::now();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double wall = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    const auto steadyMs =
        std::chrono::duration<double, std::milli>(steady.time_since_epoch()).count();
    return wall - steadyMs;
}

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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 24;
    CPulseTestDaemon daemon;
    if (!daemon.Start()) {
        std::fprintf(stderr, "%s\n", daemon.Error().c_str());
        return 1;
    }
    QTemporaryDir folder;
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    if (!WriteFile(tone, ToneWave(2.0)))
        return 1;
    auto store = CRegistryStore::OpenInMemory();
    COutputState state;
    CAlertRunner::Context context;
    context.store = store.get();
    context.state = &state;
    context.audioServer = daemon.Server();
    CAlertRunner runner(std::move(context));
    CRunnerOutput output(runner);

    CTimerEngine engine(CSystemClock::Instance(), &output);
    CActionRecord endAction;
    endAction.m_playMode = CActionRecord::PLAY_SOUND;
    endAction.m_soundType = CActionRecord::SOUND_WAVE_FILE;
    endAction.m_soundFilePath = tone;
    endAction.m_repeatCount = 1;
    endAction.m_playVolume = 1;
    CTimeChangeWatch watch;
    CTimerCount count(engine, endAction, watch);
    CTickWindow window(count);

    CMonitorRecorder recorder(daemon.Server());
    if (!recorder.Start())
        return 1;
    Wait(150ms);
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
        Wait(200ms);
        const std::vector<int16_t> samples = recorder.Samples();
        const int64_t first = CMonitorRecorder::FirstLoud(samples, before);
        if (first < 0) {
            std::fprintf(stderr, "no sound recorded\n");
            return 1;
        }
        const double heardAt = std::chrono::duration<double, std::milli>(
                                   recorder.SampleTime(size_t(first)).time_since_epoch())
                                   .count() +
                               WallMinusSteadyMs();
        latencies.push_back(heardAt - double(endPointUtcMs));
        if (std::getenv("TAVREL_LATENCY_VERBOSE"))
            std::printf("    run %d: %.1f ms\n", run, latencies.back());
    }
    Report("end second to first sample", latencies, 30, 60);
    return 0;
}
