// SPDX-License-Identifier: GPL-3.0-or-later
// The copy of a large file: the file operations' copy (temporary name, copy offload, flush,
// rename) against cp, and against cp followed by sync, which like ours waits until the data
// is on the disk. The file is made once in a folder on the disk under test (TAVREL_BENCH_DIR,
// default the system's temporary folder), TAVREL_BENCH_MB megabytes big (default 1024).
//
//   fileop_bench --benchmark_repetitions=3

#include "filesel/fileops/FileCopy.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct BenchFolder
{
    std::string folder;
    std::string source;
    uint64_t bytes = 0;

    BenchFolder()
    {
        const char* base = std::getenv("TAVREL_BENCH_DIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/fileop-bench-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            std::abort();
        folder = name.data();
        source = folder + "/source.bin";
        const char* megabytes = std::getenv("TAVREL_BENCH_MB");
        bytes = uint64_t(megabytes ? std::atoi(megabytes) : 1024) << 20;
        // Data that no file system can compress or share: every block differs.
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (uint64_t written = 0; written < bytes; written += 1 << 20) {
            for (uint64_t& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            if (::write(fd, block.data(), 1 << 20) != 1 << 20)
                std::abort();
        }
        ::fsync(fd);
        ::close(fd);
    }
    ~BenchFolder() { std::system(("rm -rf '" + folder + "'").c_str()); }
};

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

void Finish(benchmark::State& state, const std::string& target)
{
    ::unlink(target.c_str());
    // The next copy starts with the disk idle, not behind the last one's write-back.
    ::sync();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Folder().bytes));
}

void BM_TavrelCopy(benchmark::State& state)
{
    const std::string target = Folder().folder + "/tavrel.bin";
    for (auto _ : state) {
        if (filecopy::CopyFile(Folder().source, target, {}) != 0)
            state.SkipWithError("the copy failed");
        state.PauseTiming();
        ::unlink(target.c_str());
        ::sync();
        state.ResumeTiming();
    }
    Finish(state, target);
}

void RunCp(benchmark::State& state, bool thenSync)
{
    const std::string target = Folder().folder + "/cp.bin";
    const std::string command = "cp '" + Folder().source + "' '" + target + "'" +
                                (thenSync ? " && sync '" + target + "'" : "");
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        ::unlink(target.c_str());
        ::sync();
        state.ResumeTiming();
    }
    Finish(state, target);
}

void BM_Cp(benchmark::State& state)
{
    RunCp(state, false);
}

void BM_CpThenSync(benchmark::State& state)
{
    RunCp(state, true);
}

}  // namespace

BENCHMARK(BM_TavrelCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpThenSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
