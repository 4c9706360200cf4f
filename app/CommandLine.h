#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Everything but Run ends the program without a window.
struct CommandLine
{
    enum class Action
    {
        Run,
        Help,
        Version,
        ExportSettings,
        ImportSettings,
        Error,  // unknown option or missing file: usage on stderr, exit code 2
    };
    Action action = Action::Run;
    QString file;   // for export and import
    QString error;  // for Error

    static CommandLine Parse(const QStringList& arguments);
    static QString Usage();
};

class CRegImportRules;

// The values of the settings section that the program reads, with their types: an import
// refuses a known value of another type and warns about a value it does not know.
CRegImportRules KnownSettings();

// Runs the command-line actions that need no window; returns the exit code. An import is
// refused while the program runs, since the program would overwrite it at exit.
int RunSettingsCommand(const CommandLine& commandLine);
