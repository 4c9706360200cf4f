// SPDX-License-Identifier: GPL-3.0-or-later
// The floor the program is measured against: a Qt Widgets window holding one label, started
// and ended the way the program is (the same platform, size and signals), and nothing else.
// With --tick the label shows a new text every second, as a count's display does: the floor
// of the wake-ups of a count that is seen.
#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_quitPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_quitPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // SIGTERM ends the event loop as it does the program's, so the two exits compare.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_quitPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, &application,
                         [] { QCoreApplication::exit(0); });
        struct sigaction action
        {
        };
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    QLabel label(QStringLiteral("Tavrel"));
    label.resize(480, 640);
    label.show();
    QTimer tick;
    int seconds = 0;
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("--tick")) {
        QObject::connect(&tick, &QTimer::timeout, &label,
                         [&] { label.setText(QString::number(++seconds)); });
        tick.start(1000);
    }
    // The measuring script waits for this line, as it does for the program's first panel.
    std::fprintf(stderr, "bare window: first panel shown\n");
    return QApplication::exec();
}
