// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long after the end point's second, and after the alert's start, the end point's
// desktop notification reaches the notification server: the application on the system clock,
// ticking on the real timers of its event loop, with its window out of sight, and a
// notification server of its own on a private bus daemon. The alert itself is a recording
// output, so the figures are those of the count and the notification alone. The end second
// is the count's own (reference + duration); the times are wall-clock times read when the
// event loop, which serves both the program and the server, saw each event, so they are
// upper bounds.
#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/FakeNotificationServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

double WallMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop without sleeping between its turns, so an event is seen within a few
// microseconds of its arrival, until the condition holds or the time is up.
template <typename Condition> bool Spin(Condition condition, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(100);
    }
    return condition();
}

void Report(const char* what, std::vector<double> values, double goal)
{
    std::sort(values.begin(), values.end());
    std::printf("%s: median %6.1f ms  min %6.1f  max %6.1f  (goal < %.0f; %zu runs)\n", what,
                values[values.size() / 2], values.front(), values.back(), goal, values.size());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CFakeNotificationServer server;
    QApplication application(argc, argv);
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(server.Error()));
        return 1;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;
    QTemporaryDir devices;
    auto store = CRegistryStore::OpenInMemory();
    SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDOK; });
    CFakeEngineOutput output;
    CAppEnvironment environment;
    environment.store = store.get();
    environment.showWindow = false;
    environment.output = &output;
    environment.deviceRoots.sysfsRoot = devices.path();
    environment.deviceRoots.devfsRoot = devices.path();
    CTimerApp app(environment);
    if (!app.InitInstance())
        return 1;
    auto* panel = dynamic_cast<CPanelBase*>(app.CurrentPanel());
    if (!panel)
        return 1;

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> phase(0, 999);
    std::vector<double> fromSecond;
    std::vector<double> fromAlert;
    for (int run = 0; run < runs; ++run) {
        // Start is pressed anywhere within a second, with the window out of sight.
        Spin([] { return false; }, phase(random));
        app.MainFrame()->hide();
        server.notified.clear();
        const size_t playsBefore = output.plays.size();
        app.Count().AddPresetTime(2000, false);
        if (app.Count().StartCount(panel->GetSafeHwnd(), COUNT_MODE_STOP, 0) < 0)
            return 1;
        const double endSecondMs = double(app.Engine().ToUtcMs(app.Engine().EndPointMs()));
        if (!Spin([&] { return output.plays.size() > playsBefore; }, 5000)) {
            std::fprintf(stderr, "no alert\n");
            return 1;
        }
        const double alertMs = WallMs();
        output.outputActive = true;
        if (!Spin([&] { return !server.notified.empty(); }, 5000)) {
            std::fprintf(stderr, "no notification\n");
            return 1;
        }
        const double notifiedMs = server.notified.front().receivedAtMs;
        fromSecond.push_back(notifiedMs - endSecondMs);
        fromAlert.push_back(notifiedMs - alertMs);
        if (std::getenv("TAVREL_LATENCY_VERBOSE"))
            std::printf("    run %d: %.1f ms after the second, %.1f ms after the alert\n", run,
                        fromSecond.back(), fromAlert.back());
        // The panel's Stop ends the alert, which withdraws the notification.
        panel->OnCommand(ID_START_STOP);
        output.outputActive = false;
        ::SendMessage(panel->GetSafeHwnd(), WM_ACTION_FINISHED, 0);
        app.Count().ClearCount();
        Spin([] { return false; }, 50);
    }
    Report("end second to notification", fromSecond, 300);
    Report("alert start to notification", fromAlert, 100);
    app.ExitInstance();
    SetMessageBoxAnswerer({});
    return 0;
}
