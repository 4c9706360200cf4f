// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog of an alarm at a time of day: its values come back as chosen after OK, on the
// 24-hour and on the 12-hour clock; refused values keep it open; and it is laid out inside
// the screen at every size from a phone to a desktop.
#include "settings/ui/SetAlarmDlg.h"
#include "OptionDialogTest.h"
#include "output/NotificationDevices.h"
#include "output/OutputState.h"
#include "settings/AlarmTime.h"
#include "tests/support/FakeDeviceTree.h"

#include <QCheckBox>
#include <QLocale>

namespace {

using Dlg = CSetAlarmDlg;

// Runs the alarm dialog modally and drives its real controls, then compares the entry it hands
// back. Each test passes Run an entry and a list of user actions; Run opens the dialog, the
// actions have to close it, and the resulting entry is left in m_entry. The locale decides between
// the 24-hour and the 12-hour layout, so tests that depend on it set it before the dialog is
// built. The last test checks geometry instead of values, over several screen sizes.
class SetAlarmDlgTest : public OptionDialogTest
{
protected:
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        OptionDialogTest::TearDown();
    }
    // The environment holds plain pointers into this fixture, so it must not outlive the test.
    // Each call also replaces m_devices, which invalidates the pointer in an environment made
    // earlier; Run stays within that rule because its dialog is gone before the next one is built.
    CSetEditActionDlg::Environment ActionEnvironment()
    {
        m_devices = std::make_unique<CNotificationDevices>(
            DeviceRoots{m_tree.SysfsRoot(), m_tree.DevfsRoot()});
        CSetEditActionDlg::Environment environment;
        environment.profile = &m_profile;
        environment.devices = m_devices.get();
        environment.store = m_store.get();
        environment.state = &m_state;
        return environment;
    }
    int Run(const AlarmEntry& entry, std::function<void(Dlg&)> actions)
    {
        Dlg dialog(entry, CActionRecord(), ActionEnvironment());
        // The actions are registered first because DoModal returns only once the dialog is closed.
        // Actions that leave it open would keep the test from going on.
        WhenModal([&](QWidget*) { actions(dialog); });
        const int result = dialog.DoModal();
        // The entry is copied whatever the result, so a test that cares about OK or Cancel has to
        // check the returned value too.
        m_entry = dialog.Entry();
        return result;
    }
    // Selects by the data behind an entry, not by its position, since the two may differ: the
    // minute 5 need not be the sixth entry. A value that is not listed gives index -1 and fails
    // here.
    static void ChooseData(Dlg& dialog, int id, int data)
    {
        auto* box = dialog.Item<QComboBox>(id);
        ASSERT_NE(box, nullptr) << id;
        const int index = box->findData(data);
        ASSERT_GE(index, 0) << id << " " << data;
        Choose(&dialog, id, index);
    }

    // A default-constructed QLocale is the default at that moment. The fixture is built before the
    // test body runs, so this keeps the locale TearDown puts back.
    QLocale m_locale;
    CFakeDeviceTree m_tree;
    std::unique_ptr<CNotificationDevices> m_devices;
    COutputState m_state;
    AlarmEntry m_entry;
};

TEST_F(SetAlarmDlgTest, OkGivesBackWhatWasChosenOnTheTwentyFourHourClock)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AlarmEntry entry;
    entry.id = QStringLiteral("3");
    entry.hour = 6;
    entry.minute = 15;
    entry.days = AlarmTime::DayBit(7);
    entry.snoozeMinutes = 7;  // not one of the choices: kept
    const int result = Run(entry, [](Dlg& dialog) {
        EXPECT_FALSE(dialog.Item<QComboBox>(Dlg::IDC_HALF_DAY)->isVisible());
        EXPECT_EQ(dialog.Item<QComboBox>(Dlg::IDC_HOUR)->currentData().toInt(), 6);
        EXPECT_EQ(dialog.Item<QComboBox>(Dlg::IDC_SNOOZE)->currentData().toInt(), 7);
        EXPECT_TRUE(dialog.Item<QAbstractButton>(Dlg::IDC_MONDAY + 6)->isChecked());
        ChooseData(dialog, Dlg::IDC_HOUR, 21);
        ChooseData(dialog, Dlg::IDC_MINUTE, 5);
        // Day 7 sits at IDC_MONDAY + 6, so day d is at IDC_MONDAY + d - 1. The first click clears
        // day 7 and the second sets day 5, which leaves DayBit(5) alone.
        Click(&dialog, Dlg::IDC_MONDAY + 6);
        Click(&dialog, Dlg::IDC_MONDAY + 4);
        Type(&dialog, Dlg::IDC_LABEL, QStringLiteral("Bins out"));
        Click(&dialog, Dlg::IDC_ENABLED);
        PressOk(&dialog);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(m_entry.id, QStringLiteral("3"));
    EXPECT_EQ(m_entry.hour, 21);
    EXPECT_EQ(m_entry.minute, 5);
    EXPECT_EQ(m_entry.days, AlarmTime::DayBit(5));
    EXPECT_EQ(m_entry.label, QStringLiteral("Bins out"));
    EXPECT_FALSE(m_entry.enabled);
    EXPECT_EQ(m_entry.snoozeMinutes, 7u);
}

TEST_F(SetAlarmDlgTest, TheHalfDayListGivesTheHourOnTheTwelveHourClock)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(Dlg::UsesHalfDays());
    struct Case
    {
        int hour;     // the list's data: 0 stands for 12
        int halfDay;  // 0 a.m., 12 p.m.
        // The hour is the sum of both lists' data: 7 + 12 = 19, and 0 + 12 = 12 for noon. With 0
        // standing for 12, midnight and noon need no special case.
        int expected;
    } cases[] = {{0, 0, 0}, {0, 12, 12}, {7, 0, 7}, {7, 12, 19}, {11, 12, 23}};
    for (const Case& c : cases) {
        AlarmEntry entry;
        entry.hour = 19;
        Run(entry, [&](Dlg& dialog) {
            EXPECT_TRUE(dialog.Item<QComboBox>(Dlg::IDC_HALF_DAY)->isVisible());
            EXPECT_EQ(dialog.Item<QComboBox>(Dlg::IDC_HOUR)->currentText(), QStringLiteral("7"));
            ChooseData(dialog, Dlg::IDC_HOUR, c.hour);
            ChooseData(dialog, Dlg::IDC_HALF_DAY, c.halfDay);
            PressOk(&dialog);
        });
        EXPECT_EQ(m_entry.hour, c.expected) << c.hour << " " << c.halfDay;
    }
}

TEST_F(SetAlarmDlgTest, CancelAfterAChangeAsksAndKeepsTheAlarm)
{
    AlarmEntry entry;
    entry.label = QStringLiteral("Keep");
    // Replaces the Yes that the base fixture gives to every message box.
    m_answer = IDNO;
    const int result = Run(entry, [](Dlg& dialog) {
        Type(&dialog, Dlg::IDC_LABEL, QStringLiteral("Lose"));
        PressCancel(&dialog);
        EXPECT_TRUE(dialog.isVisible()) << "No to the question keeps the dialog open";
        // With the change mark cleared, the second Cancel closes without asking. Otherwise the
        // answer would be No again and the dialog would stay open; it is also why just one box is
        // counted below.
        dialog.SetModified(false);
        PressCancel(&dialog);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(SetAlarmDlgTest, FitsEveryScreen)
{
    const std::vector<int> ids = {Dlg::IDC_HOUR,    Dlg::IDC_MINUTE,     Dlg::IDC_LABEL,
                                  Dlg::IDC_SNOOZE,  Dlg::IDC_ACTION,     Dlg::IDC_ENABLED,
                                  Dlg::IDC_MONDAY,  Dlg::IDC_MONDAY + 3, Dlg::IDC_MONDAY + 4,
                                  Dlg::IDC_MONDAY + 6};
    for (const QSize screen : {QSize(240, 320), QSize(320, 240), QSize(480, 800),
                               QSize(1280, 1024)}) {
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        SCOPED_TRACE(size.toStdString());
        // The size is set before Run, because the dialog is constructed and laid out in there.
        CDialog::SetScreenSize(screen);
        Run(AlarmEntry(), [&](Dlg& dialog) {
            const int bar = dialog.SoftKeyBar().Window()->geometry().top();
            EXPECT_LE(dialog.width(), screen.width());
            EXPECT_LE(dialog.height(), screen.height());
            for (const int id : ids) {
                QWidget* control = dialog.GetDlgItem(id);
                const QRect place = control->geometry();
                EXPECT_TRUE(dialog.rect().contains(place)) << id;
                // Controls must end above the soft key bar, which would otherwise cover them even
                // though they lie inside the dialog.
                EXPECT_LE(place.bottom(), bar) << id;
                EXPECT_GE(place.height(), 16) << id;
                for (const int other : ids) {
                    // A control always intersects itself, so it is left out of the comparison.
                    if (other != id) {
                        EXPECT_FALSE(place.intersects(dialog.GetDlgItem(other)->geometry()))
                            << id << " " << other;
                    }
                }
                // A day's name is not cut off.
                if (auto* box = qobject_cast<QCheckBox*>(control)) {
                    // The size hint is the width the box wants for its mark and caption; two
                    // pixels of shortfall are tolerated.
                    EXPECT_LE(box->sizeHint().width(), place.width() + 2) << id;
                }
            }
            Shoot(&dialog, QStringLiteral("alarm-dialog-") + size);
            PressOk(&dialog);
        });
    }
}

}  // namespace
