// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <cstdint>

// Times of day on the wall clock of a time zone, as an alarm clock needs them: the instant at
// which a clock shows a time on a date, the next such instant on chosen days of the week, and
// the texts an alarm's time and days are given and shown in.
namespace AlarmTime {

// The days of the week as bits, Monday the lowest (QDate::dayOfWeek 1 to 7); no bit set
// means an alarm that rings once.
inline constexpr uint32_t ALL_DAYS = 0x7F;
inline constexpr uint32_t WEEKDAYS = 0x1F;
constexpr uint32_t DayBit(int dayOfWeek)
{
    return 1u << (dayOfWeek - 1);
}

// The instant (UTC seconds) at which the wall clock of zone first shows hour:minute on date.
// A time that the clock skips that day (a daylight-saving change forward) gives the instant
// the clock jumps over it, the first minute after the gap; a time the clock shows twice (the
// change back) gives the first of the two.
int64_t OccurrenceOn(QDate date, int hour, int minute, const QTimeZone& zone);

// The first occurrence of hour:minute strictly after afterUtc, on a day whose bit is in days
// (0: on any day). -1 when hour or minute are out of range or days names no day of the week.
int64_t NextOccurrence(int hour, int minute, uint32_t days, int64_t afterUtc,
                       const QTimeZone& zone);

// "07:30", "7:30" or "19:05": a time of day on the 24-hour clock. False, with why saying what
// is wrong, for anything else ("24:00", "25:61", "-1", "7.30").
bool ParseTime(const QString& text, int* hour, int* minute, QString* why);
QString TimeText(int hour, int minute);  // "07:30"

// "mon,tue,sun" (any case, in any order, with spaces), "daily", "weekdays", or empty or
// "once" for an alarm that rings once. False, with why, for a name that is no day.
bool ParseDays(const QString& text, uint32_t* days, QString* why);
// The days as ParseDays takes them: "mon,tue,sun", empty for once.
QString DaysText(uint32_t days);
// The three-letter names as the D-Bus interface lists them, Monday first.
QStringList DayNames(uint32_t days);

}  // namespace AlarmTime
