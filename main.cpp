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
        // An unknown option may be one of the toolkit's, which only its application object
        // takes out; a bad value of an option of ours is an error whatever else is given.
        if (early.action != CommandLine::Action::Run &&
            (early.action != CommandLine::Action::Error || early.ownOption)) {
            QCoreApplication core(argc, argv);
            return RunCommandLine(early);
        }
    }
    return RunProgram(argc, argv);
}
