// SPDX-License-Identifier: GPL-3.0-or-later
// The behaviour every counting panel shares: Start and Stop, the end of the alert, the
// program coming to the front, the double tap on the display, the After Countdown list kept
// across starts and stepped over its separator, a choice that clears a finished count, the
// reload messages, and handlers that fail.
#include "PanelTestFixture.h"

#include "count/TimerCount.h"
#include "filesel/ui/controls/FSDComboBox.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/FocusRing.h"
#include "settings/DisplayFormatList.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QWindow>

namespace {

constexpr int ADD_10_SEC = 1012;
constexpr int START = 1004;
constexpr int SNOOZE_5_MIN = 300'000;

using CountingPanelTest = PanelTest;

TEST_F(CountingPanelTest, StopEndPointComesToTheFrontAndRestoresTheSetTime)
{
    Start();
    Click(ADD_10_SEC);
    Click(START);
    EXPECT_EQ(ButtonText(START), QStringLiteral("Stop"));
    m_app->MainFrame()->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(m_app->MainFrame()->isMinimized());
    Tick(5 * 9);
    EXPECT_EQ(DisplayText(), QStringLiteral("00:01"));
    Tick(5);
    // The end point: the count stops by itself, the alert plays, the program is in front.
    EXPECT_FALSE(m_app->Engine().IsRunning());
    EXPECT_EQ(m_output.plays, 1);
    EXPECT_FALSE(m_app->MainFrame()->isMinimized());
    EXPECT_TRUE(m_app->MainFrame()->isVisible());
    EXPECT_EQ(DisplayText(), QStringLiteral("00:00"));
    EXPECT_EQ(ButtonText(START), QStringLiteral("Stop")) << "until the alert has ended";
    m_output.Finish();
    EXPECT_EQ(ButtonText(START), QStringLiteral("Start"));
    EXPECT_EQ(DisplayText(), QStringLiteral("00:10")) << "RESTORE_START_TIME";
    EXPECT_TRUE(IsEnabled(ADD_10_SEC));
}

// A change of the system time stops nothing and asks nothing: the count goes on to its end
// point, which comes after the time it was set to.
TEST_F(CountingPanelTest, AChangeOfTheSystemTimeLeavesTheCountRunning)
{
    Start();
    Click(ADD_10_SEC);
    Click(START);
    Tick(5);
    m_clock.ShiftWallMs(-3600 * 1000);
    m_app->Count().Watch().SetTimeChanged();
    Tick(1);
    EXPECT_TRUE(m_app->Engine().IsRunning());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(m_app->Count().IsTimeChanged());
    EXPECT_EQ(DisplayText(), QStringLiteral("00:09"));
    Tick(43);  // 9.8 s after the start
    EXPECT_TRUE(m_app->Engine().IsRunning());
    Tick(1);
    EXPECT_FALSE(m_app->Engine().IsRunning());
    EXPECT_EQ(m_output.plays, 1);
    EXPECT_TRUE(m_boxes.empty());
    m_output.Finish();
}

TEST_F(CountingPanelTest, WithoutRestoreStartTimeTheEndStays)
{
    WriteInt("RESTORE_START_TIME", 0);
    Start();
    Click(ADD_10_SEC);
    Click(START);
    Tick(50);
    ASSERT_FALSE(m_app->Engine().IsRunning());
    EXPECT_EQ(DisplayText(), QStringLiteral("00:00"));
    EXPECT_EQ(m_app->RestoreStartTime(), 0);
    m_output.Finish();
    EXPECT_EQ(ButtonText(START), QStringLiteral("Start"));
    EXPECT_EQ(DisplayText(), QStringLiteral("00:00"));
}

TEST_F(CountingPanelTest, StopWhileTheAlertPlaysEndsIt)
{
    Start();
    Click(ADD_10_SEC);
    Click(START);
    Tick(50);
    ASSERT_TRUE(m_output.active);
    Click(START);
    EXPECT_FALSE(m_output.active);
    EXPECT_EQ(ButtonText(START), QStringLiteral("Start"));
}

TEST_F(CountingPanelTest, DoubleTapOnTheDisplayTogglesTheCountOptions)
{
    Start();
    QWidget* list = Panel().GetDlgItem(CPanelBase::IDC_MODE_LIST);
    ASSERT_TRUE(list->isVisible());
    const int displayHeight = Panel().CountDisplay()->height();
    TapDisplay(10'000);
    TapDisplay(800);  // too slow: a new first tap
    EXPECT_TRUE(list->isVisible());
    TapDisplay(500);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(m_app->ShowCountOption(), 0);
    EXPECT_GT(Panel().CountDisplay()->height(), displayHeight) << "the display takes the room";
    TapDisplay(699);  // the time was forgotten: this is a first tap again
    EXPECT_FALSE(list->isVisible());
    TapDisplay(699);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(Panel().CountDisplay()->height(), displayHeight);
    Stop();
    EXPECT_EQ(StoredInt("SHOW_COUNT_OPTION"), 1);
}

// Taps from the window system go through the toolkit's double-click detection, which turns
// the second of two quick presses into a double click: that is the second tap all the same.
TEST_F(CountingPanelTest, AQuickDoubleTapFromTheWindowSystemTogglesTheCountOptions)
{
    Start();
    QWidget* list = Panel().GetDlgItem(CPanelBase::IDC_MODE_LIST);
    QWidget* display = Panel().CountDisplay();
    QWindow* window = display->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = display->mapTo(display->window(), display->rect().center());
    ASSERT_TRUE(list->isVisible());
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(m_app->ShowCountOption(), 0);
    m_clock.SetTickCountMs(m_clock.TickCountMs() + 10'000);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(m_app->ShowCountOption(), 1);
}

TEST_F(CountingPanelTest, TheListIsKeptAcrossStartsButNotOnUpCount)
{
    Start();
    ChooseMode(SNOOZE_5_MIN);
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_SNOOZE));
    Stop();
    EXPECT_EQ(StoredInt("SNOOZE_MODE"), SNOOZE_5_MIN);
    Start();
    EXPECT_EQ(SelectedModeData(), SNOOZE_5_MIN);
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_SNOOZE));
    EXPECT_EQ(m_app->Count().GetSnoozeInterval(), uint32_t(SNOOZE_5_MIN));
    // Left on "Up Count": the next start shows Stop.
    Panel().OnCommand(ID_PANEL_UP_COUNT);  // starts counting up
    Panel().OnCommand(ID_PANEL_UP_COUNT);  // stops
    ASSERT_EQ(SelectedModeData(), CTimerCount::DATA_COUNT_UP);
    Stop();
    EXPECT_EQ(StoredInt("SNOOZE_MODE"), CTimerCount::DATA_COUNT_UP);
    Start();
    EXPECT_EQ(SelectedModeData(), CTimerCount::DATA_STOP);
}

TEST_F(CountingPanelTest, NewSnoozeIntervalsKeepTheSelectedPosition)
{
    Start();
    ChooseMode(SNOOZE_5_MIN);
    const int position = Panel().ModeList().GetCurSel();
    WriteInt("SNOOZE_CUSTOM2_VALUE", 0x00070002);  // the 5-minute entry becomes 7 minutes
    m_app->LoadPlaySettings();                     // the count takes the new presets
    Panel().ReloadModeList();
    EXPECT_EQ(Panel().ModeList().GetCurSel(), position);
    EXPECT_EQ(SelectedModeData(), 420'000);
}

TEST_F(CountingPanelTest, StoredModesOutOfRangeSelectTheFirstEntry)
{
    for (int stored : {-5, -4, -99, 0, 1, 2147483647}) {
        SCOPED_TRACE(stored);
        WriteInt("SNOOZE_MODE", stored);
        Start();
        EXPECT_EQ(SelectedModeData(), CTimerCount::DATA_STOP);
        Stop();
    }
    WriteWrongType("SNOOZE_MODE");
    Start();
    EXPECT_EQ(SelectedModeData(), CTimerCount::DATA_STOP);
}

TEST_F(CountingPanelTest, TheSeparatorIsSteppedOver)
{
    Start();
    CPanelModeList& list = Panel().ModeList();
    const int separator = list.FindData(CTimerCount::DATA_SEPARATOR);
    ASSERT_GT(separator, 0);
    ChooseMode(CTimerCount::DATA_REPEAT);  // just above the separator
    ChooseMode(CTimerCount::DATA_SEPARATOR);
    EXPECT_EQ(list.GetCurSel(), separator + 1) << "moving down lands below it";
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_SNOOZE));
    ChooseMode(CTimerCount::DATA_SEPARATOR);
    EXPECT_EQ(list.GetCurSel(), separator - 1) << "moving up lands above it";
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_REPEAT));
}

TEST_F(CountingPanelTest, ChoosingStopPastTheEndOfAStoppedCountClearsWithABeep)
{
    Start();
    ChooseMode(CTimerCount::DATA_CONTINUE);
    Click(ADD_10_SEC);
    Click(START);
    Tick(5 * 13);
    ASSERT_TRUE(m_app->Count().IsPastEnd());
    // Past the end in Continue the list is the short one.
    EXPECT_LE(Panel().ModeList().GetCount(), 7);
    Click(START);  // stop the count (and the alert)
    ASSERT_FALSE(m_app->Engine().IsRunning());
    ASSERT_NE(DisplayText(), QStringLiteral("00:00"));
    m_beeps.clear();
    ChooseMode(CTimerCount::DATA_STOP);
    EXPECT_EQ(m_app->Count().GetCountValue(), 0u);
    EXPECT_FALSE(m_app->Count().IsPastEnd());
    EXPECT_EQ(DisplayText(), QStringLiteral("00:00"));
    ASSERT_EQ(m_beeps.size(), 1u);
    EXPECT_EQ(m_beeps[0], PanelBeep::Beep::Exclamation);
}

TEST_F(CountingPanelTest, ReloadMessagesApplyTheStoredAppearanceAndColours)
{
    Start();
    CFSDStatic* display = Panel().CountDisplay();
    WriteInt("PANEL_COLOR_BACKGROUND", 0x00FFFF);
    WriteInt("PANEL_FIT_FONT", 0);
    WriteInt("PANEL_TEXT_ALIGN", 2);
    ::SendMessage(Panel().GetSafeHwnd(), WM_PANEL_RELOAD_APPEARANCE);
    EXPECT_EQ(display->GetBkColor(), 0x00FFFFu);
    EXPECT_EQ(display->GetFitMode(), 0);
    EXPECT_EQ(display->GetStyle() & SS_ALIGN_MASK, uint32_t(SS_RIGHT));
    m_app->Formats().SetPanelColors(0x0000FF, 0x000000);
    ::SendMessage(Panel().GetSafeHwnd(), WM_PANEL_RELOAD_COLORS);
    EXPECT_EQ(display->GetTextColor(), 0x0000FFu);
    EXPECT_EQ(display->GetBkColor(), 0x000000u);
}

TEST_F(CountingPanelTest, ATickThatFailsBeepsAndLeavesThePanelUsable)
{
    Start();
    Click(ADD_10_SEC);
    Click(START);
    m_output.throwOnPlay = true;
    m_beeps.clear();
    Tick(50);
    ASSERT_FALSE(m_beeps.empty());
    EXPECT_EQ(m_beeps[0], PanelBeep::Beep::Error);
    m_output.throwOnPlay = false;
    // The buttons tell the truth: nothing runs, so Start is offered and the inputs work.
    EXPECT_FALSE(m_app->Count().IsCountBusy(Busy::CountingOrPlaying));
    EXPECT_EQ(ButtonText(START), QStringLiteral("Start"));
    EXPECT_TRUE(IsEnabled(1005));
    Click(1005);
    Click(ADD_10_SEC);
    Click(START);
    EXPECT_TRUE(m_app->Engine().IsRunning());
    Tick(5);
    EXPECT_EQ(DisplayText(), QStringLiteral("00:09"));
}

TEST_F(CountingPanelTest, AnUnchangedTickRepaintsNothing)
{
    Start();
    Click(ADD_10_SEC);
    Click(START);
    Tick(1);
    CFSDStatic* display = Panel().CountDisplay();
    const uint64_t paints = display->PaintCount();
    Tick(3);  // 600 ms more: the same second
    EXPECT_EQ(display->PaintCount(), paints);
    Tick(2);
    EXPECT_EQ(display->PaintCount(), paints + 1);
}

TEST_F(CountingPanelTest, OkSendsTheProgramToTheBackgroundWithTheCountRunning)
{
    Start();
    Click(ADD_10_SEC);
    Click(START);
    Panel().OnCommand(IDOK);
    QApplication::processEvents();
    EXPECT_TRUE(m_app->MainFrame()->isMinimized());
    EXPECT_TRUE(m_app->Engine().IsRunning());
}

// Red marks a count running past its end point; a stopped count is shown in the plain
// colours, also after a colour reload, and a count started again turns red again.
TEST_F(CountingPanelTest, StopTakesTheOverTimeColourOff)
{
    constexpr uint32_t RED = 0x0000FF;
    for (int64_t mode : {CTimerCount::DATA_CONTINUE, int64_t(SNOOZE_5_MIN)}) {
        SCOPED_TRACE(mode);
        Start();
        CFSDStatic* display = Panel().CountDisplay();
        const uint32_t plain = m_app->Formats().GetPanelFontColor();
        ASSERT_NE(plain, RED);
        ChooseMode(mode);
        Click(ADD_10_SEC);
        Click(START);
        Tick(5 * 13);
        ASSERT_TRUE(m_app->Count().IsPastEnd());
        EXPECT_EQ(display->GetTextColor(), RED) << "past the end point";
        Click(START);
        ASSERT_FALSE(m_app->Engine().IsRunning());
        EXPECT_EQ(display->GetTextColor(), plain) << "after Stop";
        ::SendMessage(Panel().GetSafeHwnd(), WM_PANEL_RELOAD_COLORS);
        EXPECT_EQ(display->GetTextColor(), plain) << "after a colour reload";
        Click(START);
        Tick(5);
        ASSERT_TRUE(m_app->Count().IsPastEnd());
        EXPECT_EQ(display->GetTextColor(), RED) << "counting on past the end";
        // Stopped by the user, the count is not resumed by the next program.
        Click(START);
        Stop();
    }
}

// The separator of the After Countdown list is no entry: a click on it in the open list
// picks nothing, while a click on an entry picks it.
TEST_F(CountingPanelTest, AClickOnTheSeparatorPicksNothing)
{
    Start();
    CFSDComboBox* box = Panel().ModeListBox();
    ASSERT_NE(box, nullptr);
    CPanelModeList& list = Panel().ModeList();
    const int separator = list.FindData(CTimerCount::DATA_SEPARATOR);
    ASSERT_GT(separator, 0);
    auto clickEntry = [box](int index) {
        box->showPopup();
        QApplication::processEvents();
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(view->isVisible());
        const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
        // The list ignores a release that comes too soon after it opened, as the release of
        // the press that opened it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        if (view->isVisible())
            box->hidePopup();
        QApplication::processEvents();
    };
    clickEntry(list.FindData(CTimerCount::DATA_REPEAT));
    ASSERT_EQ(SelectedModeData(), CTimerCount::DATA_REPEAT) << "a click on an entry picks it";
    ASSERT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_REPEAT));
    clickEntry(separator);
    EXPECT_EQ(SelectedModeData(), CTimerCount::DATA_REPEAT);
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_REPEAT));
    // From below the separator as well.
    clickEntry(separator + 1);
    ASSERT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_SNOOZE));
    const int64_t snooze = SelectedModeData();
    clickEntry(separator);
    EXPECT_EQ(SelectedModeData(), snooze);
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_SNOOZE));
}

// What a resize leaves on the screen: the soft-key bar along the bottom at the height its
// labels need, every control of the panel above it, and the same bar as a start at that size
// gives. The bar's font follows the window, so its height changes with every resize.
TEST_F(CountingPanelTest, AResizeKeepsTheSoftKeyBarBelowTheControlsAndItsLabelsWhole)
{
    struct Case
    {
        int style;
        QSize from;
        QSize to;
    };
    const Case cases[] = {
        {0, QSize(1280, 1024), QSize(240, 320)}, {0, QSize(240, 320), QSize(1280, 1000)},
        {0, QSize(800, 480), QSize(480, 800)},   {0, QSize(480, 800), QSize(800, 480)},
        {1, QSize(1280, 1024), QSize(240, 320)}, {1, QSize(240, 320), QSize(1280, 1024)},
        {1, QSize(480, 800), QSize(800, 480)},   {1, QSize(800, 480), QSize(480, 800)},
    };
    auto barAt = [this](QSize size) {
        Start(size);
        const QRect bar = Panel().MenuBar().Window()->geometry();
        Stop();
        return bar;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "style " << c.style << ", " << c.from.width() << "x" << c.from.height()
                     << " to " << c.to.width() << "x" << c.to.height());
        WriteInt("PANEL_STYLE", c.style);
        const QRect fresh = barAt(c.to);
        Start(c.from);
        Resize(c.to);
        CPanelBase& panel = Panel();
        ASSERT_EQ(panel.size(), c.to);
        QWidget* bar = panel.MenuBar().Window();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->geometry(), fresh) << "as a start at this size places it";
        EXPECT_EQ(bar->geometry().bottom(), panel.height() - 1);
        EXPECT_EQ(bar->width(), panel.width());
        for (int key = 0; key < CSoftKeyBar::KEY_COUNT; ++key) {
            QAbstractButton* button = panel.MenuBar().Key(key);
            ASSERT_NE(button, nullptr);
            EXPECT_GE(button->height(), button->sizeHint().height()) << "key " << key << " cut";
            EXPECT_GE(button->height(), QFontMetrics(button->font()).height()) << "key " << key;
        }
        for (QWidget* control : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control == bar || !control->isVisible() || ControlIdOf(control) <= 0)
                continue;
            EXPECT_LE(control->geometry().bottom(), bar->geometry().top() - 1)
                << "control " << ControlIdOf(control) << " under the bar";
        }
        Stop();
    }
}

// The panel shown gives the focus to a control, where the frame shows it, and the frame
// follows the arrow keys; the panel itself never sits on the focus unseen.
TEST_F(CountingPanelTest, TheShownPanelShowsWhereTheFocusIs)
{
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    auto focusedId = [] { return ControlIdOf(QApplication::focusWidget()); };
    EXPECT_EQ(focusedId(), START);
    ASSERT_NE(CFocusRing::Current(), nullptr);
    EXPECT_EQ(CFocusRing::Current()->Target(), Panel().GetDlgItem(START));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focusedId(), 1005);
    EXPECT_EQ(CFocusRing::Current()->Target(), Panel().GetDlgItem(1005));
    // Another panel, and the program coming to the front at an end point.
    m_app->ShowTenKeyPanel();
    QApplication::processEvents();
    EXPECT_EQ(focusedId(), START);
    EXPECT_EQ(CFocusRing::Current()->Target(), Panel().GetDlgItem(START));
    m_app->ShowSimplePanel();
    Click(ADD_10_SEC);
    Click(START);
    Tick(50);
    EXPECT_GT(focusedId(), 0);
    EXPECT_TRUE(Panel().isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(CFocusRing::Current()->Target(), QApplication::focusWidget());
}

}  // namespace
