// SPDX-License-Identifier: GPL-3.0-or-later
// The Custom Alarm panel's defined timers: a timer started from its button runs the count the
// Simple panel runs for the same time and mode; editing, saving the count of another panel,
// renaming and deleting; what the panel does with stored timers it cannot use.
#include "PanelTestFixture.h"
#include "res/ResourceIds.h"
#include "tests/support/ModalDriver.h"

#include "filesel/ui/pickers/FSDRenameDlg.h"
#include "panels/PanelPreset.h"
#include "panels/PanelSimple.h"
#include "settings/DefinedTimers.h"
#include "settings/RunningCount.h"
#include "settings/ui/SetDefinedTimerDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>

namespace {

using Dlg = CSetDefinedTimerDlg;

class PresetPanelTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // Questions (the delete, the discard on Cancel) are answered Yes.
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box.stringId);
            return box.buttons == MbButtons::YesNo ? IDYES : IDOK;
        });
    }

    CPanelPreset& ShowPreset()
    {
        m_app->ShowCustomAlarmPanel();
        QApplication::processEvents();
        return m_app->PanelPreset();
    }

    // The events of the alert output from the Start tap through ticks of 200 ms, with the
    // display text at the end; the count is stopped afterwards.
    QStringList RunFromStart(int startId, int ticks)
    {
        m_output.events.clear();
        m_output.origin = m_clock.BootMs();
        Click(startId);
        Tick(ticks);
        QStringList events = m_output.events;
        events << QStringLiteral("shows %1").arg(DisplayText());
        m_app->Count().StopCount(AlertOnStop::End);
        return events;
    }

    static void SetTime(Dlg& dialog, int minutes, int seconds)
    {
        dialog.Item<QLineEdit>(Dlg::IDC_HOURS)->setText(QStringLiteral("0"));
        dialog.Item<QLineEdit>(Dlg::IDC_MINUTES)->setText(QString::number(minutes));
        dialog.Item<QLineEdit>(Dlg::IDC_SECONDS)->setText(QString::number(seconds));
    }
    static void ChooseData(Dlg& dialog, int64_t data)
    {
        auto* mode = dialog.Item<QComboBox>(Dlg::IDC_MODE);
        mode->setCurrentIndex(mode->findData(QVariant::fromValue<qlonglong>(data)));
    }
    // Stores a timer of durationMs on button index whose own action plays a sound file that
    // is not there; returns that action.
    CActionRecord SaveBell(int index, uint32_t durationMs)
    {
        DefinedTimer timer;
        timer.id = CDefinedTimers::ButtonId(index);
        timer.name = QStringLiteral("Bell");
        timer.durationMs = durationMs;
        CActionRecord own;
        own.m_playMode = CActionRecord::PLAY_SOUND;
        own.m_soundType = CActionRecord::SOUND_WAVE_FILE;
        own.m_soundFilePath = QStringLiteral("/no/such/bell.wav");
        DefinedTimerProblem problem = DefinedTimerProblem::None;
        EXPECT_TRUE(CDefinedTimers(*m_store).Save(timer, &own, &problem));
        return own;
    }
    QString ListText(CPanelPreset& panel) const
    {
        auto* list = panel.Item<QComboBox>(CPanelPreset::IDC_OTHER_LIST);
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts.join(QLatin1Char('|'));
    }
};

TEST_F(PresetPanelTest, ATimerFromItsButtonRunsTheCountTheSimplePanelRuns)
{
    Start();
    const uint32_t snooze = m_app->PanelSimple().SnoozeIntervals().front();
    Stop();
    struct Case
    {
        int64_t listData;
        uint32_t mode;
        uint32_t snoozeMs;
    };
    for (const Case& c : {Case{CTimerCount::DATA_STOP, COUNT_MODE_STOP, 0},
                          Case{CTimerCount::DATA_REPEAT, COUNT_MODE_REPEAT, 0},
                          Case{CTimerCount::DATA_CONTINUE, COUNT_MODE_CONTINUE, 0},
                          Case{int64_t(snooze), COUNT_MODE_SNOOZE, snooze}}) {
        SCOPED_TRACE(c.mode);
        // 20 s, two snoozes past the end point and a second more.
        const int ticks = int((20000 + 2 * snooze + 1000) / CTimerEngine::TICK_INTERVAL_MS);

        Start();
        m_app->ShowSimplePanel();
        Click(CPanelSimple::IDC_ADD_1);  // 10 s
        Click(CPanelSimple::IDC_ADD_1);
        ChooseMode(c.listData);
        const QStringList simple = RunFromStart(CPanelBase::IDC_START, ticks);
        m_output.Finish();
        Stop();

        DefinedTimer timer;
        timer.id = CDefinedTimers::ButtonId(0);
        timer.name = QStringLiteral("Twenty");
        timer.durationMs = 20000;
        timer.mode = c.mode;
        timer.snoozeIntervalMs = c.snoozeMs;
        DefinedTimerProblem problem = DefinedTimerProblem::None;
        ASSERT_TRUE(CDefinedTimers(*m_store).Save(timer, nullptr, &problem));
        Start();
        CPanelPreset& preset = ShowPreset();
        EXPECT_EQ(ButtonText(CPanelPreset::IDC_TIMER_1), QStringLiteral("Twenty (00:20)"));
        Click(CPanelPreset::IDC_TIMER_1);
        EXPECT_EQ(DisplayText(), QStringLiteral("00:20"));
        EXPECT_EQ(preset.ChosenId(), timer.id);
        const QStringList fromTimer = RunFromStart(CPanelPreset::IDC_PRESET_START, ticks);
        EXPECT_EQ(fromTimer.join('\n').toStdString(), simple.join('\n').toStdString());
        EXPECT_GE(simple.filter(QStringLiteral("play")).size(), 1);
        m_output.Finish();
        Stop();
        m_store->DeleteKey(CDefinedTimers::RootKey());
    }
}

// A timer with its own end-point action plays it, not the program's; a time entered on the
// Simple panel afterwards plays the program's again. The full-screen box opens the
// full-screen panel for the count.
TEST_F(PresetPanelTest, ATimersOwnActionPlaysForItsCountOnly)
{
    const CActionRecord own = SaveBell(2, 2000);
    Start();
    CPanelPreset& preset = ShowPreset();
    preset.Item<QAbstractButton>(CPanelPreset::IDC_USE_FULL_SCREEN)->setChecked(true);
    Click(CPanelPreset::IDC_TIMER_3);
    QStringList events = RunFromStart(CPanelPreset::IDC_PRESET_START, 15);
    EXPECT_TRUE(preset.IsFullScreenOpen());
    EXPECT_EQ(events.filter(QStringLiteral("play")).size(), 1) << events.join('\n').toStdString();
    EXPECT_TRUE(events.filter(QStringLiteral("play")).front().contains(own.m_soundFilePath));
    m_output.Finish();

    m_app->ShowSimplePanel();
    Click(CPanelSimple::IDC_ADD_0);
    Click(CPanelSimple::IDC_ADD_0);
    events = RunFromStart(CPanelBase::IDC_START, 25);
    ASSERT_EQ(events.filter(QStringLiteral("play")).size(), 1);
    EXPECT_FALSE(events.filter(QStringLiteral("play")).front().contains(own.m_soundFilePath));
    m_output.Finish();
}

// The program ends while a timer with its own action counts: the next start goes on with
// the count and with that action, and the stored action goes once the count has ended.
TEST_F(PresetPanelTest, ATimersOwnActionGoesOnWithItsCountAfterARestart)
{
    const CActionRecord own = SaveBell(0, 10000);
    WriteInt("PANEL_STYLE", 2);
    Start();
    Click(CPanelPreset::IDC_TIMER_1);
    Click(CPanelPreset::IDC_PRESET_START);
    Tick(5);
    Stop();
    EXPECT_TRUE(m_store->KeyExists(RunningCount::OwnEndActionKeyPath()));

    m_output.events.clear();
    Start();
    ASSERT_TRUE(m_app->Engine().IsRunning());
    EXPECT_EQ(m_app->CurrentPanel(), &m_app->PanelPreset());
    Tick(50);
    const QStringList plays = m_output.events.filter(QStringLiteral("play"));
    ASSERT_EQ(plays.size(), 1) << m_output.events.join('\n').toStdString();
    EXPECT_TRUE(plays.front().contains(own.m_soundFilePath));
    EXPECT_FALSE(m_store->KeyExists(RunningCount::OwnEndActionKeyPath()));
    m_output.Finish();
}

// A tap on an empty button defines its timer; a tap and hold edits it; the count follows,
// and the store keeps it for the next start.
TEST_F(PresetPanelTest, ButtonsAreDefinedAndEditedAndKeptForTheNextStart)
{
    WriteInt("PANEL_STYLE", 2);
    Start();
    CPanelPreset& preset = m_app->PanelPreset();
    ASSERT_EQ(m_app->CurrentPanel(), &preset);
    EXPECT_EQ(ButtonText(CPanelPreset::IDC_TIMER_1), QStringLiteral("Custom Timer &One"));

    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<Dlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Item<QLineEdit>(Dlg::IDC_NAME)->text(), QStringLiteral("Custom Timer One"));
        dialog->Item<QLineEdit>(Dlg::IDC_NAME)->setText(QStringLiteral("Tea"));
        SetTime(*dialog, 3, 30);
        ChooseData(*dialog, CTimerCount::DATA_REPEAT);
        dialog->OnCommand(IDOK);
    });
    Click(CPanelPreset::IDC_TIMER_1);
    EXPECT_EQ(ButtonText(CPanelPreset::IDC_TIMER_1), QStringLiteral("Tea (03:30)"));
    EXPECT_EQ(DisplayText(), QStringLiteral("03:30"));
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_REPEAT));

    // Tap and hold: the same dialog over the stored timer; Cancel changes nothing.
    QContextMenuEvent hold(QContextMenuEvent::Mouse, QPoint(4, 4), QPoint(4, 4));
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<Dlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Item<QLineEdit>(Dlg::IDC_MINUTES)->text(), QStringLiteral("3"));
        SetTime(*dialog, 4, 0);
        dialog->OnCommand(IDOK);
    });
    QApplication::sendEvent(preset.GetDlgItem(CPanelPreset::IDC_TIMER_1), &hold);
    EXPECT_EQ(ButtonText(CPanelPreset::IDC_TIMER_1), QStringLiteral("Tea (04:00)"));
    EXPECT_EQ(DisplayText(), QStringLiteral("04:00"));
    WhenModal([&](QWidget* modal) {
        qobject_cast<Dlg*>(modal)->Item<QLineEdit>(Dlg::IDC_NAME)->setText(QStringLiteral("x"));
        qobject_cast<Dlg*>(modal)->OnCommand(IDCANCEL);
    });
    Click(CPanelPreset::IDC_EDIT_TIMER);  // the small button edits the timer chosen
    EXPECT_EQ(ButtonText(CPanelPreset::IDC_TIMER_1), QStringLiteral("Tea (04:00)"));

    Stop();
    Start();
    EXPECT_EQ(ButtonText(CPanelPreset::IDC_TIMER_1), QStringLiteral("Tea (04:00)"));
    EXPECT_EQ(ButtonText(CPanelPreset::IDC_TIMER_2), QStringLiteral("Custom Timer &Two"));
}

TEST_F(PresetPanelTest, TheSimplePanelsCountIsSavedToTheListRenamedAndDeleted)
{
    Start();
    Click(CPanelSimple::IDC_ADD_2);  // 1 min
    Click(CPanelSimple::IDC_ADD_2);
    ChooseMode(CTimerCount::DATA_CONTINUE);
    CPanelPreset& preset = ShowPreset();
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<Dlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Item<QLineEdit>(Dlg::IDC_NAME)->text(), QStringLiteral("Timer 1"));
        EXPECT_EQ(dialog->Item<QLineEdit>(Dlg::IDC_MINUTES)->text(), QStringLiteral("2"));
        EXPECT_EQ(dialog->Item<QComboBox>(Dlg::IDC_MODE)->currentText(), QStringLiteral("Continue"));
        dialog->OnCommand(IDOK);
    });
    preset.OnCommand(ID_PRESET_SAVE_CURRENT);
    EXPECT_EQ(ListText(preset), QStringLiteral("Timer 1 (02:00)"));
    EXPECT_FALSE(preset.ChosenId().isEmpty());

    WhenModal([&](QWidget* modal) {
        auto* rename = qobject_cast<CFSDRenameDlg*>(modal);
        ASSERT_NE(rename, nullptr);
        rename->findChild<QLineEdit*>()->setText(QStringLiteral("Boiled eggs"));
        rename->OnCommand(IDOK);
    });
    preset.OnCommand(ID_PRESET_RENAME);
    EXPECT_EQ(ListText(preset), QStringLiteral("Boiled eggs (02:00)"));
    CDefinedTimers stored(*m_store);
    stored.Load();
    ASSERT_EQ(stored.Listed().size(), 1u);
    EXPECT_EQ(stored.Listed()[0].name, QStringLiteral("Boiled eggs"));
    EXPECT_EQ(stored.Listed()[0].mode, uint32_t(COUNT_MODE_CONTINUE));

    // A rename to nothing is refused with its message, and the name stays.
    m_boxes.clear();
    WhenModal([&](QWidget* modal) {
        auto* rename = qobject_cast<CFSDRenameDlg*>(modal);
        rename->findChild<QLineEdit*>()->setText(QStringLiteral("  "));
        rename->OnCommand(IDOK);
    });
    preset.OnCommand(ID_PRESET_RENAME);
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_PRESET_BAD_NAME});
    EXPECT_EQ(ListText(preset), QStringLiteral("Boiled eggs (02:00)"));

    // Chosen from the list it sets the count; Delete asks and removes it from the store.
    m_app->Count().ClearCount();
    auto* list = preset.Item<QComboBox>(CPanelPreset::IDC_OTHER_LIST);
    emit list->activated(0);
    EXPECT_EQ(DisplayText(), QStringLiteral("02:00"));
    m_boxes.clear();
    preset.OnCommand(ID_PRESET_DELETE);
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_PRESET_DELETE});
    EXPECT_EQ(list->count(), 0);
    stored.Load();
    EXPECT_TRUE(stored.Listed().empty());
}

// Stored timers the panel cannot use are told once and kept; the others work, and with
// nothing set Save Current As says what to do.
TEST_F(PresetPanelTest, UnusableStoredTimersAreToldOnceAndThePanelWorks)
{
    const QString root = CDefinedTimers::RootKey() + QStringLiteral("\\");
    m_store->WriteString(root + QStringLiteral("1"), QStringLiteral("NAME"),
                         QString(1024 * 1024, u'n'));
    m_store->WriteDword(root + QStringLiteral("1"), QStringLiteral("DURATION"), 60000);
    m_store->WriteDword(root + QStringLiteral("1"), QStringLiteral("MODE"), 0);
    m_store->WriteString(root + QStringLiteral("2"), QStringLiteral("NAME"), QStringLiteral("Ok"));
    m_store->WriteDword(root + QStringLiteral("2"), QStringLiteral("DURATION"), 5000);
    m_store->WriteDword(root + QStringLiteral("2"), QStringLiteral("MODE"), 0);
    WriteInt("PANEL_STYLE", 2);
    Start();
    CPanelPreset& preset = m_app->PanelPreset();
    QApplication::processEvents();
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_PRESET_UNUSABLE});
    EXPECT_EQ(ListText(preset), QStringLiteral("Ok (00:05)"));
    m_app->ShowSimplePanel();
    ShowPreset();
    EXPECT_EQ(m_boxes.size(), 1u);

    m_boxes.clear();
    preset.OnCommand(ID_PRESET_SAVE_CURRENT);
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_PRESET_NOTHING_SET});
    emit preset.Item<QComboBox>(CPanelPreset::IDC_OTHER_LIST)->activated(0);
    Click(CPanelPreset::IDC_PRESET_START);
    EXPECT_TRUE(m_app->Engine().IsRunning());
    // While it runs the timers cannot change it.
    EXPECT_FALSE(IsEnabled(CPanelPreset::IDC_TIMER_1));
    EXPECT_FALSE(preset.GetDlgItem(CPanelPreset::IDC_OTHER_LIST)->isEnabled());
    Tick(30);
    EXPECT_EQ(m_output.plays, 1);
    m_output.Finish();
    EXPECT_EQ(ButtonText(CPanelPreset::IDC_PRESET_START).remove('&'), QStringLiteral("Start"));
    EXPECT_TRUE(m_store->KeyExists(root + QStringLiteral("1")));
}

}  // namespace
