// SPDX-License-Identifier: GPL-3.0-or-later
// The Alarm Clock panel over the whole program: alarms are made, changed and deleted
// through its dialog, ring on the alert output at their minute, are answered with Stop,
// Notify Again or from the full-screen view, and a ring cut short by the program's end goes
// on at the next start.
#include "PanelTestFixture.h"
#include "res/ResourceIds.h"
#include "tests/support/ModalDriver.h"

#include "app/AlarmRinger.h"
#include "panels/PanelAlarm.h"
#include "settings/AlarmClock.h"
#include "settings/AlarmTime.h"
#include "settings/ui/FSDStatic.h"
#include "settings/ui/SetAlarmDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Tests share one running program through m_app, a hand-set clock m_clock and a fake alert output
// m_output whose plays count shows what was heard. A test starts with StartOnAlarms, makes an
// alarm either through the dialog or straight in the alarm store with AddAlarmSoon, moves the
// clock with ComeTo, and then checks the panel, the store and the output against each other.
// Nothing rings by the mere passing of time: the clock has to be moved first and the ringer asked
// to check after it. The last test needs no program and checks only the text for the remaining
// time.
class AlarmPanelTest : public PanelTest
{
protected:
    CPanelAlarm& StartOnAlarms()
    {
        // The style is written before Start because the program picks its first panel while
        // starting; the check below confirms that 3 gave the alarm panel.
        WriteInt("PANEL_STYLE", 3);
        Start();
        EXPECT_EQ(m_app->CurrentPanel(), &m_app->PanelAlarm());
        return m_app->PanelAlarm();
    }
    CPanelAlarm& AlarmPanel() { return m_app->PanelAlarm(); }
    CAlarmClock& Alarms() { return *m_app->Alarms(); }
    // A missing button ends only this helper, as ASSERT_NE returns from the function it stands in,
    // so the test itself runs on after the failure. Qt ignores click() on a disabled button, so
    // such a click changes nothing and reports nothing.
    void ClickAlarm(int id)
    {
        auto* button = AlarmPanel().Item<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    bool IsAlarmEnabled(int id) { return AlarmPanel().GetDlgItem(id)->isEnabled(); }
    QString Shown(int id) { return AlarmPanel().Item<CFSDStatic>(id)->GetText(); }
    QTreeWidget* List() { return AlarmPanel().Item<QTreeWidget>(CPanelAlarm::IDC_LIST); }

    // The wall-clock minute a minute or more from now, as the local zone shows it.
    QTime LocalTimeIn(int minutes) const
    {
        // The manual clock counts UTC while an alarm is kept as local hour and minute, hence the
        // conversion through the system zone. The seconds are still in the result.
        return QDateTime::fromSecsSinceEpoch(m_clock.NowUtcSeconds() + minutes * 60,
                                             QTimeZone::systemTimeZone())
            .time();
    }
    // An alarm that rings at the start of the minute after next, made as the panel makes it.
    QString AddAlarmSoon(const QString& label, uint32_t days = 0)
    {
        // Only hour and minute are taken over, so the ring falls at the start of that minute, 61
        // to 120 seconds ahead. At 10:00:40 it is set for 10:02:00, 80 seconds away. One minute
        // instead of two could leave a single second.
        const QTime at = LocalTimeIn(2);
        AlarmEntry entry;
        entry.hour = at.hour();
        entry.minute = at.minute();
        // With no day set the alarm rings once and is then switched off; tests that expect it
        // again tomorrow pass ALL_DAYS.
        entry.days = days;
        entry.label = label;
        entry.snoozeMinutes = 5;
        CActionRecord action;
        action.m_repeatCount = 2;
        QString why;
        const QString id = Alarms().Add(entry, action, &why);
        EXPECT_FALSE(id.isEmpty()) << why.toStdString();
        // Add changes only the alarm store. This call makes the program arm the next ring and
        // renew the wake-up, which the dialog route does by itself.
        m_app->OnAlarmsChanged();
        return id;
    }
    // The clock comes to the alarm's due time plus lateSeconds and the timer fires.
    void ComeTo(const QString& id, int64_t lateSeconds = 0)
    {
        // The due time is worked out anew from the present clock. After ComeTo(id, -1) the minute
        // is still ahead, so a second ComeTo(id) goes to the same ring and not to the next day's.
        const int64_t due = Alarms().NextDueOf(*Alarms().Find(id));
        ASSERT_GT(due, 0);
        m_clock.SetUtcMs((due + lateSeconds) * 1000);
        // Only the ringer is asked to check. No count is ticked here, so a running count stays
        // where it was however far the clock jumps.
        m_app->AlarmRinger()->CheckNow();
    }
    // Answers the alarm dialog the panel opens with body, then OK.
    void InDialog(std::function<void(CSetAlarmDlg*)> body)
    {
        // Call this before the click that opens the dialog: the click does not return until the
        // modal dialog is closed, so the answer has to be waiting already.
        WhenModal([body](QWidget* modal) {
            auto* dialog = qobject_cast<CSetAlarmDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            body(dialog);
            QTest::keyClick(dialog, Qt::Key_F1);
        });
    }
};

TEST_F(AlarmPanelTest, AnAlarmIsAddedChangedAndDeletedThroughItsDialog)
{
    StartOnAlarms();
    EXPECT_EQ(Shown(CPanelAlarm::IDC_ALARM_TIME), QStringLiteral("No alarm"));
    EXPECT_FALSE(IsAlarmEnabled(CPanelAlarm::IDC_UPDATE));
    EXPECT_FALSE(IsAlarmEnabled(CPanelAlarm::IDC_DELETE));

    InDialog([](CSetAlarmDlg* dialog) {
        auto* hour = dialog->Item<QComboBox>(CSetAlarmDlg::IDC_HOUR);
        auto* minute = dialog->Item<QComboBox>(CSetAlarmDlg::IDC_MINUTE);
        hour->setCurrentIndex(hour->findData(7));
        minute->setCurrentIndex(minute->findData(30));
        // The morning or afternoon box exists only in some layouts of the dialog, so it may be
        // null. Where it is there, its entry 0 keeps 7 as hour 7.
        if (auto* halfDay = dialog->Item<QComboBox>(CSetAlarmDlg::IDC_HALF_DAY))
            halfDay->setCurrentIndex(halfDay->findData(0));
        dialog->Item<QAbstractButton>(CSetAlarmDlg::IDC_MONDAY)->setChecked(true);
        dialog->Item<QAbstractButton>(CSetAlarmDlg::IDC_MONDAY + 2)->setChecked(true);
        dialog->Item<QLineEdit>(CSetAlarmDlg::IDC_LABEL)->setText(QStringLiteral("Bus"));
    });
    ClickAlarm(CPanelAlarm::IDC_ADD);
    ASSERT_EQ(Alarms().Alarms().size(), 1u);
    // A copy, because its id is needed for the key check after the alarm itself has been deleted.
    const AlarmEntry added = Alarms().Alarms()[0];
    EXPECT_EQ(added.hour, 7);
    EXPECT_EQ(added.minute, 30);
    // Day bits count from Monday as 1, and the day buttons have consecutive ids, so IDC_MONDAY and
    // IDC_MONDAY + 2 give days 1 and 3, Monday and Wednesday.
    EXPECT_EQ(added.days, AlarmTime::DayBit(1) | AlarmTime::DayBit(3));
    EXPECT_EQ(added.label, QStringLiteral("Bus"));
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    EXPECT_EQ(List()->topLevelItem(0)->text(CPanelAlarm::COLUMN_TIME),
              CPanelAlarm::TimeShown(7, 30));
    EXPECT_EQ(List()->topLevelItem(0)->text(CPanelAlarm::COLUMN_LABEL), QStringLiteral("Bus"));
    EXPECT_EQ(Shown(CPanelAlarm::IDC_ALARM_TIME),
              CPanelAlarm::RemainingText(m_clock.NowUtcSeconds(),
                                         m_app->AlarmRinger()->ArmedUtc()));
    EXPECT_TRUE(m_store->KeyExists(CAlarmClock::ActionKeyPath(added.id)))
        << "the alarm's action is stored beside it";

    InDialog([](CSetAlarmDlg* dialog) {
        dialog->Item<QLineEdit>(CSetAlarmDlg::IDC_LABEL)->setText(QStringLiteral("Train"));
        dialog->Item<QAbstractButton>(CSetAlarmDlg::IDC_ENABLED)->setChecked(false);
    });
    // No row is selected here first; Update, and Delete further down, act on the one alarm in the
    // list.
    ClickAlarm(CPanelAlarm::IDC_UPDATE);
    EXPECT_EQ(Alarms().Alarms()[0].label, QStringLiteral("Train"));
    EXPECT_FALSE(Alarms().Alarms()[0].enabled);
    EXPECT_EQ(List()->topLevelItem(0)->checkState(CPanelAlarm::COLUMN_TIME), Qt::Unchecked);
    EXPECT_EQ(Shown(CPanelAlarm::IDC_ALARM_TIME), QStringLiteral("No alarm"));

    // The box in the list switches it on again.
    List()->topLevelItem(0)->setCheckState(CPanelAlarm::COLUMN_TIME, Qt::Checked);
    EXPECT_TRUE(Alarms().Alarms()[0].enabled);

    // Delete asks first: No keeps it, Yes deletes it.
    SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDNO; });
    ClickAlarm(CPanelAlarm::IDC_DELETE);
    EXPECT_EQ(Alarms().Alarms().size(), 1u);
    // Unlike the answerer that says No, this one records the box, so the last entry in m_boxes is
    // the question answered with Yes.
    SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
        m_boxes.push_back(box.stringId);
        return IDYES;
    });
    ClickAlarm(CPanelAlarm::IDC_DELETE);
    EXPECT_TRUE(Alarms().Alarms().empty());
    EXPECT_FALSE(m_store->KeyExists(CAlarmClock::KeyPath(added.id)));
    EXPECT_EQ(m_boxes.back(), unsigned(IDS_ALARM_DELETE_QUESTION));
    EXPECT_EQ(List()->topLevelItemCount(), 0);
}

TEST_F(AlarmPanelTest, AnAlarmRingsAtItsMinuteAndStopAndNotifyAgainAnswerIt)
{
    StartOnAlarms();
    // The user is on another panel when it rings.
    AlarmPanel().OnCommand(ID_STYLE_SIMPLE);
    const QString id = AddAlarmSoon(QStringLiteral("Tea"), AlarmTime::ALL_DAYS);
    ComeTo(id, -1);
    EXPECT_EQ(m_output.plays, 0) << "not before its minute";
    ComeTo(id);
    EXPECT_EQ(m_output.plays, 1);
    EXPECT_EQ(m_app->CurrentPanel(), &AlarmPanel()) << "the alarm's panel comes to the front";
    EXPECT_TRUE(IsAlarmEnabled(CPanelAlarm::IDC_STOP));
    EXPECT_TRUE(IsAlarmEnabled(CPanelAlarm::IDC_NOTIFY_AGAIN));

    ClickAlarm(CPanelAlarm::IDC_NOTIFY_AGAIN);
    EXPECT_FALSE(m_output.active) << "its sound ends";
    EXPECT_FALSE(IsAlarmEnabled(CPanelAlarm::IDC_STOP));
    // The 5 is the snoozeMinutes set in AddAlarmSoon.
    EXPECT_EQ(m_app->AlarmRinger()->ArmedUtc(), m_clock.NowUtcSeconds() + 5 * 60)
        << "it rings again after its snooze interval";
    m_clock.AdvanceMs(5 * 60 * 1000);
    m_app->AlarmRinger()->CheckNow();
    EXPECT_EQ(m_output.plays, 2);

    ClickAlarm(CPanelAlarm::IDC_STOP);
    EXPECT_FALSE(m_output.active);
    EXPECT_FALSE(IsAlarmEnabled(CPanelAlarm::IDC_NOTIFY_AGAIN));
    EXPECT_EQ(m_app->AlarmRinger()->ArmedUtc(), Alarms().NextDueOf(*Alarms().Find(id)));
    // The clock stands five minutes past the alarm's time, so tomorrow's ring is about 23 hours 55
    // minutes away. The bound of 23 hours rules out another ring today.
    EXPECT_GT(m_app->AlarmRinger()->ArmedUtc(), m_clock.NowUtcSeconds() + 23 * 3600)
        << "stopped, it waits for tomorrow";
}

TEST_F(AlarmPanelTest, AnAlertNobodyAnswersEndsTheRing)
{
    StartOnAlarms();
    const QString id = AddAlarmSoon(QStringLiteral("Tea"));
    ComeTo(id);
    ASSERT_TRUE(Alarms().IsRinging(id));
    // Finish plays the part of an alert that has run to its end with no button pressed.
    m_output.Finish();
    EXPECT_FALSE(Alarms().IsRinging(id));
    EXPECT_FALSE(IsAlarmEnabled(CPanelAlarm::IDC_STOP));
    EXPECT_FALSE(Alarms().Find(id)->enabled) << "an alarm that rings once is done";
}

TEST_F(AlarmPanelTest, FullScreenShowsTheRingingAlarmWithStopAndSnooze)
{
    StartOnAlarms();
    EXPECT_FALSE(IsAlarmEnabled(CPanelAlarm::IDC_FULL_SCREEN));
    const QString id = AddAlarmSoon(QStringLiteral("Pick up the kids"));
    ComeTo(id);
    ClickAlarm(CPanelAlarm::IDC_FULL_SCREEN);
    QWidget* view = AlarmPanel().FullScreenView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->size(), m_app->MainFrame()->size());
    EXPECT_TRUE(view->findChild<QLabel*>()->text().contains(QStringLiteral("Pick up the kids")));
    view->findChild<QPushButton*>(QStringLiteral("alarmStop"))->click();
    EXPECT_FALSE(Alarms().IsRinging(id));
    // The panel is asked again instead of using view, which the Stop has taken down.
    EXPECT_EQ(AlarmPanel().FullScreenView(), nullptr);
}

TEST_F(AlarmPanelTest, ARingCutShortByTheProgramsEndGoesOnAtTheNextStart)
{
    StartOnAlarms();
    const QString id = AddAlarmSoon(QStringLiteral("Tea"));
    ComeTo(id);
    ASSERT_EQ(m_output.plays, 1);
    Stop();
    // The alarm is found three minutes after its time. The output's count of plays runs on across
    // both programs, so 2 means one new ring.
    m_clock.AdvanceMs(3 * 60 * 1000);
    Start();
    EXPECT_EQ(m_output.plays, 2) << "in time: it rings on";
    EXPECT_TRUE(m_app->Alarms()->IsRinging(id));
    EXPECT_EQ(m_app->CurrentPanel(), &m_app->PanelAlarm());

    Stop();
    // Now 14 minutes have passed since the alarm's time, 11 of them with the program ended.
    m_clock.AdvanceMs(11 * 60 * 1000);
    Start();
    EXPECT_EQ(m_output.plays, 2) << "too late: told, not rung";
    EXPECT_FALSE(m_app->Alarms()->IsRinging(id));
}

// An alarm due while a count's end point rings, and a count's end point while an alarm
// rings, are both heard: the newer alert takes the sound, and the Stop of the one does not
// end the other.
TEST_F(AlarmPanelTest, AnAlarmAndACountsEndPointAreBothHeardAndNeitherStopEndsTheOther)
{
    constexpr int ADD_10_SEC = 1012;
    constexpr int START = 1004;
    StartOnAlarms();
    // The count's buttons are on the Simple panel. A ringing alarm brings its own panel to the
    // front, so the second half has to switch back as well.
    AlarmPanel().OnCommand(ID_STYLE_SIMPLE);
    Click(ADD_10_SEC);
    Click(START);
    // A tick is 200 ms, so 50 ticks are the whole 10 seconds of the count.
    Tick(50);
    ASSERT_EQ(m_output.plays, 1) << "the count's end point rings";
    const QString id = AddAlarmSoon(QStringLiteral("Tea"));
    ComeTo(id);
    EXPECT_EQ(m_output.plays, 2) << "the alarm takes the sound";
    ASSERT_TRUE(Alarms().IsRinging(id));
    m_app->Count().StopCount(AlertOnStop::End);  // the count's Stop (its notice, --stop)
    EXPECT_TRUE(m_output.active) << "the alarm rings on";
    EXPECT_TRUE(Alarms().IsRinging(id));
    ClickAlarm(CPanelAlarm::IDC_STOP);
    EXPECT_FALSE(m_output.active);
    EXPECT_FALSE(Alarms().IsRinging(id));

    // The other way round: a count's end point takes the sound from a ringing alarm.
    AlarmPanel().OnCommand(ID_STYLE_SIMPLE);
    const QString second = AddAlarmSoon(QStringLiteral("Bus"), AlarmTime::ALL_DAYS);
    Click(ADD_10_SEC);
    Click(START);
    // The count was started just before and gets no tick here, so the third play is the alarm's
    // alone; the 50 ticks below then bring the fourth.
    ComeTo(second);
    ASSERT_EQ(m_output.plays, 3);
    ASSERT_TRUE(Alarms().IsRinging(second));
    Tick(50);  // the count's end point
    ASSERT_EQ(m_output.plays, 4);
    ClickAlarm(CPanelAlarm::IDC_STOP);
    EXPECT_FALSE(Alarms().IsRinging(second));
    EXPECT_TRUE(m_output.active) << "the count's alert plays on";
    m_app->Count().StopCount(AlertOnStop::End);
    EXPECT_FALSE(m_output.active);
}

TEST_F(AlarmPanelTest, AnAlarmFoundTooLateIsNotRung)
{
    StartOnAlarms();
    const QString id = AddAlarmSoon(QStringLiteral("Tea"), AlarmTime::ALL_DAYS);
    // One second beyond the limit is the first moment at which the ring is dropped. A daily alarm
    // is then armed for the next day.
    ComeTo(id, CAlarmClock::LATE_SECONDS + 1);
    EXPECT_EQ(m_output.plays, 0);
    EXPECT_FALSE(Alarms().IsRinging(id));
    EXPECT_GT(m_app->AlarmRinger()->ArmedUtc(), m_clock.NowUtcSeconds() + 23 * 3600);
}

TEST_F(AlarmPanelTest, TheNextAlarmHoldsTheWakeUpAndTheLoginStart)
{
    StartOnAlarms();
    const QString autostart = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                                  .filePath(QStringLiteral("autostart/org.tavrel.Tavrel-resume.desktop"));
    EXPECT_FALSE(QFile::exists(autostart));
    const QString id = AddAlarmSoon(QStringLiteral("Tea"), AlarmTime::ALL_DAYS);
    const int64_t due = Alarms().NextDueOf(*Alarms().Find(id));
    ASSERT_FALSE(m_output.alarmWakeUps.empty());
    EXPECT_EQ(m_output.alarmWakeUps.back(), due);
    EXPECT_TRUE(QFile::exists(autostart)) << "an alarm that is on starts Tavrel at login";
    EXPECT_EQ(m_store->ReadString(CAlarmClock::RootKey(), QStringLiteral("WAKE_UNIT")),
              QStringLiteral("unit-%1").arg(due));

    // Twenty alarms on hold one wake-up, that of the first.
    const size_t before = m_output.alarmWakeUps.size();
    for (int i = 0; i < 20; ++i) {
        AlarmEntry entry;
        // Hours wrap past midnight while the minutes all differ, so no two alarms share a time: i
        // = 5 gives 01:05, i = 19 gives 23:19.
        entry.hour = (i * 5) % 24;
        entry.minute = i;
        QString why;
        ASSERT_FALSE(Alarms().Add(entry, CActionRecord(), &why).isEmpty());
    }
    m_app->OnAlarmsChanged();
    // A new wake-up is due only if one of the twenty comes before the alarm already held, so both
    // no change and one more are right.
    EXPECT_LE(m_output.alarmWakeUps.size(), before + 1);
    EXPECT_EQ(m_output.alarmWakeUps.back(), Alarms().NextDue()->utc);

    // The loop runs over a copy, since Remove changes the list that would otherwise be walked.
    for (const AlarmEntry& entry : std::vector<AlarmEntry>(Alarms().Alarms()))
        Alarms().Remove(entry.id);
    m_app->OnAlarmsChanged();
    // The output records -1 when the wake-up is withdrawn and none takes its place.
    EXPECT_EQ(m_output.alarmWakeUps.back(), -1);
    EXPECT_FALSE(QFile::exists(autostart)) << "with no alarm on, the entry goes";
    EXPECT_FALSE(m_store->ReadString(CAlarmClock::RootKey(), QStringLiteral("WAKE_UNIT")));
}

TEST(AlarmPanelTextTest, TheTimeToTheNextAlarmIsInWholeMinutesRoundedUp)
{
    // A started minute counts as a whole one: 1 second and 60 seconds both show 1 minute, and 6
    // days and 59 seconds show 6 days and 1 minute. A time already past, such as -30, shows zero
    // and not a negative value.
    struct Case
    {
        int64_t seconds;
        const char* shown;
    } cases[] = {
        {0, "00Day 00Hr 00Min"},          {1, "00Day 00Hr 01Min"},
        {60, "00Day 00Hr 01Min"},         {7 * 3600 + 30 * 60, "00Day 07Hr 30Min"},
        {6 * 86400 + 59, "06Day 00Hr 01Min"}, {-30, "00Day 00Hr 00Min"},
    };
    // The 1000 is an arbitrary present; only the distance between the two times matters.
    for (const Case& c : cases)
        EXPECT_EQ(CPanelAlarm::RemainingText(1000, 1000 + c.seconds).toStdString(), c.shown)
            << c.seconds;
}

}  // namespace
