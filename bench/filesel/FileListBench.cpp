// SPDX-License-Identifier: GPL-3.0-or-later
// The file list on folders of 10 000 and 100 000 files: listing and sorting by name, sorting
// again by size and by type, and the memory the records take, each beside "ls -l" of the
// same folder in the same run. The folders are made once in a temporary folder (TMPDIR).
#include "filesel/ui/chooser/FileList.h"
#include "filesel/ui/chooser/FolderTree.h"
#include "platform/resource/ResourceModule.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

namespace {

const char* const EXTENSIONS[] = {".wav", ".txt", ".mp3", ".png", "", ".dat", ".WAV", ".html"};

// A folder of count files with mixed names, extensions and sizes (sparse, so nothing much is
// written), kept for the whole run.
QString Folder(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto& dir = folders[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        std::mt19937 random{uint32_t(count)};
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/%c%07u_%d%s", 'a' + int(random() % 26),
                          unsigned(random() % 10000000), i, EXTENSIONS[random() % 8]);
            const QByteArray path = QFile::encodeName(dir->path()) + name;
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                if (::ftruncate(fd, off_t(random() % 5000000)) != 0)
                    std::perror("ftruncate");
                ::close(fd);
            }
        }
    }
    return dir->path() + QLatin1Char('/');
}

struct ShownList
{
    CFSDFileList list;
    ShownList()
    {
        list.resize(240, 320);
        list.Initialise(CFSDFileList::STYLE_DETAIL, 0, true, true, true);
        list.show();
    }
};

void LsL(benchmark::State& state)
{
    const QByteArray command =
        "ls -l " + QFile::encodeName(Folder(int(state.range(0)))) + " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("ls -l failed");
    }
}

void ListAndSortByName(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString folder = Folder(count);
    ShownList shown;
    for (auto _ : state) {
        shown.list.SetFolder(folder);
        shown.list.Refresh();
        // What the person sees: the first screen of rows painted.
        shown.list.DetailView()->viewport()->repaint();
    }
    if (shown.list.Count() != count)
        state.SkipWithError("not every file was listed");
}

// The folder opened as the chooser opens it: selected in the folder tree, which reads the
// folders on the way, watches the open ones and the shown one, and refreshes the list.
void OpenThroughTheWatchedTree(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString folder = Folder(count);
    ShownList shown;
    CFSDFolderTree tree;
    tree.Setup(0, &shown.list);
    tree.resize(240, 160);
    tree.show();
    for (auto _ : state) {
        state.PauseTiming();
        tree.SelectPath(QStringLiteral("/"));
        state.ResumeTiming();
        tree.SelectPath(folder);
        shown.list.DetailView()->viewport()->repaint();
    }
    if (shown.list.Count() != count || tree.CurrentPath() != folder)
        state.SkipWithError("the folder was not shown whole");
}

void SortAgain(benchmark::State& state)
{
    ShownList shown;
    shown.list.SetFolder(Folder(10000));
    shown.list.Refresh();
    const int key = int(state.range(0));
    bool flip = false;
    for (auto _ : state) {
        // Alternating between the key and the name, so every round really reorders.
        shown.list.Sort(flip ? 0 : key, false);
        flip = !flip;
        shown.list.DetailView()->viewport()->repaint();
    }
}

void MemoryPerEntry(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString folder = Folder(count);
    double bytesPerEntry = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownList>();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        shown->list.SetFolder(folder);
        shown->list.Refresh();
        state.PauseTiming();
        const size_t after = mallinfo2().uordblks;
        bytesPerEntry = double(after - before) / count;
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_entry"] = bytesPerEntry;
}

BENCHMARK(LsL)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListAndSortByName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenThroughTheWatchedTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortAgain)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryPerEntry)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CResources::SetCurrent(CResourceModule::Builtin());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
