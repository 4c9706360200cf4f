// SPDX-License-Identifier: GPL-3.0-or-later
// The Simple panel through its real buttons: preset labels and arithmetic, the Up Count
// list, both layouts, and stored presets that make no sense.
#include "PanelTestFixture.h"

#include "count/TimerCount.h"
#include "panels/PanelSimple.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// These tests drive the panel by control id: settings go into the store first, Start brings up the
// app, Click and Tick move it on, and the texts, the list choice and the shared count are read
// back. The ids below name the buttons by their default presets, so a test that stores another
// preset finds another label on the same id. The later tests turn the screen and send arrow keys,
// since the layout and the neighbours of a control depend on the orientation.
constexpr int ADD_10_MIN = 1010;
constexpr int ADD_1_MIN = 1006;
constexpr int ADD_10_SEC = 1012;
constexpr int ADD_1_SEC = 1008;
constexpr int SUB_1_MIN = 1007;
constexpr int START = 1004;
constexpr int CLEAR = 1005;

using SimplePanelTest = PanelTest;

TEST_F(SimplePanelTest, DefaultPresetsAreLabelledFromTheAutomaticTexts)
{
    Start();
    // With no PANEL_STYLE stored, the Simple panel is the one that comes up.
    ASSERT_EQ(&Panel(), &m_app->PanelSimple());
    EXPECT_EQ(ButtonText(ADD_10_MIN), QStringLiteral("10 Min"));
    EXPECT_EQ(ButtonText(ADD_1_MIN), QStringLiteral("1 Min"));
    EXPECT_EQ(ButtonText(ADD_10_SEC), QStringLiteral("10 Sec"));
    EXPECT_EQ(ButtonText(ADD_1_SEC), QStringLiteral("1 Sec"));
    for (int id : CPanelSimple::SUBTRACT_BUTTONS)
        EXPECT_EQ(ButtonText(id), QStringLiteral("-"));
    EXPECT_EQ(DisplayText(), QStringLiteral("00:00"));
    EXPECT_EQ(ButtonText(START), QStringLiteral("Start"));
}

// The panel's texts follow the desktop's text size as the dialogs' do: 13 pixels at the
// design's screen, twice that at 480 x 800, and half as large again with 18-pixel text.
TEST_F(SimplePanelTest, TheTextsGrowWithTheDesktopsText)
{
    const QFont old = QApplication::font();
    QFont larger = old;
    larger.setPixelSize(18);
    // The font belongs to the whole process and must be set before Start, so that the panel is
    // built with it.
    QApplication::setFont(larger);
    Start(QSize(480, 800));
    EXPECT_EQ(Panel().font().pixelSize(), 39);
    // The app is taken down while the larger font is still set, and only then is the old one put
    // back; without that, later tests in this process would start with 18-pixel text.
    m_app->ExitInstance();
    m_app.reset();
    QApplication::setFont(old);
}

TEST_F(SimplePanelTest, PresetsAddAndSubtractDownToNotSet)
{
    Start();
    Click(ADD_1_MIN);
    Click(ADD_1_MIN);
    Click(ADD_1_MIN);
    Click(ADD_10_SEC);
    EXPECT_EQ(DisplayText(), QStringLiteral("03:10"));
    Click(SUB_1_MIN);
    EXPECT_EQ(DisplayText(), QStringLiteral("02:10"));
    // After 02:10, two presses leave 10 seconds. The third asks for a minute more than is there,
    // and the value stops at zero, which counts as not set.
    Click(SUB_1_MIN);
    Click(SUB_1_MIN);
    Click(SUB_1_MIN);
    EXPECT_EQ(DisplayText(), QStringLiteral("00:00"));
    EXPECT_FALSE(m_app->Count().IsValueSet());
    // Nothing set: Start counts up, with "Up Count" selected and the list greyed.
    Click(START);
    EXPECT_TRUE(m_app->Engine().IsRunning());
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_COUNT_UP));
    EXPECT_EQ(SelectedModeData(), CTimerCount::DATA_COUNT_UP);
    EXPECT_FALSE(IsEnabled(CPanelBase::IDC_MODE_LIST));
    EXPECT_FALSE(IsEnabled(CPanelBase::IDC_MODE_LABEL));
    EXPECT_EQ(ButtonText(START), QStringLiteral("Stop"));
    // While counting only 1 Min stays enabled; a count up has no time left to add to.
    EXPECT_TRUE(IsEnabled(ADD_1_MIN));
    EXPECT_FALSE(IsEnabled(ADD_10_SEC));
    EXPECT_FALSE(IsEnabled(SUB_1_MIN));
    EXPECT_FALSE(IsEnabled(CLEAR));
    Click(ADD_1_MIN);
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_COUNT_UP));
    Tick(5);
    // 5 + 6 ticks of 200 ms make 2.2 seconds, shown as 00:02.
    Tick(6);
    EXPECT_EQ(DisplayText(), QStringLiteral("00:02"));
    Click(START);
    EXPECT_FALSE(m_app->Engine().IsRunning());
    EXPECT_EQ(ButtonText(START), QStringLiteral("Start"));
    EXPECT_TRUE(IsEnabled(CPanelBase::IDC_MODE_LIST));
    EXPECT_TRUE(IsEnabled(ADD_1_MIN));
}

TEST_F(SimplePanelTest, OneMinuteWhileCountingAddsToTheTimeLeft)
{
    Start();
    Click(ADD_1_MIN);
    Click(ADD_1_MIN);
    Click(START);
    ASSERT_TRUE(m_app->Engine().IsRunning());
    // The end point is read before the click and no tick follows, so the difference is exactly the
    // added minute: 2 minutes left plus 1 shows 03:00.
    const int64_t end = m_app->Engine().EndPointMs();
    Click(ADD_1_MIN);
    EXPECT_EQ(m_app->Engine().EndPointMs() - end, 60000);
    EXPECT_EQ(DisplayText(), QStringLiteral("03:00"));
    EXPECT_TRUE(m_app->Engine().IsRunning());
}

TEST_F(SimplePanelTest, APresetSwitchesTheUpCountListToStop)
{
    Start();
    Click(START);  // nothing set: counts up
    Click(START);  // stop
    // Stopping a count up leaves Up Count selected. A preset gives the count a time to run down,
    // so that entry no longer fits and the list must move to Stop.
    ASSERT_EQ(SelectedModeData(), CTimerCount::DATA_COUNT_UP);
    Click(ADD_10_SEC);
    EXPECT_EQ(SelectedModeData(), CTimerCount::DATA_STOP);
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_STOP));
}

TEST_F(SimplePanelTest, UpCountCommandSelectsItAndStarts)
{
    Start();
    Click(ADD_10_SEC);
    // The 10 seconds already set do not turn this into a countdown: the command selects Up Count,
    // found at index 0 of the list, and starts.
    Panel().OnCommand(ID_PANEL_UP_COUNT);
    EXPECT_TRUE(m_app->Engine().IsRunning());
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_COUNT_UP));
    EXPECT_EQ(Panel().ModeList().GetItemData(0), CTimerCount::DATA_COUNT_UP);
    EXPECT_EQ(SelectedModeData(), CTimerCount::DATA_COUNT_UP);
    // While the count runs, the command stops it.
    Panel().OnCommand(ID_PANEL_UP_COUNT);
    EXPECT_FALSE(m_app->Engine().IsRunning());
}

TEST_F(SimplePanelTest, CustomPresetsAndTheirLabels)
{
    // The high half of the value is the amount and the low end is the unit, here 2 of unit 3: 2 x
    // 3,600,000 = 7,200,000 ms. CUSTOM3 belongs to the button that is 10 Min by default, CUSTOM0
    // to 1 Sec.
    WriteInt("BUTTON_CUSTOM3_VALUE", 0x00020003);  // 2 hours, automatic label
    // With the automatic label off, the button shows the stored text instead of one made from its
    // value.
    WriteInt("BUTTON_CUSTOM0_AUTOFLAG", 0);
    WriteText("BUTTON_CUSTOM0_LABEL", QStringLiteral("Egg"));
    Start();
    EXPECT_EQ(ButtonText(ADD_10_MIN), QStringLiteral("2 Hour"));
    EXPECT_EQ(ButtonText(ADD_1_SEC), QStringLiteral("Egg"));
    EXPECT_EQ(m_app->PanelSimple().PresetDuration(3), 7'200'000u);
    Click(ADD_10_MIN);
    EXPECT_EQ(m_app->Count().GetCountValue(), 7'200'000u);
    // A later Customize Times: the labels follow at once.
    WriteInt("BUTTON_CUSTOM3_VALUE", 0x00050002);
    // ReloadButtons brings in the new value without a restart: 5 of unit 2 reads as 5 Min.
    m_app->PanelSimple().ReloadButtons();
    EXPECT_EQ(ButtonText(ADD_10_MIN), QStringLiteral("5 Min"));
}

TEST_F(SimplePanelTest, NonsensePresetsStillGiveAWorkingPanel)
{
    WriteInt("BUTTON_CUSTOM0_VALUE", -1);          // unit 15: reads as the default 1 second
    WriteInt("BUTTON_CUSTOM1_VALUE", 0x7FFF0003);  // 32767 hours: capped
    WriteWrongType("BUTTON_CUSTOM2_VALUE");        // reads as the default 1 minute
    WriteInt("BUTTON_CUSTOM3_AUTOFLAG", 77);
    WriteInt("SNOOZE_MODE", 123456789);  // no such entry: the first
    Start();
    EXPECT_EQ(ButtonText(ADD_1_MIN), QStringLiteral("1 Min"));
    EXPECT_EQ(SelectedModeData(), CTimerCount::DATA_STOP);
    Click(ADD_1_SEC);
    EXPECT_EQ(m_app->Count().GetCountValue(), 1000u);
    // 32767 hours are 117,961,200,000 ms, far more than 32 bits hold. The first press tests the
    // limit on one preset, the second the limit on the sum.
    Click(ADD_10_SEC);
    Click(ADD_10_SEC);
    EXPECT_LE(m_app->Count().GetCountValue(), CTimerEngine::MAX_VALUE_MS);
    // The value is near or at its limit by now, so it is cleared first; one minute less 5 ticks (1
    // second) then gives 00:59.
    Click(CLEAR);
    Click(ADD_1_MIN);
    Click(START);
    Tick(5);
    EXPECT_EQ(DisplayText(), QStringLiteral("00:59"));
}

TEST_F(SimplePanelTest, LandscapeMovesStartAndClearToTheRightAndBack)
{
    Start(QSize(240, 320));
    CPanelBase& panel = Panel();
    // The portrait positions are kept to show at the end that turning back restores them exactly.
    const QRect startPortrait = panel.GetDlgItem(START)->geometry();
    const QRect addPortrait = panel.GetDlgItem(ADD_1_MIN)->geometry();
    Resize(QSize(320, 240));
    const QRect start = panel.GetDlgItem(START)->geometry();
    const QRect clear = panel.GetDlgItem(CLEAR)->geometry();
    const QRect display = panel.CountDisplay()->geometry();
    const QRect changeDisplay = panel.GetDlgItem(CPanelBase::IDC_CHANGE_DISPLAY)->geometry();
    // Start and Clear in a column right of the rows, Start above Clear.
    EXPECT_GT(start.left(), changeDisplay.right());
    EXPECT_EQ(start.left(), clear.left());
    EXPECT_LT(start.bottom(), clear.top());
    EXPECT_EQ(start.top(), changeDisplay.top());
    // The preset rows sit under the Full Screen button, and nothing overlaps.
    const QRect fullScreen = panel.GetDlgItem(CPanelBase::IDC_FULL_SCREEN)->geometry();
    EXPECT_GT(panel.GetDlgItem(ADD_1_MIN)->geometry().top(), fullScreen.bottom());
    std::vector<QRect> shown;
    for (QWidget* child : panel.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden children and those without a positive control id are left out, as they may lie
        // under others without harm.
        if (child->isVisible() && ControlIdOf(child) > 0)
            shown.push_back(child->geometry());
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(panel.rect().contains(shown[i])) << "clipped control " << i;
        // Starting at i + 1 compares each pair once and never a control with itself.
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i].intersects(shown[j])) << "controls " << i << " and " << j;
    }
    EXPECT_GT(display.width(), start.right() - 10) << "the display spans the width";
    // Back to portrait: the template's layout.
    Resize(QSize(240, 320));
    EXPECT_EQ(panel.GetDlgItem(START)->geometry(), startPortrait);
    EXPECT_EQ(panel.GetDlgItem(ADD_1_MIN)->geometry(), addPortrait);
}

// One key press: the control that has the focus, the key, and the control that must have the focus
// afterwards, in the given orientation.
struct ArrowCase
{
    bool landscape;
    int from;
    Qt::Key key;
    int to;
};

TEST_F(SimplePanelTest, ArrowKeysMoveOverTheGrid)
{
    // The neighbours differ by layout: from Start, Up leads to 1011 in portrait, while Left leads
    // to 1001 in landscape. Right from Clear wraps round to Start in portrait.
    const ArrowCase cases[] = {
        {false, START, Qt::Key_Up, 1011},     {false, START, Qt::Key_Right, CLEAR},
        {false, CLEAR, Qt::Key_Right, START}, {false, 1010, Qt::Key_Up, 1128},
        {false, START, Qt::Key_Down, 1128},   {true, START, Qt::Key_Left, 1001},
        {true, CLEAR, Qt::Key_Left, 1009},    {true, 1010, Qt::Key_Right, 1006},
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Start(c.landscape ? QSize(320, 240) : QSize(240, 320));
        CPanelBase& panel = Panel();
        QWidget* from = panel.GetDlgItem(c.from);
        from->setFocus();
        // The grid is set to the same control as the keyboard focus, so the arrow is reckoned from
        // there.
        panel.FocusGrid().SyncTo(c.from);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the new focus can be read at once.
        QApplication::sendEvent(from, &press);
        EXPECT_EQ(ControlIdOf(QApplication::focusWidget()), c.to);
        // Each case needs its own screen size from the start, so the app is ended before the next
        // round.
        Stop();
    }
}

}  // namespace
