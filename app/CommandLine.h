// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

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
        // The running instance's count, through its interface on the session bus.
        StartCount,
        StopCount,
        AddTime,
        ClearCount,
        Status,
        // The running instance's alarms at a time of day.
        AddAlarm,
        ListAlarms,
        RemoveAlarm,
        Error,  // unknown option or a bad value: usage on stderr, exit code 2
    };
    Action action = Action::Run;
    QString file;   // for export and import
    QString error;  // for Error
    // The error is in a value of an option of ours, so no option of the toolkit explains it.
    bool ownOption = false;

    // For StartCount: the duration, the After Countdown mode and the snooze interval (0: the
    // first one the list offers), in s.
    int64_t durationS = 0;
    uint32_t mode = 0;
    int64_t snoozeS = 0;
    int64_t addS = 0;  // for AddTime: the seconds to add, negative to take off
    bool follow = false;  // for Status: one line per change until the program ends
    bool json = false;    // for Status: a JSON object a line, as status bars read it
    // For AddAlarm: the time ("07:30"), the days ("mon", ...; none: once) and the label; for
    // RemoveAlarm the id.
    QString alarmTime;
    QStringList alarmDays;
    QString alarmLabel;
    QString alarmId;
    // For Run: the panel to show, "simple", "tenkey", "preset" or "alarm" (empty: the one shown last).
    QString panel;
    // For Run: a quiet start that only goes on with a stored count (the login's autostart
    // entry): nothing when Tavrel runs already or no count is stored, and no window raised.
    bool resume = false;

    static CommandLine Parse(const QStringList& arguments);
    static QString Usage();

    // "90", "5:00", "1:30:00", "90s", "5m", "1h30m": a duration in s, or nothing for a text
    // that is none or is longer than a count can be.
    static std::optional<int64_t> ParseDuration(const QString& text);
    // "stop", "continue", "repeat", "countup" (or "up"), "snooze", or the mode's number.
    static std::optional<uint32_t> ParseMode(const QString& text);
};

class CRegImportRules;

// The values of the settings section that the program reads, with their types: an import
// refuses a known value of another type and warns about a value it does not know.
CRegImportRules KnownSettings();

// Runs the command-line actions that need no window; returns the exit code. An import is
// refused while the program runs, since the program would overwrite it at exit.
int RunSettingsCommand(const CommandLine& commandLine);
