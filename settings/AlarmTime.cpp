// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AlarmTime.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace AlarmTime {

namespace {

constexpr int64_t DAY_SECONDS = 24 * 3600;

const std::array<const char*, 7> DAY_NAMES = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

int OffsetAt(const QTimeZone& zone, int64_t utc)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC));
}

}  // namespace

int64_t OccurrenceOn(QDate date, int hour, int minute, const QTimeZone& zone)
{
    // The wall-clock reading as if it were UTC; the instant sought lies one of the zone's
    // offsets before it. The offsets a day before and a day after are the two that can hold
    // on that date (a zone changes its offset at most once within two days).
    const int64_t wall = QDateTime(date, QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
    const int before = OffsetAt(zone, wall - DAY_SECONDS);
    const int after = OffsetAt(zone, wall + DAY_SECONDS);
    std::array<int64_t, 2> candidates = {wall - before, wall - after};
    std::sort(candidates.begin(), candidates.end());
    for (const int64_t candidate : candidates) {
        if (candidate + OffsetAt(zone, candidate) == wall)
            return candidate;
    }
    // The clock skips this time: it rings when the clock jumps over it. The jump lies after
    // the instant that would show the time under the later offset.
    if (zone.hasTransitions()) {
        const QTimeZone::OffsetData jump = zone.nextTransition(
            QDateTime::fromSecsSinceEpoch(std::min(candidates[0], candidates[1]) - 1, Qt::UTC));
        if (jump.atUtc.isValid()) {
            const int64_t at = jump.atUtc.toSecsSinceEpoch();
            if (at >= candidates[0] && at <= candidates[1])
                return at;
        }
    }
    return wall - before;
}

int64_t NextOccurrence(int hour, int minute, uint32_t days, int64_t afterUtc,
                       const QTimeZone& zone)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return -1;
    if (days != 0 && (days & ALL_DAYS) == 0)
        return -1;
    // From the day before the local date of afterUtc, in case a change of offset puts an
    // occurrence of that day after it; a week and two days reach every day of the week.
    const QDate start = QDateTime::fromSecsSinceEpoch(afterUtc, zone).date().addDays(-1);
    for (int i = 0; i < 10; ++i) {
        const QDate date = start.addDays(i);
        if (days != 0 && (days & DayBit(date.dayOfWeek())) == 0)
            continue;
        const int64_t at = OccurrenceOn(date, hour, minute, zone);
        if (at > afterUtc)
            return at;
    }
    return -1;
}

bool ParseTime(const QString& text, int* hour, int* minute, QString* why)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        *why = QStringLiteral("\"%1\" is no time of day; give hours and minutes on the 24-hour "
                              "clock, such as 07:30")
                   .arg(text.left(40));
        return false;
    }
    const int h = match.captured(1).toInt();
    const int m = match.captured(2).toInt();
    if (h > 23 || m > 59) {
        *why = QStringLiteral("\"%1\" is no time of day: the hour runs from 00 to 23 and the "
                              "minute from 00 to 59")
                   .arg(text.trimmed());
        return false;
    }
    *hour = h;
    *minute = m;
    return true;
}

QString TimeText(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10,
                                                                         QLatin1Char('0'));
}

bool ParseDays(const QString& text, uint32_t* days, QString* why)
{
    const QString folded = text.trimmed().toLower();
    if (folded.isEmpty() || folded == QLatin1String("once")) {
        *days = 0;
        return true;
    }
    if (folded == QLatin1String("daily")) {
        *days = ALL_DAYS;
        return true;
    }
    if (folded == QLatin1String("weekdays")) {
        *days = WEEKDAYS;
        return true;
    }
    uint32_t result = 0;
    for (const QString& part : folded.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        const auto found = std::find_if(DAY_NAMES.begin(), DAY_NAMES.end(),
                                        [&](const char* day) { return name == QLatin1String(day); });
        if (found == DAY_NAMES.end()) {
            *why = QStringLiteral("\"%1\" is no day of the week; give mon, tue, wed, thu, fri, "
                                  "sat or sun, separated by commas")
                       .arg(name.left(40));
            return false;
        }
        result |= DayBit(int(found - DAY_NAMES.begin()) + 1);
    }
    *days = result;
    return true;
}

QStringList DayNames(uint32_t days)
{
    QStringList names;
    for (int day = 1; day <= 7; ++day) {
        if (days & DayBit(day))
            names << QLatin1String(DAY_NAMES[day - 1]);
    }
    return names;
}

QString DaysText(uint32_t days)
{
    return DayNames(days).join(QLatin1Char(','));
}

}  // namespace AlarmTime
