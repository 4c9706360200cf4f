// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Program.h"

#include "app/ApplicationId.h"
#include "app/CommandLine.h"
#include "app/PanelScreenshot.h"
#include "app/TimerApp.h"
#include "app/WindowSight.h"
#include "app/WindowlessActions.h"
#include "platform/instance/SingleInstance.h"
#include "platform/power/SessionBus.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TavrelStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <csignal>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long an idle pooled thread of the painter stays, in milliseconds.
constexpr int POOLED_THREAD_EXPIRY_MS = 500;
// When the control interface goes on the bus, in ms after the event loop starts: connecting
// waits for the bus daemon, which must hold up neither the start nor the first paint.
constexpr int CONTROL_PUBLISH_DELAY_MS = 300;

int g_signalPipe[2] = {-1, -1};
// Set by the signal handler: the program is to end as soon as it can.
volatile sig_atomic_t g_endRequested = 0;

void OnEndSignal(int)
{
    g_endRequested = 1;
    const char byte = 1;
    // Only async-signal-safe calls here; the event loop does the rest.
    [[maybe_unused]] ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// Ends the event loop whatever the windows say. Asking the application to quit would ask
// every window to close first, and the main frame refuses while a count runs or an alert
// plays; a signal or the end of the session must not wait for that. Modal dialogs open now
// end with their loops.
void EndEventLoop()
{
    QCoreApplication::exit(0);
}

// SIGTERM, SIGINT and SIGHUP (the terminal or the session went away) end the program through
// the same exit path as the Exit command, so its state is written. The handler is in place
// before the application object exists; a signal that comes before the event loop runs is
// remembered and ends the program as soon as start-up is done. A signal the program was
// started with ignored (nohup, a background job) stays ignored.
void InstallEndSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    struct sigaction action
    {
    };
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction previous
        {
        };
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void WatchEndSignals(QObject* parent)
{
    if (g_signalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        EndEventLoop();
    });
}

}  // namespace

int RunProgram(int argc, char* argv[], int64_t launchedMs)
{
    // The time since the launcher began where it gave that (both read the monotonic clock),
    // else since now, in ms.
    QElapsedTimer started;
    started.start();
    const qint64 startedMs = launchedMs >= 0 ? launchedMs : started.msecsSinceReference();
    const auto sinceExec = [startedMs] {
        QElapsedTimer now;
        now.start();
        return now.msecsSinceReference() - startedMs;
    };

    // Before any window, and before the display is even opened: a later start only asks the
    // running instance to show itself and ends. A command line with the toolkit's own options
    // is understood only once the application object has taken them out.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine rawCommandLine = CommandLine::Parse(rawArguments);
    const bool plainRun = rawCommandLine.action == CommandLine::Action::Run;
    CSingleInstance instance;
    instance.SetPanelRequest(rawCommandLine.panel);
    // The exit status when this start is not to run the program (another instance was asked
    // to show itself, or none can be had), nothing when it is the running instance now.
    const auto becomeInstance = [&instance]() -> std::optional<int> {
        switch (instance.Start()) {
        case CSingleInstance::Role::Forwarded:
            QTextStream(stderr) << "Tavrel is already running; brought it to the front\n";
            return 0;
        case CSingleInstance::Role::Failed:
            QTextStream(stderr) << "tavrel: " << instance.Error() << "\n";
            return 1;
        case CSingleInstance::Role::Primary:
            break;
        }
        return std::nullopt;
    };
    // A quiet start at login leaves a running Tavrel alone: no window comes to the front.
    if (rawCommandLine.resume && instance.IsAnswering())
        return 0;
    if (plainRun) {
        if (const std::optional<int> status = becomeInstance())
            return *status;
    }
    InstallEndSignals();
    // The toolkit opens the session bus for accessibility; without one it must not start one.
    SessionBus::PreventAutolaunch();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrel"));
    QApplication::setApplicationVersion(QStringLiteral(TAVREL_VERSION));
    QApplication::setDesktopFileName(ApplicationId());
    // The icon is read by the toolkit's own PNG reader, with the format named and no guessing:
    // otherwise the image plugins are loaded, one after the other, to ask which of them knows
    // the file.
    QImageReader iconReader(QStringLiteral(":/res/icons/tavrel.png"), "PNG");
    iconReader.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(iconReader.read())));
    // The look of every window, in the desktop's light or dark colours.
    CTavrelStyle::Install();
    // The painter spreads large fills over pooled threads, which otherwise stay for 30 s
    // doing nothing after every repaint.
    QThreadPool::globalInstance()->setExpiryTimeout(POOLED_THREAD_EXPIRY_MS);
    WatchEndSignals(&application);

    const CommandLine commandLine = CommandLine::Parse(QApplication::arguments());
    if (commandLine.action != CommandLine::Action::Run)
        return RunCommandLine(commandLine);
    if (!plainRun) {
        instance.SetPanelRequest(commandLine.panel);
        if (const std::optional<int> status = becomeInstance())
            return *status;
    }
    if (!instance.Error().isEmpty())
        QTextStream(stderr) << "tavrel: " << instance.Error() << "\n";
    // A signal during the start so far: nothing has been read yet, so nothing is to be written.
    if (g_endRequested)
        return 0;

    std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(CRegistryStore::DefaultPath());
    if (!store) {
        QTextStream(stderr) << "tavrel: cannot open the settings store "
                            << CRegistryStore::DefaultPath() << "\n";
        return 1;
    }

    CAppEnvironment environment;
    environment.store = store.get();
    environment.startMinimized = commandLine.resume;
    PanelScreenshot::ApplyEnvironment(environment);
    CTimerApp app(environment);
    // The end of the desktop session ends the program through the same path.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [](QSessionManager&) { EndEventLoop(); });

    if (!app.InitInstance())
        return 1;
    // Nothing stored to go on with and no alarm to ring: the quiet start ends as it came.
    if (commandLine.resume && !app.Count().IsCountBusy(Busy::Counting) && !app.AlarmsPending()) {
        if (qEnvironmentVariableIsSet("TAVREL_DIAGNOSTICS"))
            QTextStream(stderr) << "tavrel: nothing to resume\n";
        instance.StopListening();
        return app.ExitInstance();
    }
    if (!commandLine.panel.isEmpty())
        app.ShowPanelByName(commandLine.panel);
    PanelScreenshot::Arm(app);
    const bool diagnostics = qEnvironmentVariableIsSet("TAVREL_DIAGNOSTICS");
    instance.SetPanelRequestHandler([&app, diagnostics](const QString& panel) {
        if (diagnostics)
            QTextStream(stderr) << "tavrel: panel request " << panel << "\n";
        app.ShowPanelByName(panel);
    });
    instance.SetStartupIdHandler([&app](const QByteArray& id) { app.OnStartupId(id); });
    instance.SetShowRequestHandler([&app, diagnostics](const QString& token) {
        if (diagnostics)
            QTextStream(stderr) << "tavrel: show request\n";
        app.OnShowRequest(token);
    });

    QTimer::singleShot(CONTROL_PUBLISH_DELAY_MS, &app, [&app] {
        app.Control().Publish();
        app.Sight().ListenToScreenSaver();
    });

    if (diagnostics) {
        // TAVREL_DIAGNOSTICS reports on stderr when the first panel is on screen (once the
        // event loop has painted it), each show request of a later start, and the end of
        // the event loop.
        QTimer::singleShot(0, &application, [&sinceExec] {
            QTextStream(stderr) << "tavrel: first panel shown after " << sinceExec() << " ms\n";
        });
    }

    // A signal during start-up (a first-start question may have run a loop of its own) ends
    // the program here, as it would have ended the event loop.
    const int result = g_endRequested ? 0 : QApplication::exec();
    if (diagnostics)
        QTextStream(stderr) << "tavrel: event loop ended\n";
    EndMessageBoxes();
    // From here a later start waits to become the running instance itself.
    instance.StopListening();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
