// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AlarmClock.h"

#include "platform/clock/ManualClock.h"
#include "platform/store/RegistryStore.h"
#include "settings/AlarmTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = CAlarmClock::Event::Kind;

// Alarms in Berlin on a clock the test moves, over a store in memory that a second
// CAlarmClock (the program started again) reads.
class AlarmClockTest : public ::testing::Test
{
protected:
    // Starts on a Monday at 06:00 Berlin time. The body runs after the members are built, so the
    // zone and the clock it uses exist by then, and the clock is set before a test adds its first
    // alarm.
    AlarmClockTest() { SetLocal("2027-01-04T06:00:00"); }

    // Only the date and the time of day are taken from the parsed text, then placed in the
    // fixture's zone, so the time zone of the machine running the test has no influence. 06:00 in
    // January becomes 05:00 UTC.
    void SetLocal(const char* local)
    {
        const QDateTime time = QDateTime::fromString(QLatin1String(local), Qt::ISODate);
        clock.SetUtcMs(QDateTime(time.date(), time.time(), zone).toMSecsSinceEpoch());
    }
    // Converts as SetLocal does, but to seconds, the unit of the due times; the clock is set in
    // milliseconds.
    int64_t Local(const char* local) const
    {
        const QDateTime time = QDateTime::fromString(QLatin1String(local), Qt::ISODate);
        return QDateTime(time.date(), time.time(), zone).toSecsSinceEpoch();
    }
    // With days left at 0 the alarm rings once. A refusal fails the test with its reason but does
    // not stop it, and the empty id is returned.
    QString Add(int hour, int minute, uint32_t days = 0, const QString& label = QString())
    {
        AlarmEntry entry;
        entry.hour = hour;
        entry.minute = minute;
        entry.days = days;
        entry.label = label;
        QString why;
        const QString id = alarms->Add(entry, CActionRecord(), &why);
        EXPECT_FALSE(id.isEmpty()) << why.toStdString();
        return id;
    }
    // Polling changes the alarms: a ring or a missed alarm that one call reports is not reported
    // by the next, so the calls in a test must run forward in time.
    std::vector<CAlarmClock::Event> PollAt(const char* local)
    {
        SetLocal(local);
        return alarms->Poll();
    }
    // The first CAlarmClock is still alive and gets no call to save, so whatever the new one loads
    // must have been stored by the calls made before.
    std::unique_ptr<CAlarmClock> Restart()
    {
        auto again = std::make_unique<CAlarmClock>(*store, clock, [this] { return zone; });
        again->Load();
        return again;
    }

    // The zone, the clock and the store are declared before the alarms that refer to them, so they
    // are built first and destroyed last. The lambda reads the zone at each call, which lets a
    // test change it later.
    QTimeZone zone{QByteArray("Europe/Berlin")};
    CManualClock clock;
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    std::unique_ptr<CAlarmClock> alarms =
        std::make_unique<CAlarmClock>(*store, clock, [this] { return zone; });
};

TEST_F(AlarmClockTest, AnAlarmRingsAtItsMinuteOnceAndThenWaitsForTheNextDay)
{
    const QString daily = Add(7, 30, AlarmTime::ALL_DAYS);
    const QString once = Add(7, 30);
    // One second early is not yet due.
    EXPECT_TRUE(PollAt("2027-01-04T07:29:59").empty());

    const std::vector<CAlarmClock::Event> due = PollAt("2027-01-04T07:30:00");
    ASSERT_EQ(due.size(), 2u) << "two alarms in one minute both ring";
    EXPECT_EQ(due[0].kind, Kind::Ring);
    EXPECT_EQ(due[1].kind, Kind::Ring);
    EXPECT_EQ(alarms->Ringing(), (QStringList{daily, once}));
    EXPECT_TRUE(PollAt("2027-01-04T07:30:01").empty()) << "a ring is told once";

    // Stopping treats the two differently: the daily alarm stays enabled and moves on to the next
    // day, the other one is switched off but stays in the list, where Find still returns it.
    EXPECT_TRUE(alarms->Stop(daily));
    EXPECT_TRUE(alarms->Stop(once));
    EXPECT_FALSE(alarms->Stop(once)) << "only a ringing alarm stops";
    EXPECT_FALSE(alarms->Find(once)->enabled) << "an alarm that rings once is switched off";
    EXPECT_TRUE(alarms->Find(daily)->enabled);
    // NextDue may hold nothing, so it is checked before the lines below dereference it.
    ASSERT_TRUE(alarms->NextDue());
    EXPECT_EQ(alarms->NextDue()->id, daily);
    EXPECT_EQ(alarms->NextDue()->utc, Local("2027-01-05T07:30:00"));
}

TEST_F(AlarmClockTest, ADisabledAlarmNeverRings)
{
    const QString id = Add(7, 30, AlarmTime::ALL_DAYS);
    // This is a copy; the change to it takes effect through Update.
    AlarmEntry entry = *alarms->Find(id);
    entry.enabled = false;
    QString why;
    ASSERT_TRUE(alarms->Update(entry, nullptr, &why)) << why.toStdString();
    EXPECT_FALSE(alarms->NextDue());
    EXPECT_TRUE(PollAt("2027-01-04T07:30:00").empty());
    // Asked for the next day too, because the alarm is set for all days and could otherwise have
    // been put off rather than switched off.
    EXPECT_TRUE(PollAt("2027-01-05T07:30:00").empty());
}

TEST_F(AlarmClockTest, SnoozeRingsAgainAfterTheAlarmsInterval)
{
    const QString id = Add(7, 30);
    AlarmEntry entry = *alarms->Find(id);
    entry.snoozeMinutes = 5;
    QString why;
    ASSERT_TRUE(alarms->Update(entry, nullptr, &why));
    ASSERT_EQ(PollAt("2027-01-04T07:30:00").size(), 1u);
    // The snooze is counted from the moment it is asked for, not from the due time: 07:30:20 plus
    // 5 minutes is 07:35:20, whereas the due time would give 07:35:00.
    SetLocal("2027-01-04T07:30:20");
    ASSERT_TRUE(alarms->Snooze(id));
    // A snoozed alarm is no longer ringing; it waits as the next due one instead.
    EXPECT_TRUE(alarms->Ringing().isEmpty());
    EXPECT_EQ(alarms->NextDue()->utc, Local("2027-01-04T07:35:20"))
        << "a once alarm that was snoozed still rings again";
    EXPECT_TRUE(PollAt("2027-01-04T07:35:19").empty());
    const std::vector<CAlarmClock::Event> again = PollAt("2027-01-04T07:35:20");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].kind, Kind::Ring);
    ASSERT_TRUE(alarms->Stop(id));
    EXPECT_FALSE(alarms->NextDue()) << "stopped, the once alarm is done";
}

TEST_F(AlarmClockTest, AnAlarmFoundMoreThanTenMinutesLateIsMissedNotRung)
{
    // At 07:54:30 this one is 24 minutes and 30 seconds late and is missed, while the one of 07:45
    // is 9 minutes and 30 seconds late and still rings.
    const QString late = Add(7, 30, AlarmTime::ALL_DAYS);
    const QString inTime = Add(7, 45, AlarmTime::ALL_DAYS);
    // The machine was off from 07:00 to 07:54:30.
    const std::vector<CAlarmClock::Event> events = PollAt("2027-01-04T07:54:30");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, late);
    EXPECT_EQ(events[0].kind, Kind::Missed);
    EXPECT_EQ(events[1].id, inTime);
    EXPECT_EQ(events[1].kind, Kind::Ring);
    EXPECT_EQ(alarms->Ringing(), QStringList{inTime});
    // A missed alarm that repeats moves on to its next day like one that was stopped.
    EXPECT_EQ(alarms->NextDueOf(*alarms->Find(late)), Local("2027-01-05T07:30:00"));
    // Off for three days: one notice, and the next occurrence after now.
    alarms->Stop(inTime);
    // Both alarms passed four occurrences, from 5 to 8 January, and the latest is more than an
    // hour old. That makes two notices, one for each alarm, instead of eight.
    const std::vector<CAlarmClock::Event> days = PollAt("2027-01-08T09:00:00");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].kind, Kind::Missed);
    EXPECT_EQ(days[1].kind, Kind::Missed);
    EXPECT_EQ(alarms->NextDue()->utc, Local("2027-01-09T07:30:00"));
}

TEST_F(AlarmClockTest, AKillDuringARingRingsOnAtTheNextStartWhileInTime)
{
    const QString id = Add(7, 30, 0, QStringLiteral("Bus"));
    CActionRecord action;
    action.m_soundFilePath = QStringLiteral("CHIME2");
    action.m_repeatCount = 7;
    AlarmEntry entry = *alarms->Find(id);
    QString why;
    ASSERT_TRUE(alarms->Update(entry, &action, &why));
    // The ring is reported here to the first object. It has to be stored as well, or the restart
    // below would know nothing of it.
    ASSERT_EQ(PollAt("2027-01-04T07:30:00").size(), 1u);

    // Killed now; started again four minutes later.
    SetLocal("2027-01-04T07:34:00");
    std::unique_ptr<CAlarmClock> again = Restart();
    ASSERT_EQ(again->Alarms().size(), 1u);
    EXPECT_EQ(again->Alarms()[0].label, QStringLiteral("Bus"));
    EXPECT_EQ(again->Action(id, CActionRecord()).m_repeatCount, 7u)
        << "the action is stored beside the alarm";
    // The new object reports the ring once more, since whoever listened to the first one is gone
    // with it.
    const std::vector<CAlarmClock::Event> resumed = again->Poll();
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].kind, Kind::Ring);
    // The due time stays 07:30 through the restart. Lateness is therefore counted from there:
    // 07:41 is 11 minutes late, where counting from the restart at 07:34 would give 7 and ring
    // again.
    EXPECT_EQ(resumed[0].dueUtc, Local("2027-01-04T07:30:00"));

    // Killed again, started too late: a missed notice, and nothing rings later.
    SetLocal("2027-01-04T07:41:00");
    std::unique_ptr<CAlarmClock> late = Restart();
    const std::vector<CAlarmClock::Event> missed = late->Poll();
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0].kind, Kind::Missed);
    EXPECT_TRUE(late->Ringing().isEmpty());
    EXPECT_FALSE(late->NextDue());
    // The missed notice is stored as dealt with, so one more start at the same time reports
    // nothing.
    EXPECT_TRUE(Restart()->Poll().empty());
}

TEST_F(AlarmClockTest, ASnoozeAndTheListSurviveARestart)
{
    const QString b = Add(9, 0, AlarmTime::WEEKDAYS, QStringLiteral("b"));
    // 05:15 has passed when the alarm is added at 06:00, so it waits for the next day and only the
    // other one rings at 09:00. Added second, it also shows that the list is not in the order of
    // adding.
    const QString a = Add(5, 15, 0, QStringLiteral("a"));
    ASSERT_EQ(PollAt("2027-01-04T09:00:00").size(), 1u);
    ASSERT_TRUE(alarms->Snooze(b));
    std::unique_ptr<CAlarmClock> again = Restart();
    ASSERT_EQ(again->Alarms().size(), 2u);
    EXPECT_EQ(again->Alarms()[0].id, a) << "sorted by time";
    EXPECT_EQ(again->Alarms()[1].id, b);
    EXPECT_EQ(again->NextDue()->id, b);
    // The entry was added with its default snooze, which is 10 minutes.
    EXPECT_EQ(again->NextDue()->utc, Local("2027-01-04T09:10:00"));
}

TEST_F(AlarmClockTest, AZoneChangeMovesTheNextAlarmToTheNewWallTime)
{
    Add(7, 30);
    EXPECT_EQ(alarms->NextDue()->utc, Local("2027-01-04T07:30:00"));
    // Nothing tells the alarms about the change; NextDue must notice the new zone by itself. The
    // instant moves from 06:30 UTC to 12:30 UTC.
    zone = QTimeZone(QByteArray("America/New_York"));
    const QDateTime next = QDateTime::fromSecsSinceEpoch(alarms->NextDue()->utc, zone);
    // 06:00 in Berlin is 00:00 in New York: 07:30 there is the same day.
    EXPECT_EQ(next.toString(Qt::ISODate).toStdString(), "2027-01-04T07:30:00-05:00");
}

TEST_F(AlarmClockTest, ValuesOutsideTheirRangeAreRefusedWithAReason)
{
    struct Case
    {
        const char* what;
        int hour;
        int minute;
        uint32_t days;
        // The length of the label rather than its text; the loop builds a label of that many
        // characters.
        qsizetype labelChars;
        uint32_t snooze;
    } cases[] = {
        {"24:00", 24, 0, 0, 0, 10},      {"25:61", 25, 61, 0, 0, 10},
        {"-1", -1, 0, 0, 0, 10},         {"days outside the week", 7, 0, 0x80, 0, 10},
        {"a label of 1 MB", 7, 0, 0, 1 << 20, 10}, {"no snooze", 7, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        AlarmEntry entry;
        entry.hour = c.hour;
        entry.minute = c.minute;
        entry.days = c.days;
        entry.label = QString(c.labelChars, QLatin1Char('x'));
        entry.snoozeMinutes = c.snooze;
        QString why;
        EXPECT_TRUE(alarms->Add(entry, CActionRecord(), &why).isEmpty()) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
    EXPECT_TRUE(alarms->Alarms().empty());
    // A refusal must come before anything is written, in the list or in the store.
    EXPECT_TRUE(store->Keys().isEmpty()) << "nothing refused is stored";
}

TEST_F(AlarmClockTest, AStoredAlarmThatCannotBeUsedIsKeptAsStored)
{
    const QString good = Add(7, 0);
    const QString bad = CAlarmClock::KeyPath(QStringLiteral("40"));
    store->WriteString(bad, QStringLiteral("TIME"), QStringLiteral("25:61"));
    // A backslash separates keys in a registry path, so this id does not name a single key.
    store->WriteString(CAlarmClock::KeyPath(QStringLiteral("x\\y")), QStringLiteral("TIME"),
                       QStringLiteral("07:00"));
    auto again = std::make_unique<CAlarmClock>(*store, clock, [this] { return zone; });
    QStringList problems;
    again->Load(&problems);
    ASSERT_EQ(again->Alarms().size(), 1u);
    EXPECT_EQ(again->Alarms()[0].id, good);
    // Two entries are left out, but just one problem is told.
    EXPECT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
    // Loading must not correct or delete what it could not use.
    EXPECT_EQ(store->ReadString(bad, QStringLiteral("TIME")), QStringLiteral("25:61"));
    // A new alarm does not take the key of the one left out.
    AlarmEntry entry;
    QString why;
    // The entry's defaults are valid as they are. The number after 40 shows that ids count on from
    // the stored keys and not from the alarms that loaded.
    EXPECT_EQ(again->Add(entry, CActionRecord(), &why), QStringLiteral("41"));
}

TEST_F(AlarmClockTest, TenThousandStoredAlarmsAllLoad)
{
    // The batch groups the 20000 writes, and EndBatch tells whether they were stored.
    store->BeginBatch();
    for (int i = 1; i <= 10000; ++i) {
        const QString key = CAlarmClock::KeyPath(QString::number(i));
        // Hour and minute repeat together after 120 numbers, the least common multiple of 24 and
        // 60. Within the hour from 06:00 the minutes are 6, 18, 30, 42 and 54, so 06:06 comes
        // first.
        store->WriteString(key, QStringLiteral("TIME"),
                           AlarmTime::TimeText(i % 24, i % 60));
        store->WriteDword(key, QStringLiteral("ENABLED"), 1);
    }
    ASSERT_TRUE(store->EndBatch());
    alarms->Load();
    EXPECT_EQ(alarms->Alarms().size(), 10000u);
    EXPECT_EQ(alarms->NextDue()->utc, Local("2027-01-04T06:00:00") + 6 * 60)
        << "06:06 is the first after 06:00 (alarm 6 of each 120)";
    // The same default entry is accepted in the test above, so the refusal here is due to the
    // number of alarms.
    AlarmEntry entry;
    QString why;
    EXPECT_TRUE(alarms->Add(entry, CActionRecord(), &why).isEmpty()) << "no more are made";
    EXPECT_FALSE(why.isEmpty());
}

}  // namespace
