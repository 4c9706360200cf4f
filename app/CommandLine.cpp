// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "platform/instance/SingleInstance.h"
#include "platform/store/RegImportRules.h"
#include "platform/store/RegistryStore.h"
#include "settings/AlarmClock.h"
#include "settings/AlarmTime.h"
#include "settings/CustomTime.h"
#include "settings/DisplayFormatList.h"
#include "settings/RunningCount.h"
#include "settings/SettingNames.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextStream>

#include <optional>

namespace {

// The longest count the program holds, in s.
constexpr int64_t MAX_DURATION_S = 4294967;

// Digits only, as a number no larger than limit.
std::optional<int64_t> ParseNumber(QStringView text, int64_t limit)
{
    // Ten digits reach at most 9999999999, which an int64_t holds, so the loop below needs no
    // overflow check. Leading zeros count towards the ten.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (const QChar c : text) {
        // Just the ASCII digits pass, so a sign, a space or a digit of another script makes the
        // whole text no number.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    // The limit is checked on the finished number: with limit 59, "59" gives 59 and "60" gives
    // nothing.
    return value <= limit ? std::optional<int64_t>(value) : std::nullopt;
}

// The position is the mode's number, which ParseMode returns and which goes to the running
// program. Parse and ParseMode write 3 (countup) and 4 (snooze) as plain numbers, so a change of
// order here must be made there too.
const char* const MODE_NAMES[] = {"stop", "continue", "repeat", "countup", "snooze"};

}  // namespace

// Tries three forms in turn: a text with a colon, a bare number of seconds, then numbers with
// units. A result of 0 is valid here; the callers that cannot use 0 refuse it themselves.
std::optional<int64_t> CommandLine::ParseDuration(const QString& text)
{
    std::optional<int64_t> seconds;
    if (text.contains(QLatin1Char(':'))) {
        // [[H:]M:]S, every part after the first below 60.
        const QStringList parts = text.split(QLatin1Char(':'));
        // The colon found above gives at least two parts. An empty one, as in ":30" or "5:", is
        // refused by ParseNumber.
        if (parts.size() > 3)
            return std::nullopt;
        int64_t total = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // The first part may go past 59, so "90:00" is 5400 s, while "1:60" is refused.
            const std::optional<int64_t> part = ParseNumber(parts[i], i == 0 ? MAX_DURATION_S : 59);
            // The later parts need exactly two digits, so "5:3" is refused rather than taken for
            // 5:03 or 5:30.
            if (!part || (i > 0 && parts[i].size() != 2))
                return std::nullopt;
            // Each step moves what was read so far up by one unit: "1:30:00" goes 1, then 1 * 60 +
            // 30 = 90, then 90 * 60 + 0 = 5400.
            total = total * 60 + *part;
            // Checked at every step, so the total that the next step multiplies by 60 is never
            // above MAX_DURATION_S.
            if (total > MAX_DURATION_S)
                return std::nullopt;
        }
        seconds = total;
    } else if (const std::optional<int64_t> plain = ParseNumber(text, MAX_DURATION_S)) {
        seconds = plain;
    } else {
        // 1h30m, 5m, 90s: each unit at most once, hours before minutes before seconds.
        int64_t total = 0;
        qsizetype at = 0;
        int lastUnit = -1;
        const QString units = QStringLiteral("hms");
        const int64_t factors[] = {3600, 60, 1};
        while (at < text.size()) {
            qsizetype end = at;
            // isDigit also takes digits of other scripts. They get as far as ParseNumber below,
            // which refuses them.
            while (end < text.size() && text[end].isDigit())
                ++end;
            // Either no digits stand before the unit, as in "h", or no unit follows the digits, as
            // in "1h30". A bare number above the limit, such as 5000000, also ends here after
            // ParseNumber has turned it down.
            if (end == at || end == text.size())
                return std::nullopt;
            // The position in "hms" is both the unit's rank and its index into factors; a
            // character that is no unit gives -1. Capitals are not units, so "5M" is refused.
            const int unit = int(units.indexOf(text[end]));
            const std::optional<int64_t> count =
                ParseNumber(QStringView(text).mid(at, end - at), MAX_DURATION_S);
            // One comparison covers three cases, since lastUnit starts at -1: an unknown unit
            // (-1), a repeated one ("5m5m") and a wrong order ("30m1h", where 0 follows 1). It
            // also keeps -1 from being used as an index into factors.
            if (unit <= lastUnit || !count)
                return std::nullopt;
            // A count is at most 4294967, so even times 3600 it fits an int64_t. "1h30m" adds 3600
            // and then 1800, giving 5400.
            total += *count * factors[unit];
            // The sum needs its own check, because the factor can lift a permitted count over the
            // limit: 1193h is 4294800 s and passes, 1200h is 4320000 s and does not.
            if (total > MAX_DURATION_S)
                return std::nullopt;
            lastUnit = unit;
            at = end + 1;
        }
        // The loop above has not run at all, which means that the text was empty.
        if (lastUnit < 0)
            return std::nullopt;
        seconds = total;
    }
    return seconds;
}

std::optional<uint32_t> CommandLine::ParseMode(const QString& text)
{
    const QString name = text.toLower();
    for (uint32_t mode = 0; mode < std::size(MODE_NAMES); ++mode) {
        // The number is compared as text, so "3" is countup but "03" is no mode. Names match in
        // either case because the text was put in lower case first.
        if (name == QLatin1String(MODE_NAMES[mode]) || name == QString::number(mode))
            return mode;
    }
    // Further spellings of countup, with the number of its place in MODE_NAMES.
    if (name == QLatin1String("up") || name == QLatin1String("count-up"))
        return 3;
    return std::nullopt;
}

// Goes through the arguments once to collect values and at most one action, and checks afterwards
// which options go together. That leaves their order free: "--mode repeat --start 5:00" works like
// the reverse. The first error ends the parsing.
CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine result;
    // Turns the shared result into an error and returns a copy of it. Fields set by earlier
    // arguments stay as they are, so with Action::Error a caller can rely on error and ownOption
    // alone.
    const auto fail = [&result](const QString& error, bool ownOption) {
        result.action = Action::Error;
        result.error = error;
        result.ownOption = ownOption;
        return result;
    };
    // These four stay apart from result until the loop is done, as optionals, so that an option
    // given with an empty value still differs from one not given. The texts of mode and snooze are
    // parsed once it is certain that a count is to start.
    std::optional<QString> mode;
    std::optional<QStringList> alarmDays;
    std::optional<QString> alarmLabel;
    std::optional<QString> snooze;
    // The first argument is the program's own name. takeValue below also moves i, to step over a
    // value it has used.
    for (int i = 1; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        // Help and version win over whatever follows them, and even over an action already read,
        // but not over an error found in an earlier argument.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.action = Action::Help;
            return result;
        }
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            result.action = Action::Version;
            return result;
        }
        // "--start=5:00" is "--start 5:00".
        std::optional<QString> attached;
        if (argument.startsWith(QLatin1String("--")) && argument.contains(QLatin1Char('='))) {
            // The split is at the first equals sign, so "--label=a=b" carries the value "a=b".
            // With nothing after the sign the value is an empty text, and the next argument is not
            // taken in its place.
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            attached = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        const auto takeValue = [&]() -> std::optional<QString> {
            if (attached)
                return attached;
            // The next argument is taken whatever it looks like, which is what lets "--add -1:00"
            // work. It also means that "--start --stop" fails on "--stop" as a duration.
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        // Action::Run stands for "no action yet". Once one is set, another is refused, even the
        // same one again, as in "--stop --stop".
        const auto setAction = [&result](Action action) {
            if (result.action != Action::Run)
                return false;
            result.action = action;
            return true;
        };
        // An option has to be in one of these two lists to be accepted, and needs a branch in the
        // chain below to take effect. The list it is in decides whether it uses up a value.
        const bool withValue =
            argument == QLatin1String("--export-settings") ||
            argument == QLatin1String("--import-settings") ||
            argument == QLatin1String("--start") || argument == QLatin1String("--add") ||
            argument == QLatin1String("--mode") ||
            argument == QLatin1String("--snooze") || argument == QLatin1String("--panel") ||
            argument == QLatin1String("--alarm") || argument == QLatin1String("--days") ||
            argument == QLatin1String("--label") || argument == QLatin1String("--remove-alarm");
        const bool plain =
            argument == QLatin1String("--stop") || argument == QLatin1String("--clear") ||
            argument == QLatin1String("--status") || argument == QLatin1String("--follow") ||
            argument == QLatin1String("--json") || argument == QLatin1String("--resume") ||
            argument == QLatin1String("--alarms");
        if (!withValue && !plain) {
            // Qt's own options ("-platform", "-style", ...) have been taken out by
            // QApplication before the arguments reach us; anything left is unknown.
            return fail(QStringLiteral("unknown option: %1").arg(arguments[i]), false);
        }
        if (plain && attached)
            return fail(QStringLiteral("%1 takes no value").arg(argument), true);
        std::optional<QString> value;
        // Past this block value is set for every option of the first list, and the branches below
        // rely on that when they dereference it.
        if (withValue) {
            value = takeValue();
            if (!value) {
                const char* what =
                    argument.endsWith(QLatin1String("-settings")) ? "a file name"
                    : argument == QLatin1String("--mode")         ? "a mode"
                    : argument == QLatin1String("--alarm")        ? "a time such as 07:30"
                    : argument == QLatin1String("--days")         ? "days such as mon,tue"
                    : argument == QLatin1String("--label")        ? "a text"
                    : argument == QLatin1String("--remove-alarm") ? "an alarm's id"
                                                                  : "a duration";
                return fail(QStringLiteral("%1 needs %2").arg(argument, QLatin1String(what)), true);
            }
        }
        // Stays Run for options that only add a detail, such as --mode or --json; these skip
        // setAction at the end of the loop.
        Action action = Action::Run;
        if (argument == QLatin1String("--export-settings")) {
            action = Action::ExportSettings;
            result.file = *value;
        } else if (argument == QLatin1String("--import-settings")) {
            action = Action::ImportSettings;
            result.file = *value;
        } else if (argument == QLatin1String("--start")) {
            // A duration of 0 passes here, because the mode that permits it may come later on the
            // command line. The check stands after the loop.
            const std::optional<int64_t> duration = ParseDuration(*value);
            if (!duration)
                return fail(QStringLiteral("not a duration: %1 (such as 90, 5:00, 1:30:00 or "
                                           "1h30m, at most %2 s)")
                                .arg(*value)
                                .arg(MAX_DURATION_S),
                            true);
            action = Action::StartCount;
            result.durationS = *duration;
        } else if (argument == QLatin1String("--add")) {
            // A leading minus takes the time off; "--add -1:00" reads as "--add=-1:00".
            const bool negative = value->startsWith(QLatin1Char('-'));
            // One minus is taken off and the rest must be a duration by itself: "-1:00" is read as
            // 60 and stored as -60, while "--5" leaves "-5" and is refused.
            const std::optional<int64_t> duration =
                ParseDuration(negative ? value->mid(1) : *value);
            if (!duration)
                return fail(QStringLiteral("not a duration to add: %1 (such as 1:00, -30 or 5m, "
                                           "at most %2 s)")
                                .arg(*value)
                                .arg(MAX_DURATION_S),
                            true);
            action = Action::AddTime;
            result.addS = negative ? -*duration : *duration;
        } else if (argument == QLatin1String("--mode")) {
            mode = value;
        } else if (argument == QLatin1String("--snooze")) {
            snooze = value;
        } else if (argument == QLatin1String("--panel")) {
            static const QStringList panels{QStringLiteral("simple"), QStringLiteral("tenkey"),
                                            QStringLiteral("preset"), QStringLiteral("alarm")};
            // The names must match exactly, so "Simple" is refused, and so is an empty value. An
            // empty result.panel can therefore mean that the option was not given.
            if (!panels.contains(*value))
                return fail(
                    QStringLiteral("not a panel: %1 (simple, tenkey, preset or alarm)").arg(*value),
                    true);
            result.panel = *value;
        } else if (argument == QLatin1String("--alarm")) {
            int hour = 0;
            int minute = 0;
            QString why;
            if (!AlarmTime::ParseTime(*value, &hour, &minute, &why))
                return fail(why, true);
            action = Action::AddAlarm;
            // The time is written anew from the hour and minute read, so the running program is
            // not sent the text as it was typed.
            result.alarmTime = AlarmTime::TimeText(hour, minute);
        } else if (argument == QLatin1String("--days")) {
            uint32_t days = 0;
            QString why;
            if (!AlarmTime::ParseDays(*value, &days, &why))
                return fail(why, true);
            // The days pass through a number and come back as names, so the list sent on depends
            // on what was understood and not on how it was typed.
            alarmDays = AlarmTime::DayNames(days);
        } else if (argument == QLatin1String("--label")) {
            // size() counts UTF-16 units, so a character outside the basic plane, such as most
            // emoji, counts as two.
            if (value->size() > CAlarmClock::MAX_LABEL_CHARS)
                return fail(QStringLiteral("the label has %1 characters; a label may have at "
                                           "most %2")
                                .arg(value->size())
                                .arg(CAlarmClock::MAX_LABEL_CHARS),
                            true);
            alarmLabel = value;
        } else if (argument == QLatin1String("--remove-alarm")) {
            action = Action::RemoveAlarm;
            // The id is not examined here; it goes to the running program as given.
            result.alarmId = *value;
        } else if (argument == QLatin1String("--alarms")) {
            action = Action::ListAlarms;
        } else if (argument == QLatin1String("--stop")) {
            action = Action::StopCount;
        } else if (argument == QLatin1String("--clear")) {
            action = Action::ClearCount;
        } else if (argument == QLatin1String("--status")) {
            action = Action::Status;
        } else if (argument == QLatin1String("--resume")) {
            result.resume = true;
        } else if (argument == QLatin1String("--json")) {
            result.json = true;
        } else {
            // What is left is --follow, the one option of the two lists without a branch of its
            // own. A new option without a branch would end up here as well.
            result.follow = true;
        }
        // The branch above may already have stored its value. That does no harm on a refusal,
        // since the result then is an error and its other fields are not used as an action.
        if (action != Action::Run && !setAction(action))
            return fail(
                QStringLiteral("%1 cannot be combined with the other action given").arg(argument),
                true);
    }

    // These checks wait for the end of the loop because the action may come after its details. If
    // both details were given, the message names --days.
    if ((alarmDays || alarmLabel) && result.action != Action::AddAlarm)
        return fail(QStringLiteral("%1 goes with --alarm").arg(alarmDays ? "--days" : "--label"),
                    true);
    // Without --days the list is empty, which stands for an alarm that rings once.
    result.alarmDays = alarmDays.value_or(QStringList());
    result.alarmLabel = alarmLabel.value_or(QString());
    if ((mode || snooze) && result.action != Action::StartCount)
        return fail(QStringLiteral("%1 goes with --start").arg(mode ? "--mode" : "--snooze"), true);
    if (!result.panel.isEmpty() && result.action != Action::Run)
        return fail(QStringLiteral("--panel goes with no other action"), true);
    if (result.resume && (result.action != Action::Run || !result.panel.isEmpty()))
        return fail(QStringLiteral("--resume goes with no other option"), true);
    if (result.follow && result.action != Action::Status)
        return fail(QStringLiteral("--follow goes with --status"), true);
    if (result.json && result.action != Action::Status)
        return fail(QStringLiteral("--json goes with --status"), true);
    if (result.action == Action::StartCount) {
        // --snooze alone is enough to choose the snooze mode: "--start 5:00 --snooze 5m" gives
        // mode 4 and snoozeS 300. An explicit --mode replaces this default below.
        result.mode = snooze ? 4 : 0;
        if (mode) {
            const std::optional<uint32_t> parsed = ParseMode(*mode);
            if (!parsed)
                return fail(QStringLiteral("not a mode: %1 (stop, continue, repeat, countup or "
                                           "snooze)")
                                .arg(*mode),
                            true);
            result.mode = *parsed;
        }
        if (snooze) {
            const std::optional<int64_t> interval = ParseDuration(*snooze);
            // 0 is refused because snoozeS 0 already means that no interval was given and the
            // first one of the list applies.
            if (!interval || *interval == 0)
                return fail(QStringLiteral("not a snooze interval: %1").arg(*snooze), true);
            // Reached with another mode only when --mode named it, as in "--mode stop --snooze
            // 5m".
            if (result.mode != 4)
                return fail(QStringLiteral("--snooze goes with --mode snooze"), true);
            result.snoozeS = *interval;
        }
        // A count up can begin at 0, whereas a countdown from 0 would have nothing to count.
        if (result.durationS == 0 && result.mode != 3)
            return fail(QStringLiteral("only --mode countup starts from 0"), true);
    }
    return result;
}

QString CommandLine::Usage()
{
    // This text is not built from the option lists in Parse, so a new option has to be added here
    // by hand. The exit statuses it names have to agree with the EXIT_ constants in
    // ControlClient.cpp.
    return QStringLiteral(
        "Usage: tavrel [OPTION]\n"
        "A countdown timer that rings at its own volume, even on a muted machine.\n"
        "\n"
        "  --export-settings FILE  write every stored setting to FILE in the .reg text form\n"
        "  --import-settings FILE  read settings from a .reg file made by --export-settings\n"
        "                          (a file with an error is refused and nothing changes);\n"
        "                          close Tavrel first, it is refused while Tavrel runs\n"
        "\n"
        "Control of the running Tavrel (through its interface on the session bus):\n"
        "  --start DURATION        start a count of DURATION: seconds (90), M:SS (5:00),\n"
        "                          H:MM:SS (1:30:00) or with units (1h30m, 5m, 45s)\n"
        "    --mode MODE           what follows the end point: stop (the default),\n"
        "                          continue, repeat, countup or snooze\n"
        "    --snooze INTERVAL     in the snooze mode, one of the After Countdown list's\n"
        "                          intervals (the first one when not given)\n"
        "  --stop                  stop the count, or the alert that plays\n"
        "  --add DURATION          add DURATION to the time left of the count that runs;\n"
        "                          -DURATION takes it off, never below 0 s left\n"
        "  --clear                 clear the count\n"
        "  --status                print the display text\n"
        "    --follow              and a line at every change, until Tavrel ends\n"
        "  --alarm HH:MM           add an alarm at that time of day (24-hour clock)\n"
        "    --days DAYS           on these days: mon,tue,... or weekdays or daily\n"
        "                          (without: once)\n"
        "    --label TEXT          with this label\n"
        "  --alarms                list the alarms: id, time, on or off, days, label\n"
        "  --remove-alarm ID       remove the alarm ID\n"

        "    --json                as a JSON object a line (text, tooltip, class,\n"
        "                          percentage), as status bars read it\n"
        "\n"
        "  --panel PANEL           show the panel PANEL, simple, tenkey, preset (the\n"
        "                          defined timers) or alarm, whether Tavrel starts now or\n"
        "                          already runs\n"
        "  --resume                go on quietly with a count stored when Tavrel ended\n"
        "                          and wait for the alarms (the login's autostart\n"
        "                          entry); nothing when Tavrel runs or neither a count\n"
        "                          is stored nor an alarm is on\n"
        "  --help                  show this help and exit\n"
        "  --version               show the version and exit\n"
        "\n"
        "Started while Tavrel already runs, it brings the running timer to the front.\n"
        "Exit status: 0 done, 1 refused or failed, 2 a bad option or value, 3 Tavrel is\n"
        "not running.\n"
        "Settings are kept in $XDG_CONFIG_HOME/tavrel/registry.db.\n");
}

// Describes the values of a single key. The first half registers names with their types; the
// second half registers some of them again with a function that looks at the value and returns an
// empty text to accept it, or else the reason for the refusal.
CRegImportRules KnownSettings()
{
    using namespace SettingNames;
    CRegImportRules rules;
    const QString key = QLatin1String(PROFILE_ROOT) + QLatin1Char('\\') + SETTINGS_SECTION;
    auto add = [&](const QString& name, RegType type) { rules.AddKnownValue(key, name, type); };
    for (const IntSetting& setting : INT_SETTINGS)
        add(QLatin1String(setting.name), RegType::REG_DWORD);
    for (const StringSetting& setting : STRING_SETTINGS)
        add(QLatin1String(setting.name), RegType::REG_SZ);
    // The values without a constant default.
    for (const NamedSetting& setting : {LED_LED_DEVICE_INDEX, LED_VIB_DEVICE_INDEX})
        add(QLatin1String(setting.name), RegType::REG_DWORD);
    for (const NamedSetting& setting : {HELP_BRIEF_PATH, CMD_RESOURCE_PATH, DISPLAY_FORMATS})
        add(QLatin1String(setting.name), RegType::REG_SZ);
    // The numbered families.
    for (int n = 0; n < CUSTOM_TIME_COUNT; ++n) {
        // The custom times are numbered from 0, but the LED patterns and custom colours below from
        // 1 up to and including their count.
        add(ButtonCustomValueName(n), RegType::REG_DWORD);
        add(ButtonCustomLabelName(n), RegType::REG_SZ);
        add(ButtonCustomAutoFlagName(n), RegType::REG_DWORD);
        add(SnoozeCustomValueName(n), RegType::REG_DWORD);
        add(SnoozeCustomLabelName(n), RegType::REG_SZ);
        add(SnoozeCustomAutoFlagName(n), RegType::REG_DWORD);
    }
    for (int n = 1; n <= LED_PATTERN_COUNT; ++n) {
        add(LedPatternNameName(n), RegType::REG_SZ);
        add(LedPatternDataName(n), RegType::REG_SZ);
    }
    for (int n = 1; n <= CUSTOM_COLOR_MAX; ++n)
        add(CustomColorName(n), RegType::REG_DWORD);

    // Values of the right type that the program cannot use as they stand are refused, with
    // what they must be, rather than shown other than written.
    const auto colour = [](const RegValue& value) {
        // The highest byte must be zero. Red is in the lowest byte, so 0x000000FF is pure red.
        return value.dword > 0xFFFFFF ? QStringLiteral("must be a colour from 0x000000 to "
                                                       "0xFFFFFF (0x00BBGGRR)")
                                      : QString();
    };
    for (const IntSetting& setting : {PANEL_COLOR_FONT, PANEL_COLOR_BACKGROUND})
        rules.AddKnownValue(key, QLatin1String(setting.name), RegType::REG_DWORD, colour);
    for (int n = 1; n <= CUSTOM_COLOR_MAX; ++n)
        rules.AddKnownValue(key, CustomColorName(n), RegType::REG_DWORD, colour);
    const auto presetTime = [](const RegValue& value) {
        const uint32_t unit = CustomTimeUnitOf(value.dword);
        // The bits between unit and count must be zero: 0x000a0002 is 10 minutes, but 0x000a0012
        // leaves 0x0010 under the mask and is refused. The count needs no upper check, since 16
        // bits cannot hold more than 65535.
        const bool usable = unit >= CUSTOM_TIME_SECONDS && unit <= CUSTOM_TIME_HOURS &&
                            (value.dword & 0xFFF0) == 0 && CustomTimeCount(value.dword) > 0;
        return usable ? QString()
                      : QStringLiteral("must be a count from 1 to 65535 in the upper 16 bits "
                                       "and a unit 1 (seconds), 2 (minutes) or 3 (hours) in "
                                       "the lowest 4 bits, such as 0x000a0002 for 10 minutes");
    };
    for (int n = 0; n < CUSTOM_TIME_COUNT; ++n) {
        rules.AddKnownValue(key, ButtonCustomValueName(n), RegType::REG_DWORD, presetTime);
        rules.AddKnownValue(key, SnoozeCustomValueName(n), RegType::REG_DWORD, presetTime);
    }
    rules.AddKnownValue(
        key, QLatin1String(DISPLAY_FORMATS.name), RegType::REG_SZ, [](const RegValue& value) {
            // One value holds all the formats, one to a line, so the limit applies to each line
            // and not to the whole text. The first line that is too long decides the message.
            for (const QStringView format : QStringView(value.text).split(u'\n')) {
                if (format.size() > CDisplayFormatList::MAX_FORMAT_LENGTH)
                    return QStringLiteral("holds a format of %1 characters; a format may have "
                                          "at most %2")
                        .arg(format.size())
                        .arg(CDisplayFormatList::MAX_FORMAT_LENGTH);
            }
            return QString();
        });
    return rules;
}

namespace {

// The settings are a few kilobytes; anything far larger is not a settings file, and reading
// it whole would fill the store and slow every later start.
constexpr qint64 MAX_IMPORT_BYTES = 1024 * 1024;

// The store file, or null when it cannot be used: a store in memory would export nothing of
// the user's and lose an import, both reported as success.
std::unique_ptr<CRegistryStore> OpenStore(QTextStream& err)
{
    // A null result has already been reported on err, so the callers just return 1.
    std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(CRegistryStore::DefaultPath());
    if (!store || store->IsInMemory()) {
        err << "tavrel: cannot use the settings store " << CRegistryStore::DefaultPath() << "\n";
        return nullptr;
    }
    return store;
}

int ExportSettings(const CRegistryStore& store, const QString& fileName, QTextStream& err)
{
    const QString text = store.ExportReg();
    if (fileName == QLatin1String("-")) {
        // The temporary stream writes out its buffer when it is destroyed at the end of this
        // statement.
        QTextStream(stdout) << text;
        return 0;
    }
    // Written whole or not at all, so an old backup is never left half overwritten.
    QSaveFile file(fileName);
    // The data goes to a temporary file that takes the place of the old one in commit(). If
    // opening or writing fails, commit() is not reached, and the destructor drops the temporary
    // file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text.toUtf8()) < 0 ||
        !file.commit()) {
        err << "tavrel: cannot write " << fileName << ": " << file.errorString() << "\n";
        return 1;
    }
    return 0;
}

// The text of a .reg file. Bytes that are not UTF-8 would come in as U+FFFD, changing the
// settings without a word, so they are refused with the line they are on.
std::optional<QString> DecodeUtf8(const QByteArray& bytes, QString* error)
{
    QStringDecoder whole(QStringDecoder::Utf8);
    // decode() returns an object that does its work when converted to a QString, so hasError() has
    // a meaning only after this line.
    const QString text = whole.decode(bytes);
    if (!whole.hasError())
        return text;
    // The line is looked for only after the whole text has failed. Cutting at the newline byte
    // cannot split a valid character, because that byte never occurs inside a longer UTF-8
    // sequence.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A decoder keeps its state and its error, so every line gets a new one; otherwise an
        // earlier line could affect the answer for a later one.
        QStringDecoder line(QStringDecoder::Utf8);
        // The text is not used, but the conversion to QString is what runs the decoder.
        [[maybe_unused]] const QString decoded = line.decode(lines[i]);
        if (line.hasError()) {
            *error = QStringLiteral("line %1: the text is not UTF-8").arg(i + 1);
            return std::nullopt;
        }
    }
    *error = QStringLiteral("the text is not UTF-8");
    // Reached when no line shows an error by itself, for instance when a character is cut short at
    // a line's end: the line's decoder still waits for more bytes, while the whole one met the
    // newline instead.
    return std::nullopt;
}

int ImportSettings(const QString& fileName, QTextStream& err)
{
    // A running program writes its state at exit and would overwrite what is imported now;
    // holding its lock also keeps it from starting until the import is done.
    CSingleInstance instance;
    // The lock is held until instance is destroyed at the end of this function. Being declared
    // before store, it is destroyed after it, so the store is closed before the program can start
    // again.
    if (!instance.HoldLock()) {
        // An error text means that the lock itself could not be used; without one, another
        // instance holds it.
        if (!instance.Error().isEmpty())
            err << "tavrel: " << instance.Error() << " (nothing was changed)\n";
        else
            err << "tavrel: Tavrel is running; close it, then import the settings again "
                   "(nothing was changed)\n";
        return 1;
    }

    QFile file(fileName);
    if (fileName == QLatin1String("-") ? !file.open(stdin, QIODevice::ReadOnly)
                                       : !file.open(QIODevice::ReadOnly)) {
        err << "tavrel: cannot read " << fileName << ": " << file.errorString() << "\n";
        return 1;
    }
    // A pipe gives its bytes in pieces; one more than the limit is enough to refuse.
    QByteArray bytes;
    while (bytes.size() <= MAX_IMPORT_BYTES) {
        // At most one byte over the limit is ever asked for. A file of exactly 1048576 bytes
        // passes: the last read asks for 1 byte and gets none. The size asked for is never 0, so
        // an empty piece comes from the source having no more to give.
        const QByteArray piece = file.read(MAX_IMPORT_BYTES + 1 - bytes.size());
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > MAX_IMPORT_BYTES) {
        err << "tavrel: " << fileName << ": the file is larger than 1 MB, too large for a "
            << "settings file (nothing was changed)\n";
        return 1;
    }
    QString error;
    const std::optional<QString> text = DecodeUtf8(bytes, &error);
    if (!text) {
        err << "tavrel: " << fileName << ": " << error << " (nothing was changed)\n";
        return 1;
    }

    // Opened only now, so a file that cannot be read, is too large or is not UTF-8 is refused
    // before the store is touched.
    std::unique_ptr<CRegistryStore> store = OpenStore(err);
    if (!store)
        return 1;
    const CRegImportRules rules = KnownSettings();
    QStringList warnings;
    // The running count is the program's state, not a setting: one in the file (a backup
    // made while a count ran) would ring at the next start for a count long gone, so the
    // store keeps the one it had.
    const std::optional<RegValue> running =
        store->Read(RunningCount::KeyPath(), RunningCount::ValueName());
    if (!store->ImportReg(*text, &error, &rules, &warnings)) {
        err << "tavrel: " << fileName << ": " << error << " (nothing was changed)\n";
        return 1;
    }
    // Puts back the count the store had. If it had none, one that came with the file is cleared,
    // so in neither case does the file's count remain.
    if (running)
        store->Write(RunningCount::KeyPath(), RunningCount::ValueName(), *running);
    else
        RunningCount::Clear(*store);
    // Warnings are printed after a successful import and leave the exit code at 0.
    for (const QString& warning : warnings)
        err << "tavrel: " << fileName << ": warning: " << warning << "\n";
    return 0;
}

}  // namespace

// Any action other than ImportSettings is treated as an export, so the caller must pass one of
// these two. The import opens the store itself, once it holds the lock; the export takes no lock
// and therefore also works while the program runs.
int RunSettingsCommand(const CommandLine& commandLine)
{
    QTextStream err(stderr);
    if (commandLine.action == CommandLine::Action::ImportSettings)
        return ImportSettings(commandLine.file, err);
    std::unique_ptr<CRegistryStore> store = OpenStore(err);
    return store ? ExportSettings(*store, commandLine.file, err) : 1;
}
