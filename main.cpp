#include "app/CommandLine.h"
#include "app/Program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // The command-line actions that need no window run without a display.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const CommandLine early = CommandLine::Parse(arguments);
        if (early.action != CommandLine::Action::Run &&
            early.action != CommandLine::Action::Error) {
            QCoreApplication core(argc, argv);
            return RunCommandLine(early);
        }
    }
    return RunProgram(argc, argv);
}
