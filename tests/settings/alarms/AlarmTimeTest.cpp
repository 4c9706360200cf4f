// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AlarmTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using namespace AlarmTime;

// Checks the arithmetic behind the alarms without a clock or a store: the next instant at which a
// wall time comes round in a zone, and the reading of times and days typed as text. The tests are
// tables of cases and share no state. For the instants, local text becomes UTC seconds,
// NextOccurrence works on those, and the result goes back to local text with its offset, so that
// two instants with the same wall time in autumn still compare as different.
QTimeZone Zone(const char* id)
{
    const QTimeZone zone{QByteArray(id)};
    EXPECT_TRUE(zone.isValid()) << id;
    return zone;
}

// The parsed value only supplies a date and a time of day, which are then read in the given zone,
// so the zone of the machine does not matter.
int64_t At(const char* local, const QTimeZone& zone)
{
    const QDateTime time = QDateTime::fromString(QLatin1String(local), Qt::ISODate);
    return QDateTime(time.date(), time.time(), zone).toSecsSinceEpoch();
}

// The wall time and the offset east of UTC at an instant, as "2027-03-28T03:00+120".
std::string Wall(int64_t utc, const QTimeZone& zone)
{
    // NextOccurrence answers -1 when there is none; as a word it stands out in a failed
    // comparison.
    if (utc < 0)
        return "never";
    const QDateTime time = QDateTime::fromSecsSinceEpoch(utc, zone);
    // The plus sign is put in front whatever the offset, and a negative number keeps its own sign.
    // New York in winter therefore reads "+-300" in the table.
    return (time.toString(QStringLiteral("yyyy-MM-ddTHH:mm")) + QLatin1Char('+') +
            QString::number(time.offsetFromUtc() / 60))
        .toStdString();
}

struct OccurrenceCase
{
    const char* what;
    const char* zone;
    const char* after;  // local time in the zone
    int hour;
    int minute;
    // 0 stands for an alarm without chosen days, which takes the first day on which the time is
    // still ahead.
    uint32_t days;
    const char* rings;  // local time and offset in minutes
};

TEST(AlarmTimeTest, NextOccurrenceFollowsTheWallClockOfItsZone)
{
    // The days count from Monday as 1 to Sunday as 7.
    const uint32_t monWed = DayBit(1) | DayBit(3);
    // The result must lie after the given instant, so an alarm asked for at its own minute goes to
    // the next day. A time skipped in spring moves to the end of the gap: 02:30 becomes 03:00 in
    // Berlin, but 02:15 becomes 02:30 on Lord Howe, where the clock jumps by half an hour. A time
    // that comes twice in autumn counts the first time, still at the summer offset, and is not
    // repeated an hour later.
    const OccurrenceCase cases[] = {
        {"later today", "Europe/Berlin", "2027-01-04T06:00", 7, 30, 0, "2027-01-04T07:30+60"},
        {"passed today: tomorrow", "Europe/Berlin", "2027-01-04T08:00", 7, 30, 0,
         "2027-01-05T07:30+60"},
        {"the due minute itself is passed", "Europe/Berlin", "2027-01-04T07:30", 7, 30, 0,
         "2027-01-05T07:30+60"},
        {"across midnight", "Europe/Berlin", "2027-01-04T23:50", 0, 10, 0, "2027-01-05T00:10+60"},
        {"across the year", "UTC", "2027-12-31T23:59", 0, 0, 0, "2028-01-01T00:00+0"},
        {"weekdays from a Friday evening", "Europe/Berlin", "2027-01-08T08:00", 7, 30, WEEKDAYS,
         "2027-01-11T07:30+60"},
        {"Monday and Wednesday from a Monday noon", "America/New_York", "2027-01-04T12:00", 7,
         30, monWed, "2027-01-06T07:30+-300"},
        {"Sunday only", "Asia/Tokyo", "2027-01-04T00:00", 9, 0, DayBit(7),
         "2027-01-10T09:00+540"},
        {"spring gap: the first minute after it", "Europe/Berlin", "2027-03-27T12:00", 2, 30, 0,
         "2027-03-28T03:00+120"},
        {"spring gap in New York", "America/New_York", "2027-03-13T12:00", 2, 15, 0,
         "2027-03-14T03:00+-240"},
        {"half-hour gap on Lord Howe", "Australia/Lord_Howe", "2027-10-02T12:00", 2, 15, 0,
         "2027-10-03T02:30+660"},
        {"the day after the gap rings at its time", "Europe/Berlin", "2027-03-28T03:00", 2, 30,
         0, "2027-03-29T02:30+120"},
        {"autumn: the first of the two", "Europe/Berlin", "2027-10-30T12:00", 2, 30, 0,
         "2027-10-31T02:30+120"},
        {"autumn: not the second of the two", "Europe/Berlin", "2027-10-31T02:30", 2, 30, 0,
         "2027-11-01T02:30+60"},
        {"autumn in Sydney (April)", "Australia/Sydney", "2027-04-03T12:00", 2, 30, 0,
         "2027-04-04T02:30+660"},
        {"a time in no change keeps its offset", "Europe/Berlin", "2027-03-27T12:00", 7, 0, 0,
         "2027-03-28T07:00+120"},
    };
    for (const OccurrenceCase& c : cases) {
        const QTimeZone zone = Zone(c.zone);
        EXPECT_EQ(Wall(NextOccurrence(c.hour, c.minute, c.days, At(c.after, zone), zone), zone),
                  c.rings)
            << c.what;
    }
}

TEST(AlarmTimeTest, AZoneChangeMovesTheInstantNotTheWallTime)
{
    const QTimeZone berlin = Zone("Europe/Berlin");
    const QTimeZone tokyo = Zone("Asia/Tokyo");
    // Midnight UTC is 02:00 in Berlin and 09:00 in Tokyo. 07:00 is still ahead in the first and
    // already over in the second, hence 1 June and 2 June.
    const int64_t after = At("2027-06-01T00:00", Zone("UTC"));
    const int64_t inBerlin = NextOccurrence(7, 0, 0, after, berlin);
    const int64_t inTokyo = NextOccurrence(7, 0, 0, after, tokyo);
    EXPECT_EQ(Wall(inBerlin, berlin), "2027-06-01T07:00+120");
    EXPECT_EQ(Wall(inTokyo, tokyo), "2027-06-02T07:00+540");
}

TEST(AlarmTimeTest, NoOccurrenceOutsideTheDayOrTheWeek)
{
    const QTimeZone utc = Zone("UTC");
    // Values out of range give -1 and are not carried over: 24:00 does not become midnight of the
    // next day.
    EXPECT_EQ(NextOccurrence(24, 0, 0, 0, utc), -1);
    EXPECT_EQ(NextOccurrence(7, 60, 0, 0, utc), -1);
    EXPECT_EQ(NextOccurrence(-1, 0, 0, 0, utc), -1);
    EXPECT_EQ(NextOccurrence(7, 0, 0x80, 0, utc), -1);
}

TEST(AlarmTimeTest, TimesAndDaysAreReadStrictly)
{
    // The hour may have one or two digits, the minute must have two, and spaces around the whole
    // are accepted.
    struct TimeCase
    {
        const char* text;
        bool ok;
        int hour;
        int minute;
    } times[] = {
        {"07:30", true, 7, 30}, {"7:30", true, 7, 30},  {" 23:59 ", true, 23, 59},
        {"00:00", true, 0, 0},  {"24:00", false, 0, 0}, {"25:61", false, 0, 0},
        {"-1", false, 0, 0},    {"7.30", false, 0, 0},  {"07:5", false, 0, 0},
        {"", false, 0, 0},      {"123:00", false, 0, 0},
    };
    for (const TimeCase& c : times) {
        // Starts outside the valid range, so a parser that reports success without setting both
        // values fails the comparison.
        int hour = -1, minute = -1;
        QString why;
        EXPECT_EQ(ParseTime(QLatin1String(c.text), &hour, &minute, &why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(hour, c.hour) << c.text;
            EXPECT_EQ(minute, c.minute) << c.text;
        } else {
            EXPECT_FALSE(why.isEmpty()) << c.text;
        }
    }

    struct DaysCase
    {
        const char* text;
        bool ok;
        uint32_t days;
    } days[] = {
        {"", true, 0},
        {"once", true, 0},
        {"mon,tue", true, DayBit(1) | DayBit(2)},
        {" Sun , MON ", true, DayBit(7) | DayBit(1)},
        {"weekdays", true, WEEKDAYS},
        {"daily", true, ALL_DAYS},
        {"funday", false, 0},
        {"mon,,tue", false, 0},
        {"8", false, 0},
    };
    for (const DaysCase& c : days) {
        // Not 0, because 0 is the right answer for the empty text and for "once" and would hide a
        // parser that sets nothing.
        uint32_t parsed = 99;
        QString why;
        EXPECT_EQ(ParseDays(QLatin1String(c.text), &parsed, &why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed, c.days) << c.text;
        }
    }
    // The text runs from Monday to Sunday, so Sunday comes last although it is named first here.
    EXPECT_EQ(DaysText(DayBit(7) | DayBit(1)), QStringLiteral("mon,sun"));
    uint32_t again = 0;
    QString why;
    // What DaysText writes must be readable by ParseDays, also for the full week.
    ASSERT_TRUE(ParseDays(DaysText(ALL_DAYS), &again, &why));
    EXPECT_EQ(again, ALL_DAYS);
}

}  // namespace
