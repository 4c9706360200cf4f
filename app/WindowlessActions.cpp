// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowlessActions.h"

#include "app/CommandLine.h"
#include "app/ControlClient.h"
#include "output/WakeUp.h"

#include <QTextStream>

bool IsWindowless(const CommandLine& commandLine)
{
    // An unknown option may be one of the toolkit's, which only its application object takes
    // out; a bad value of an option of ours is an error whatever else is given.
    return commandLine.action != CommandLine::Action::Run &&
           (commandLine.action != CommandLine::Action::Error || commandLine.ownOption);
}

int RunCommandLine(const CommandLine& commandLine)
{
    switch (commandLine.action) {
    case CommandLine::Action::Help: {
        QTextStream out(stdout);
        out << CommandLine::Usage();
        // A build run from its folder, or an install that could not set the helper's
        // capability, rings only while the machine is awake; the user learns it here.
        const QString note = CWakeUpScheduler::NoWakeNote();
        if (!note.isEmpty())
            out << "\n" << note << "\n";
        return 0;
    }
    case CommandLine::Action::Version:
        QTextStream(stdout) << "Tavrel " << TAVREL_VERSION << "\n";
        return 0;
    case CommandLine::Action::ExportSettings:
    case CommandLine::Action::ImportSettings:
        return RunSettingsCommand(commandLine);
    case CommandLine::Action::StartCount:
    case CommandLine::Action::StopCount:
    case CommandLine::Action::AddTime:
    case CommandLine::Action::ClearCount:
    case CommandLine::Action::Status:
    case CommandLine::Action::AddAlarm:
    case CommandLine::Action::ListAlarms:
    case CommandLine::Action::RemoveAlarm:
        return RunControlCommand(commandLine);
    case CommandLine::Action::Error:
        QTextStream(stderr) << "tavrel: " << commandLine.error << "\n" << CommandLine::Usage();
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    return 0;
}
