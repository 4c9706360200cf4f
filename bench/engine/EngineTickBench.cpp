// SPDX-License-Identifier: GPL-3.0-or-later
// One count tick: the engine reads the clock and moves the count, walks its check points,
// the format "%0TM%:%0S%/P%0ETM%:%0ES%" is expanded and the text is compared with the one
// shown before, as a panel does on every tick. Heap allocations made inside the timed loop
// are counted by replacing the global operator new.
#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "output/ActionRecord.h"
#include "platform/clock/ManualClock.h"
#include "platform/clock/SystemClock.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/window/Window.h"
#include "settings/DisplayFormat.h"
#include "settings/DisplayFormatList.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<uint64_t> g_allocations{0};

}  // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// The owner of the tick timer; the benchmark drives the ticks itself.
class CIdleWindow : public IMessageTarget
{
public:
    LRESULT WindowProc(uint32_t, WPARAM, LPARAM) override { return 0; }
    bool StartTimer(uint32_t, uint32_t) override { return true; }
    void StopTimer(uint32_t) override {}
};

// The application's pieces of a count, as CTimerApp holds them.
struct CountBench
{
    explicit CountBench(const IClock& clock) : engine(clock, nullptr)
    {
        formats.SetDisplayFormats(CDisplayFormatList::DefaultDisplayFormats(0));
        formats.SetDisplayFormatIndex(2);  // "%0TM%:%0S%/P%0ETM%:%0ES%"
        // Check points that are walked on every tick and never reached.
        for (uint32_t at : {1000u, 2000u, 3000u})
            engine.AddCheckPoint(at);
        count.AddPresetTime(1000u * 3600000u, false);  // a thousand hours
        count.StartCount(hwnd, COUNT_MODE_CONTINUE, 0);
    }
    ~CountBench()
    {
        count.StopCount(AlertOnStop::End);
        UnregisterWindow(hwnd);
    }

    CIdleWindow window;
    HWND hwnd = RegisterWindow(&window);
    CTimerEngine engine;
    CActionRecord endAction;
    CTimeChangeWatch watch;
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CProfile profile{*store, QStringLiteral("Software\\OLVAN APP\\Tavrel")};
    CTimerCount count{engine, endAction, watch};
    CDisplayFormatList formats{count};
    QString text;
    QString shown;
    int64_t repaints = 0;

    void Tick()
    {
        count.OnCountTick();
        formats.GetDisplayText(text);
        if (text != shown) {
            // Swapping keeps both buffers, so the next text needs no new memory.
            shown.swap(text);
            ++repaints;
        }
    }
};

void Report(benchmark::State& state, uint64_t allocations, int64_t repaints)
{
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["repaints_per_tick"] =
        benchmark::Counter(static_cast<double>(repaints), benchmark::Counter::kAvgIterations);
}

// The real clock: the text changes once a second, most ticks compare an unchanged text.
void BM_TickSystemClock(benchmark::State& state)
{
    CountBench bench(CSystemClock::Instance());
    bench.Tick();
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        bench.Tick();
    Report(state, g_allocations.load() - before, bench.repaints);
}
BENCHMARK(BM_TickSystemClock);

// A clock that moves 200 ms per tick, so the text changes on every fifth tick as it does on
// a running count.
void BM_TickManualClock(benchmark::State& state)
{
    CManualClock clock;
    CountBench bench(clock);
    bench.Tick();
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        clock.AdvanceMs(200);
        bench.Tick();
    }
    Report(state, g_allocations.load() - before, bench.repaints);
}
BENCHMARK(BM_TickManualClock);

// The expansion alone, for the share it takes of a tick.
void BM_ExpandOnly(benchmark::State& state)
{
    CManualClock clock;
    CountBench bench(clock);
    const QString& format = *bench.formats.GetDisplayFormat(2);
    uint32_t value = 754000;
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        ExpandDisplayFormat(bench.engine, bench.text, format, value);
        value += 1000;
        benchmark::DoNotOptimize(bench.text.constData());
    }
    Report(state, g_allocations.load() - before, 0);
}
BENCHMARK(BM_ExpandOnly);

}  // namespace

BENCHMARK_MAIN();
