// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of keeping the running count in the store: one write of the whole state, as the
// application makes at every user's act and end point, and its removal at a stop, on a real
// store file.
#include "count/CountMode.h"
#include "platform/clock/SystemClock.h"
#include "platform/store/RegistryStore.h"
#include "settings/RunningCount.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

CountSnapshot Snooze()
{
    CountSnapshot snapshot;
    snapshot.mode = COUNT_MODE_SNOOZE;
    snapshot.snoozeInterval = 300000;
    snapshot.setValue = snapshot.countValue = 600000;
    snapshot.engine.reference = snapshot.engine.startTime = CSystemClock::Instance().BootMs();
    snapshot.engine.duration = 600;
    return snapshot;
}

void BM_WriteRunningCount(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = CRegistryStore::Open(dir.filePath(QStringLiteral("registry.db")));
    CountSnapshot snapshot = Snooze();
    for (auto _ : state) {
        ++snapshot.engine.repeatCount;
        benchmark::DoNotOptimize(RunningCount::Write(
            *store, snapshot, RunningCount::ReadClock(CSystemClock::Instance())));
    }
}
BENCHMARK(BM_WriteRunningCount)->Unit(benchmark::kMicrosecond);

void BM_ClearRunningCount(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = CRegistryStore::Open(dir.filePath(QStringLiteral("registry.db")));
    const CountSnapshot snapshot = Snooze();
    for (auto _ : state) {
        state.PauseTiming();
        RunningCount::Write(*store, snapshot, RunningCount::ReadClock(CSystemClock::Instance()));
        state.ResumeTiming();
        RunningCount::Clear(*store);
    }
}
BENCHMARK(BM_ClearRunningCount)->Unit(benchmark::kMicrosecond);

void BM_ReadRunningCount(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = CRegistryStore::Open(dir.filePath(QStringLiteral("registry.db")));
    RunningCount::Write(*store, Snooze(), RunningCount::ReadClock(CSystemClock::Instance()));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RunningCount::Read(*store, RunningCount::ReadClock(CSystemClock::Instance()), nullptr));
}
BENCHMARK(BM_ReadRunningCount)->Unit(benchmark::kMicrosecond);

}  // namespace
