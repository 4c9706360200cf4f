// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how fast the Sound Select dialog's Play Sound is heard, how fast its Stop silences
// the sound, and how long the sound list of a folder of 2 000 sounds takes to fill. Sound
// figures are read off the recording of a null sink's monitor, whose own delay is part of
// them, so they are upper bounds.
#include "filesel/ui/pickers/FSDSoundSelectDlg.h"
#include "output/ActionRecord.h"
#include "platform/resource/ResourceModule.h"
#include "res/ResourceIds.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PulseTestDaemon.h"
#include "tests/support/WaveFile.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Dlg = CFSDSoundSelectDlg;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(const char* what, std::vector<double> values, double goal)
{
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %7.2f ms  min %7.2f  max %7.2f  (goal < %.0f ms, %zu runs)\n", what,
                values[values.size() / 2], values.front(), values.back(), goal, values.size());
}

// Runs the event loop until the condition holds or the time is up.
template <typename Condition> bool Until(Condition condition, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!condition() && Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

// One Play Sound and its Stop: the delay to the first loud sample and from the Stop to the
// last one. play starts the sound; false when nothing was heard.
template <typename Play>
bool PlayAndStop(CMonitorRecorder& recorder, Dlg& dialog, Play play, double& start, double& stop)
{
    const size_t before = recorder.SampleCount();
    const size_t loudBefore = recorder.LoudCount();
    const auto played = Clock::now();
    play();
    if (!Until([&] { return recorder.LoudCount() > loudBefore; }, 3000ms))
        return false;
    std::this_thread::sleep_for(400ms);
    const auto stopped = Clock::now();
    dialog.OnCommand(ID_PLAY_SOUND);  // Stop while a sound plays
    Until([] { return !CSoundPreview::IsPlaying(); }, 3000ms);
    std::this_thread::sleep_for(300ms);
    const std::vector<int16_t> samples = recorder.Samples();
    const int64_t first = CMonitorRecorder::FirstLoud(samples, before);
    const int64_t last = CMonitorRecorder::LastLoud(samples);
    if (first < 0 || last < 0)
        return false;
    start = Ms(recorder.SampleTime(size_t(first)) - played);
    stop = Ms(recorder.SampleTime(size_t(last)) - stopped);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    CResources::SetCurrent(CResourceModule::Builtin());
    CPulseTestDaemon daemon;
    if (!daemon.Start()) {
        std::fprintf(stderr, "%s\n", daemon.Error().c_str());
        return 1;
    }
    QTemporaryDir folder;
    const QString system = folder.filePath(QStringLiteral("system"));
    QDir().mkpath(system);
    const QByteArray tone = ToneWave(3.0);
    for (const char* name : {"a-first.wav", "b-second.wav"}) {
        if (!WriteFile(system + u'/' + QLatin1String(name), tone))
            return 1;
    }
    CMonitorRecorder recorder(daemon.Server());
    if (!recorder.Start())
        return 1;
    std::this_thread::sleep_for(150ms);

    {
        Dlg dialog(Dlg::Environment{system, daemon.Server()});
        dialog.SetSoundType(CActionRecord::SOUND_SYSTEM);
        dialog.Create(nullptr);
        dialog.show();
        auto* sounds = dialog.Item<QListWidget>(Dlg::IDC_SOUNDS);
        std::vector<double> starts, stops, autoStarts, autoStops;
        for (int run = 0; run < runs; ++run) {
            double start = 0, stop = 0;
            if (!PlayAndStop(
                    recorder, dialog, [&] { dialog.OnCommand(ID_PLAY_SOUND); }, start, stop)) {
                std::fprintf(stderr, "no sound recorded\n");
                return 1;
            }
            starts.push_back(start);
            stops.push_back(stop);
        }
        dialog.OnCommand(ID_AUTO_PLAY);
        for (int run = 0; run < runs; ++run) {
            double start = 0, stop = 0;
            if (!PlayAndStop(
                    recorder, dialog, [&] { sounds->setCurrentRow(1 - sounds->currentRow()); },
                    start, stop)) {
                std::fprintf(stderr, "no sound recorded after a selection\n");
                return 1;
            }
            autoStarts.push_back(start);
            autoStops.push_back(stop);
        }
        Report("Play Sound to first sample", starts, 100);
        Report("Stop to silence", stops, 50);
        Report("selection with Automatic Play to first sample", autoStarts, 100);
        Report("Stop after Automatic Play to silence", autoStops, 50);
    }

    // The sound list of a folder of 2 000 sounds, filled when the type box shows System Sound.
    const QString many = folder.filePath(QStringLiteral("many"));
    QDir().mkpath(many);
    const QByteArray small = ToneWave(0.01);
    for (int i = 0; i < 2000; ++i) {
        if (!WriteFile(QStringLiteral("%1/sound%2.wav").arg(many).arg(i, 4, 10, QLatin1Char('0')),
                       small))
            return 1;
    }
    Dlg dialog(Dlg::Environment{many, daemon.Server()});
    dialog.SetSoundType(CActionRecord::SOUND_BUILTIN);
    dialog.Create(nullptr);
    auto* types = dialog.Item<QComboBox>(Dlg::IDC_TYPE);
    auto* sounds = dialog.Item<QListWidget>(Dlg::IDC_SOUNDS);
    std::vector<double> fills;
    for (int run = 0; run < runs; ++run) {
        types->setCurrentIndex(1);
        emit types->activated(1);
        QElapsedTimer timer;
        timer.start();
        types->setCurrentIndex(0);
        emit types->activated(0);
        fills.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (sounds->count() != 2000) {
            std::fprintf(stderr, "the list holds %d sounds\n", sounds->count());
            return 1;
        }
    }
    Report("sound list of 2 000 sounds filled", fills, 50);
    return 0;
}
