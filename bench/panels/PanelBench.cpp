// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the count display: one paint of the display at 480 x 800 in fit mode 1, and the
// work of one tick of a running count on the real Simple panel, with the paints it causes
// counted (a tick whose text did not change must paint nothing, one whose text changed only
// the count display or the full-screen panel: shown_paints_per_tick equals paints_per_tick).
#include "app/TimerApp.h"
#include "count/TimerEngine.h"
#include "output/EngineOutput.h"
#include "panels/FullScreenPanel.h"
#include "panels/PanelBase.h"
#include "panels/PanelSimple.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/RegistryStore.h"
#include "settings/ui/FSDStatic.h"
#include "settings/ui/PanelAppearance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Counts every paint event of every widget, and those of one widget.
class CPaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++all;
            if (watched == display)
                ++ofDisplay;
            else if (qEnvironmentVariableIsSet("PANELS_BENCH_TRACE"))
                fprintf(stderr, "paint %s %s\n", watched->metaObject()->className(),
                        qPrintable(watched->objectName()));
        }
        return false;
    }
    QObject* display = nullptr;
    int64_t all = 0;
    int64_t ofDisplay = 0;
};

class CQuietOutput : public IEngineOutput
{
public:
    uint32_t PlayAction(const CActionRecord&, bool, HWND, bool) override { return 0; }
    void StopOutput() override {}
    bool IsOutputActive() const override { return false; }
    bool WaitResourceMutex(uint32_t) override { return true; }
    void ReleaseResourceMutex() override {}
    uint32_t ScheduleWakeUp(uint32_t) override { return 1; }
    void CancelWakeUp() override {}
    void HoldBacklightOff() override {}
    void ReleaseBacklight() override {}
    void ResetIdleTimer() override {}
};

// The count display of the Simple panel on a 480 x 800 screen: template 149 scaled to the
// area above the soft-key bar.
constexpr QSize DISPLAY_480X800(464, 270);

void BM_PaintDisplayFitArea(benchmark::State& state, const char* text, bool glyphCache)
{
    CFSDStatic display;
    display.SetGlyphCacheEnabled(glyphCache);
    display.resize(DISPLAY_480X800);
    std::unique_ptr<QFont> font =
        CreatePanelFont(&display, QStringLiteral("DejaVu Sans"), 32, false, false);
    display.setFont(*font);
    display.SetFitMode(FIT_FONT_AREA);
    display.SetText(QString::fromLatin1(text));
    display.show();
    QApplication::processEvents();
    for (auto _ : state) {
        display.Redraw();
        benchmark::ClobberMemory();
    }
    state.counters["paints"] = double(display.PaintCount());
}
BENCHMARK_CAPTURE(BM_PaintDisplayFitArea, mm_ss, "12:34", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PaintDisplayFitArea, h_mm_ss, "1:02:34", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PaintDisplayFitArea, long_format, "12Min 34Sec LEFT !", true)
    ->Unit(benchmark::kMicrosecond);
// The same without the glyph pictures: every paint fills the glyph outlines.
BENCHMARK_CAPTURE(BM_PaintDisplayFitArea, mm_ss_uncached, "12:34", false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PaintDisplayFitArea, h_mm_ss_uncached, "1:02:34", false)
    ->Unit(benchmark::kMicrosecond);

// The paint alone, into an image: no backing store, no flush.
void BM_RenderDisplayFitArea(benchmark::State& state)
{
    CFSDStatic display;
    display.resize(DISPLAY_480X800);
    std::unique_ptr<QFont> font =
        CreatePanelFont(&display, QStringLiteral("DejaVu Sans"), 32, false, false);
    display.setFont(*font);
    display.SetText(QStringLiteral("12:34"));
    QImage image(DISPLAY_480X800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        display.render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderDisplayFitArea)->Unit(benchmark::kMicrosecond);

// One 200 ms tick of a count on the Simple panel at 480 x 800. With step 200 ms, four of
// five ticks keep the text; with step 1000 ms every tick changes it.
void BM_PanelTick(benchmark::State& state)
{
    const int64_t stepMs = state.range(0);
    const bool fullScreen = state.range(1) != 0;
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CManualClock clock;
    CQuietOutput output;
    CAppEnvironment environment;
    environment.store = store.get();
    environment.clock = &clock;
    environment.output = &output;
    environment.windowSize = QSize(480, 800);
    environment.showWindow = true;
    CTimerApp app(environment);
    app.InitInstance();
    QApplication::processEvents();
    auto* panel = dynamic_cast<CPanelBase*>(app.CurrentPanel());
    // 10 minutes, so the count never ends during the run.
    qobject_cast<QAbstractButton*>(panel->GetDlgItem(CPanelSimple::IDC_ADD_3))->click();
    qobject_cast<QAbstractButton*>(panel->GetDlgItem(CPanelSimple::IDC_ADD_3))->click();
    qobject_cast<QAbstractButton*>(panel->GetDlgItem(CPanelBase::IDC_START))->click();
    if (fullScreen)
        panel->OnCommand(ID_PANEL_FULL_SCREEN);
    QApplication::processEvents();
    CPaintCounter counter;
    // What a changed text must repaint: the count display, or the full-screen panel.
    counter.display = fullScreen ? static_cast<QObject*>(panel->FullScreenPanel())
                                 : static_cast<QObject*>(panel->CountDisplay());
    auto shownText = [panel, fullScreen] {
        return fullScreen ? panel->FullScreenPanel()->Text() : panel->CountDisplay()->GetText();
    };
    qApp->installEventFilter(&counter);
    int64_t ticks = 0;
    int64_t unchangedTicks = 0;
    int64_t paintsOnUnchanged = 0;
    for (auto _ : state) {
        const QString before = shownText();
        const int64_t paintsBefore = counter.all;
        clock.AdvanceMs(stepMs);
        ::SendMessage(app.Engine().GetOwner(), WM_TIMER, app.Engine().GetTickTimerId());
        ++ticks;
        if (shownText() == before) {
            ++unchangedTicks;
            paintsOnUnchanged += counter.all - paintsBefore;
        }
        if (!app.Engine().IsRunning()) {
            state.SkipWithError("the count ended during the run");
            break;
        }
        if (ticks % 300 == 0) {
            // Start the count again so it never reaches its end point.
            qobject_cast<QAbstractButton*>(panel->GetDlgItem(CPanelBase::IDC_START))->click();
            qobject_cast<QAbstractButton*>(panel->GetDlgItem(CPanelBase::IDC_CLEAR))->click();
            qobject_cast<QAbstractButton*>(panel->GetDlgItem(CPanelSimple::IDC_ADD_3))->click();
            qobject_cast<QAbstractButton*>(panel->GetDlgItem(CPanelSimple::IDC_ADD_3))->click();
            qobject_cast<QAbstractButton*>(panel->GetDlgItem(CPanelBase::IDC_START))->click();
            // The buttons the restart enabled and disabled repaint now, not in a tick.
            state.PauseTiming();
            QApplication::processEvents();
            state.ResumeTiming();
            counter.all = counter.ofDisplay = 0;
            ticks = unchangedTicks = paintsOnUnchanged = 0;
        }
    }
    qApp->removeEventFilter(&counter);
    state.counters["paints_per_tick"] = ticks ? double(counter.all) / ticks : 0;
    state.counters["shown_paints_per_tick"] = ticks ? double(counter.ofDisplay) / ticks : 0;
    state.counters["unchanged_ticks"] = double(unchangedTicks);
    state.counters["paints_on_unchanged"] = double(paintsOnUnchanged);
    app.ExitInstance();
}
// Arguments: the clock step per tick in ms, and whether the full-screen panel is open.
BENCHMARK(BM_PanelTick)
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({200, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
