// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegistryStore.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Times the registry store on a real file: opening it, reading a present and an absent value,
// writing, exporting and importing. Each benchmark fills a StoreFile of its own before its loop,
// so the setup is not part of the measured time.
const QString KEY = QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS");
// About as many values as the program keeps.
constexpr int VALUE_COUNT = 120;

// A store file with a realistic set of values, in a folder removed afterwards.
struct StoreFile
{
    StoreFile()
    {
        path = dir.filePath(QStringLiteral("registry.db"));
        // The store is local to the constructor, so it is closed again before a benchmark opens
        // the path or takes the file's size.
        auto store = CRegistryStore::Open(path);
        for (int i = 0; i < VALUE_COUNT; ++i) {
            // Indexes 0, 3, ... 117 become 40 texts of 88 characters each; the other 80 become
            // numbers.
            if (i % 3 == 0)
                store->WriteString(KEY, QStringLiteral("TEXT_%1").arg(i),
                                   QStringLiteral("%0TM%:%SS%\n").repeated(8));
            else
                store->WriteDword(KEY, QStringLiteral("VALUE_%1").arg(i), uint32_t(i));
        }
    }
    QTemporaryDir dir;
    QString path;
};

void BM_Open(benchmark::State& state)
{
    StoreFile file;
    // The size of the closed file, whose write-ahead log has been folded back into it.
    state.counters["file_bytes"] = double(QFileInfo(file.path).size());
    // The returned store is a temporary that dies within the iteration, so the time includes
    // closing it.
    for (auto _ : state)
        benchmark::DoNotOptimize(CRegistryStore::Open(file.path));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

void BM_ReadDword(benchmark::State& state)
{
    StoreFile file;
    auto store = CRegistryStore::Open(file.path);
    // Index 61 was written as the number VALUE_61 (61 % 3 is 1); the lower case here makes a hit
    // depend on names matching regardless of case.
    const QString name = QStringLiteral("value_61");
    for (auto _ : state)
        benchmark::DoNotOptimize(store->ReadDword(KEY, name));
}
BENCHMARK(BM_ReadDword)->Unit(benchmark::kMicrosecond);

void BM_ReadMissing(benchmark::State& state)
{
    StoreFile file;
    auto store = CRegistryStore::Open(file.path);
    const QString name = QStringLiteral("NOT_THERE");
    for (auto _ : state)
        benchmark::DoNotOptimize(store->ReadDword(KEY, name));
}
BENCHMARK(BM_ReadMissing)->Unit(benchmark::kMicrosecond);

// One committed transaction per write.
void BM_WriteDword(benchmark::State& state)
{
    StoreFile file;
    auto store = CRegistryStore::Open(file.path);
    const QString name = QStringLiteral("PANEL_STYLE");
    // Counting up gives each write a value that differs from the stored one.
    uint32_t value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store->WriteDword(KEY, name, ++value));
}
BENCHMARK(BM_WriteDword)->Unit(benchmark::kMicrosecond);

void BM_ExportReg(benchmark::State& state)
{
    StoreFile file;
    auto store = CRegistryStore::Open(file.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->ExportReg());
}
BENCHMARK(BM_ExportReg)->Unit(benchmark::kMicrosecond);

void BM_ImportReg(benchmark::State& state)
{
    StoreFile file;
    auto store = CRegistryStore::Open(file.path);
    // Exported once from the same store, so each import brings back values it already holds.
    const QString text = store->ExportReg();
    QString error;
    for (auto _ : state)
        benchmark::DoNotOptimize(store->ImportReg(text, &error));
}
BENCHMARK(BM_ImportReg)->Unit(benchmark::kMicrosecond);

}  // namespace
