#include "app/Program.h"

#include "app/CommandLine.h"
#include "app/PanelScreenshot.h"
#include "app/TimerApp.h"
#include "platform/instance/SingleInstance.h"
#include "platform/store/RegistryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const char byte = 1;
    // Only an async-signal-safe write here; the event loop does the rest.
    [[maybe_unused]] ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT quit the event loop, so the program ends through the same exit path
// as the Exit command and its state is written.
void InstallQuitSignals(QObject* parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [] {
        char byte;
        [[maybe_unused]] ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action
    {
    };
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int RunCommandLine(const CommandLine& commandLine)
{
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        QTextStream(stdout) << CommandLine::Usage();
        return 0;
    case CommandLine::Action::Version:
        QTextStream(stdout) << "Tavrel " << TAVREL_VERSION << "\n";
        return 0;
    case CommandLine::Action::ExportSettings:
    case CommandLine::Action::ImportSettings:
        return RunSettingsCommand(commandLine);
    case CommandLine::Action::Error:
        QTextStream(stderr) << "tavrel: " << commandLine.error << "\n" << CommandLine::Usage();
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    return 0;
}

int RunProgram(int argc, char* argv[])
{
    QElapsedTimer sinceExec;
    sinceExec.start();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrel"));
    QApplication::setApplicationVersion(QStringLiteral(TAVREL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tavrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/res/icons/tavrel.png")));

    const CommandLine commandLine = CommandLine::Parse(QApplication::arguments());
    if (commandLine.action != CommandLine::Action::Run)
        return RunCommandLine(commandLine);

    // Before any window: a later start only asks the running instance to show itself.
    CSingleInstance instance;
    switch (instance.Start()) {
    case CSingleInstance::Role::Forwarded:
        return 0;
    case CSingleInstance::Role::Failed:
        QTextStream(stderr) << "tavrel: another instance holds " << instance.LockPath()
                            << " but does not answer\n";
        return 1;
    case CSingleInstance::Role::Primary:
        break;
    }

    std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(CRegistryStore::DefaultPath());
    if (!store) {
        QTextStream(stderr) << "tavrel: cannot open the settings store "
                            << CRegistryStore::DefaultPath() << "\n";
        return 1;
    }

    CAppEnvironment environment;
    environment.store = store.get();
    PanelScreenshot::ApplyEnvironment(environment);
    CTimerApp app(environment);
    InstallQuitSignals(&application);
    // The end of the desktop session ends the program through the same path.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [](QSessionManager&) { QCoreApplication::quit(); });

    if (!app.InitInstance())
        return 1;
    PanelScreenshot::Arm(app);
    const bool diagnostics = qEnvironmentVariableIsSet("TAVREL_DIAGNOSTICS");
    instance.SetShowRequestHandler([&app, diagnostics](const QString& token) {
        if (diagnostics)
            QTextStream(stderr) << "tavrel: show request\n";
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        if (CMainFrame* frame = app.MainFrame())
            ::SendMessage(frame->GetSafeHwnd(), WM_SHOW_CURRENT_PANEL);
    });

    if (diagnostics) {
        // TAVREL_DIAGNOSTICS reports on stderr when the first panel is on screen (once the
        // event loop has painted it) and each show request of a later start.
        QTimer::singleShot(0, &application, [&sinceExec] {
            QTextStream(stderr) << "tavrel: first panel shown after " << sinceExec.elapsed()
                                << " ms\n";
        });
    }

    const int result = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
