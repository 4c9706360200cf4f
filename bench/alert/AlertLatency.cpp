// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how fast an alert is heard and how fast a stop silences it, measured on the
// recording of a null sink's monitor. The recording's own delay is part of each figure, so
// both are upper bounds.
#include "bench/alert/AlertBench.h"
#include "tests/support/MonitorRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; an even count takes
// the upper middle value, so 10 runs print the sixth smallest.
void Report(const char* what, std::vector<double> values, double goal)
{
    std::sort(values.begin(), values.end());
    std::printf("%-34s median %6.1f ms  min %6.1f  max %6.1f  (goal < %.0f ms, %zu runs)\n", what,
                values[values.size() / 2], values.front(), values.back(), goal, values.size());
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    CAlertBench bench;
    if (!bench.Start(3.0))
        return 1;
    {
        // The warm-up, not measured: a fresh daemon's null sink waits out its first period on
        // the first stream it plays, which would make every first run's figure a second long.
        COutputState state;
        CAlertRunner runner(bench.RunnerContext(state));
        runner.PlayAction(bench.ToneOnce(), false, 0, false);
        std::this_thread::sleep_for(2500ms);
        runner.StopOutput();
        while (runner.IsOutputActive())
            std::this_thread::sleep_for(1ms);
    }
    for (const uint32_t volume : {1u, 0x99999999u}) {
        COutputState state;
        CAlertRunner runner(bench.RunnerContext(state));
        const CActionRecord record = bench.ToneOnce(volume);

        std::vector<double> starts, stops;
        CMonitorRecorder recorder(bench.Server());
        if (!recorder.Start())
            return 1;
        std::this_thread::sleep_for(150ms);
        for (int run = 0; run < runs; ++run) {
            const size_t before = recorder.SampleCount();
            const size_t loudBefore = recorder.LoudCount();
            const auto played = Clock::now();
            runner.PlayAction(record, false, 0, false);
            while (recorder.LoudCount() == loudBefore && Clock::now() - played < 3s)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(600ms);
            const auto stopped = Clock::now();
            runner.StopOutput();
            while (runner.IsOutputActive())
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(300ms);
            const std::vector<int16_t> samples = recorder.Samples();
            const int64_t first = CMonitorRecorder::FirstLoud(samples, before);
            const int64_t last = CMonitorRecorder::LastLoud(samples);
            if (first < 0 || last < 0) {
                std::fprintf(stderr, "no sound recorded\n");
                return 1;
            }
            starts.push_back(Ms(recorder.SampleTime(size_t(first)) - played));
            stops.push_back(Ms(recorder.SampleTime(size_t(last)) - stopped));
            if (std::getenv("TAVREL_LATENCY_VERBOSE"))
                std::printf("    run %d: start %.1f ms, stop %.1f ms\n", run, starts.back(),
                            stops.back());
        }
        std::printf("play volume 0x%08X%s\n", volume,
                    volume == 1 ? " (device volume kept)" : " (volume override)");
        Report("  PlayAction to first sample", starts, 150);
        Report("  StopOutput to silence", stops, 50);
    }
    return 0;
}
