// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a folder of many small files through the file operations' work (each file flushed
// to the disk before it takes its name, in batches) against "cp -r" followed by "sync" of the
// same tree on the same disk, in the same run; and "cp -r" alone for scale. The tree is made
// once in a folder on the disk under test (TAVREL_BENCH_DIR, default the system's temporary
// folder): TAVREL_BENCH_FILES files (default 10000) of 1 to 4 KB in folders of 100.
//
//   filesel_copy_bench --benchmark_repetitions=3

#include "filesel/fileops/FileWork.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The work's questions: a benchmark tree never has one, so any box is an error.
class CSilentUi : public IFileOperationUi
{
public:
    int Ask(const FileMessage& message) override
    {
        std::fprintf(stderr, "unexpected box %u: %s\n", message.stringId,
                     qPrintable(ComposeFileMessage(message)));
        return IDCANCEL;
    }
};

struct BenchTree
{
    std::string folder;
    std::string source;
    int files = 0;

    BenchTree()
    {
        const char* base = std::getenv("TAVREL_BENCH_DIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/filesel-copy-bench-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            std::abort();
        folder = name.data();
        source = folder + "/tree";
        const char* count = std::getenv("TAVREL_BENCH_FILES");
        files = count ? std::atoi(count) : 10000;
        ::mkdir(source.c_str(), 0755);
        std::string data(4096, 'x');
        for (int i = 0; i < files; ++i) {
            const std::string sub = source + "/d" + std::to_string(i / 100);
            if (i % 100 == 0)
                ::mkdir(sub.c_str(), 0755);
            const std::string file = sub + "/f" + std::to_string(i) + ".wav";
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const size_t size = 1024 + size_t(i % 4) * 1024;
            data[0] = char('a' + i % 26);
            if (fd < 0 || ::write(fd, data.data(), size) != ssize_t(size))
                std::abort();
            ::close(fd);
        }
        ::sync();
    }
    ~BenchTree() { std::system(("rm -rf '" + folder + "'").c_str()); }
};

BenchTree& Tree()
{
    static BenchTree tree;
    return tree;
}

void Clean(const std::string& target)
{
    std::system(("rm -rf '" + target + "'").c_str());
    // The next copy starts with the disk idle, not behind the last one's write-back.
    ::sync();
}

void BM_TavrelCopyTree(benchmark::State& state)
{
    const std::string target = Tree().folder + "/tavrel";
    for (auto _ : state) {
        state.PauseTiming();
        ::mkdir(target.c_str(), 0755);
        state.ResumeTiming();
        CSilentUi ui;
        CFileWork work(ui, {QStringLiteral("Copy - %s"), QStringLiteral("Copy(%s)-%s")});
        if (work.Paste(CFileWork::Mode::Copy, true, Tree().folder, {QStringLiteral("tree")},
                       target) != FSD_OK)
            state.SkipWithError("the copy failed");
        state.PauseTiming();
        Clean(target);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Tree().files);
}

void RunCp(benchmark::State& state, bool thenSync)
{
    const std::string target = Tree().folder + "/cp";
    const std::string command =
        "cp -r '" + Tree().source + "' '" + target + "'" + (thenSync ? " && sync" : "");
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        Clean(target);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Tree().files);
}

void BM_CpTree(benchmark::State& state)
{
    RunCp(state, false);
}

void BM_CpTreeThenSync(benchmark::State& state)
{
    RunCp(state, true);
}

}  // namespace

BENCHMARK(BM_TavrelCopyTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpTreeThenSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
