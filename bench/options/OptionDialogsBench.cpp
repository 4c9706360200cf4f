// SPDX-License-Identifier: GPL-3.0-or-later
// The time from an option command to the first paint of its dialog on the offscreen platform,
// against an empty dialog of the toolkit opened and painted the same way in the same run. Each
// iteration opens the dialog modally through the command's own path and closes it as soon as
// its window has painted once.
#include "app/OptionDialogs.h"
#include "app/TimerApp.h"
#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "filesel/ui/pickers/FSDColorSelectDlg.h"
#include "filesel/ui/pickers/FSDFontSelectDlg.h"
#include "output/ActionRecord.h"
#include "platform/clock/SystemClock.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/Dialog.h"
#include "settings/DisplayFormatList.h"
#include "settings/SettingNames.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Notes the first paint of any modal window and closes it from the event loop.
class CFirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* window = widget ? widget->window() : nullptr;
            if (window && window == QApplication::activeModalWidget()) {
                m_painted = true;
                m_elapsedNs = m_clock.nsecsElapsed();
                QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
            }
        }
        return false;
    }
    void Start()
    {
        m_painted = false;
        m_clock.start();
    }
    double Seconds() const { return double(m_elapsedNs) / 1e9; }

private:
    QElapsedTimer m_clock;
    bool m_painted = false;
    qint64 m_elapsedNs = 0;
};

void Measure(benchmark::State& state, const std::function<void()>& open)
{
    CFirstPaint watch;
    qApp->installEventFilter(&watch);
    for (auto _ : state) {
        watch.Start();
        open();
        state.SetIterationTime(watch.Seconds());
    }
    qApp->removeEventFilter(&watch);
}

std::unique_ptr<CRegistryStore> g_store = CRegistryStore::OpenInMemory();
CProfile g_profile(*g_store, SettingNames::PROFILE_ROOT);

void BM_EmptyDialog(benchmark::State& state)
{
    Measure(state, [] {
        QDialog dialog;
        dialog.resize(CDialog::ScreenSize());
        dialog.exec();
    });
}

void BM_OptionDialog(benchmark::State& state)
{
    const int command = int(state.range(0));
    Measure(state, [command] { OptionDialogs::RunOptionDialog(command, nullptr, g_profile); });
}

// The Display Panel command with the default formats, as the application opens it.
void BM_DisplayPanelDialog(benchmark::State& state)
{
    static CTimerEngine engine(CSystemClock::Instance(), nullptr);
    static CActionRecord endAction;
    static CTimeChangeWatch watch;
    static CTimerCount count(engine, endAction, watch);
    static CDisplayFormatList formats(count);
    formats.LoadDisplayFormats(g_profile, 0);
    Measure(state, [] {
        OptionDialogs::RunOptionDialog(ID_OPTION_DISPLAY_PANEL, nullptr, g_profile, formats);
    });
}

// The two choosers the Display Panel dialog opens; the font chooser lists every family of
// the machine before its first paint.
void BM_ColorChooser(benchmark::State& state)
{
    Measure(state, [] {
        CFSDColorSelectDlg dialog(&g_profile);
        dialog.DoModal();
    });
}

void BM_FontChooser(benchmark::State& state)
{
    Measure(state, [] {
        CFSDFontSelectDlg dialog;
        dialog.SetUp(nullptr, QString(), 32, 0, 0, QString());
        dialog.DoModal();
    });
    state.counters["families"] = double(QFontDatabase::families().size());
}

}  // namespace

BENCHMARK(BM_EmptyDialog)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionDialog)
    ->Arg(ID_OPTION_SIMPLE_BUTTONS)
    ->Arg(ID_OPTION_SNOOZE_INTERVAL)
    ->Arg(ID_OPTION_GENERAL)
    ->Arg(ID_OPTION_TODAY)
    ->Arg(ID_OPTION_DISPLAY_FORMAT)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayPanelDialog)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorChooser)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontChooser)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    CDialog::SetScreenSize(QSize(480, 800));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
