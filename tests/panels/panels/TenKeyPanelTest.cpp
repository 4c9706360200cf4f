// SPDX-License-Identifier: GPL-3.0-or-later
// The 10 Key panels through their real keys: digit entry and its colour, the idle timer,
// the length switch and its labels, a stored length of 5, and the swap with the landscape
// panel when the screen turns.
#include "PanelTestFixture.h"

#include "count/TimerCount.h"
#include "panels/PanelTenKey.h"
#include "panels/PanelTenKeyWide.h"
#include "settings/DisplayFormatList.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Digits typed on these panels form an entry held by the app's shared count, not by a panel. The
// entry becomes a time in milliseconds when the idle timer ends or Start is pressed. Until then
// the display shows the raw digits and the display button offers the other length; afterwards the
// same button changes the display format. Because the portrait and landscape panels work on the
// same count, the tests can turn the screen during an entry, a running count or an alert and go on
// with the other panel.
constexpr int KEY_00 = 1023;
constexpr int DISPLAY_BUTTON = 1001;
constexpr int START = 1004;

// The ids run on from 1013 for 0 to 1022 for 9, with 00 next at 1023; Key(7) is 1020. The digit
// must be 0 to 9.
int Key(int digit)
{
    return digit == 0 ? 1013 : 1013 + digit;
}

class TenKeyPanelTest : public PanelTest
{
protected:
    CTimerApp& StartTenKey(QSize screen = QSize(240, 320))
    {
        // The style has to be in the store before Start, which chooses the panel by it.
        WriteInt("PANEL_STYLE", 1);
        return Start(screen);
    }
    void Type(std::initializer_list<int> keys)
    {
        // Numbers below 100 are digits to be turned into ids; larger ones, such as KEY_00, are
        // control ids already.
        for (int key : keys)
            Click(key < 100 ? Key(key) : key);
    }
};

// entryText is what the display shows while the digits are still an entry, valueMs the time they
// become once it ends.
struct EntryCase
{
    const char* name;
    std::vector<int> keys;  // digits, or KEY_00
    QString entryText;
    uint32_t valueMs;
};

TEST_F(TenKeyPanelTest, DigitsShiftInAndBecomeTheValueAfterTheIdleTime)
{
    // Minutes and seconds are added up without a limit of 59: 99:99 is 99 x 60 + 99 = 6,039
    // seconds, and 12:34 is 754.
    const EntryCase cases[] = {
        {"1, 2, 3, 4", {1, 2, 3, 4}, "12:34", 754'000},
        {"9, 9, 9, 9 is 100 minutes 39 seconds", {9, 9, 9, 9}, "99:99", 6'039'000},
        {"00 pushes two zeros", {1, 2, KEY_00}, "12:00", 720'000},
        {"a fifth digit pushes the first out", {1, 2, 3, 4, 5}, "23:45", 1'425'000},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartTenKey();
        ASSERT_EQ(&Panel(), &m_app->PanelTenKey());
        for (int key : c.keys)
            Click(key < 100 ? Key(key) : key);
        EXPECT_TRUE(m_app->Count().IsTenKeyEntry());
        EXPECT_EQ(DisplayText(), c.entryText);
        EXPECT_EQ(Panel().CountDisplay()->GetTextColor(), CDisplayFormatList::DIGIT_ENTRY_COLOR);
        EXPECT_EQ(ButtonText(DISPLAY_BUTTON), QStringLiteral("6 Digits"));
        IdleTimerEnds();
        EXPECT_FALSE(m_app->Count().IsTenKeyEntry());
        EXPECT_EQ(m_app->Count().GetCountValue(), c.valueMs);
        EXPECT_EQ(Panel().CountDisplay()->GetTextColor(), 0u) << "back to the plain colour";
        EXPECT_EQ(ButtonText(DISPLAY_BUTTON), QStringLiteral("Change Display"));
        Stop();
    }
}

TEST_F(TenKeyPanelTest, TheFormatShowsTheValueOnceTheEntryEnds)
{
    StartTenKey();
    Type({1, 2, 3, 4});
    IdleTimerEnds();
    EXPECT_EQ(DisplayText(), QStringLiteral("12:34"));
    // Four new digits push out all of the earlier ones. During the entry they read 99:99; as a
    // time of 6,039 seconds the format shows 100:39.
    Type({9, 9, 9, 9});
    Click(START);  // Start ends the entry first
    EXPECT_FALSE(m_app->Count().IsTenKeyEntry());
    EXPECT_TRUE(m_app->Engine().IsRunning());
    EXPECT_EQ(DisplayText(), QStringLiteral("100:39"));
}

TEST_F(TenKeyPanelTest, TheDisplayButtonSwitchesBetweenFourAndSixDigits)
{
    StartTenKey();
    Type({1, 2, 3, 4});
    EXPECT_EQ(ButtonText(DISPLAY_BUTTON), QStringLiteral("6 Digits"));
    Click(DISPLAY_BUTTON);
    EXPECT_EQ(m_app->Count().GetTenKeyLength(), 6);
    EXPECT_EQ(DisplayText(), QStringLiteral("00:12:34")) << "the typed digits stay";
    EXPECT_EQ(ButtonText(DISPLAY_BUTTON), QStringLiteral("4 Digits"));
    Type({5, 6});
    EXPECT_EQ(DisplayText(), QStringLiteral("12:34:56"));
    // Going back to four digits keeps the last four of 123456.
    Click(DISPLAY_BUTTON);
    EXPECT_EQ(m_app->Count().GetTenKeyLength(), 4);
    EXPECT_EQ(DisplayText(), QStringLiteral("34:56")) << "the hour digits are cleared";
    // Without an entry the button changes the display format.
    IdleTimerEnds();
    // The idle timer has closed the entry, so this press moves to the next display format and
    // leaves the length alone.
    const int before = m_app->Formats().GetDisplayFormatIndex();
    Click(DISPLAY_BUTTON);
    EXPECT_EQ(m_app->Formats().GetDisplayFormatIndex(), before + 1);
    EXPECT_EQ(m_app->Count().GetTenKeyLength(), 4);
}

TEST_F(TenKeyPanelTest, TheKeyboardsNumberKeysTypeDigits)
{
    StartTenKey();
    QWidget* start = Panel().GetDlgItem(START);
    // The keys go to the Start button, so digits must be taken whichever control has the focus.
    // Qt's codes for the number keys equal their ASCII characters, so char(key) gives the matching
    // text.
    for (Qt::Key key : {Qt::Key_3, Qt::Key_0, Qt::Key_5}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(char(key))));
        QApplication::sendEvent(start, &press);
    }
    EXPECT_EQ(DisplayText(), QStringLiteral("03:05"));
    Click(START);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QApplication::sendEvent(start, &press);
    EXPECT_FALSE(m_app->Count().IsTenKeyEntry()) << "no digits while counting";
}

TEST_F(TenKeyPanelTest, AStoredLengthOfFiveStaysFive)
{
    // Five is kept as stored, but it has no counterpart to switch to. The button therefore keeps
    // its usual label during the entry, and pressing it changes neither the length nor the digits.
    WriteInt("TENKEY_DISPLAY_LENGTH", 5);
    StartTenKey();
    Type({1, 2, 3, 4, 5});
    EXPECT_EQ(DisplayText(), QStringLiteral("1:23:45"));
    EXPECT_EQ(ButtonText(DISPLAY_BUTTON), QStringLiteral("Change Display"));
    Click(DISPLAY_BUTTON);
    EXPECT_EQ(m_app->Count().GetTenKeyLength(), 5);
    EXPECT_EQ(DisplayText(), QStringLiteral("1:23:45"));
}

TEST_F(TenKeyPanelTest, AStoredLengthThatMakesNoSenseGivesFourDigits)
{
    // 3 and 7 lie just outside the lengths 4 to 6 used in the other tests. Of six digits typed, a
    // length of four keeps the last four.
    for (int stored : {0, 3, 7, 9, -1, 2147483647}) {
        SCOPED_TRACE(stored);
        WriteInt("TENKEY_DISPLAY_LENGTH", stored);
        StartTenKey();
        Type({1, 2, 3, 4, 5, 6});
        EXPECT_EQ(m_app->Count().GetTenKeyLength(), 4);
        EXPECT_EQ(DisplayText(), QStringLiteral("34:56"));
        Stop();
    }
}

TEST_F(TenKeyPanelTest, TheFirstDigitSwitchesTheUpCountListToStop)
{
    StartTenKey();
    Click(START);  // nothing set: counts up
    Click(START);
    ASSERT_EQ(SelectedModeData(), CTimerCount::DATA_COUNT_UP);
    // The switch comes with the digit itself, while the entry is still open and before the idle
    // timer ends.
    Type({3});
    EXPECT_EQ(SelectedModeData(), CTimerCount::DATA_STOP);
    EXPECT_EQ(m_app->Count().GetMode(), uint32_t(COUNT_MODE_STOP));
}

TEST_F(TenKeyPanelTest, TurningTheScreenSwapsThePanelsKeepingCountAndEntry)
{
    StartTenKey(QSize(240, 320));
    Type({4, 2});
    ASSERT_EQ(DisplayText(), QStringLiteral("00:42"));
    Resize(QSize(320, 240));
    ASSERT_EQ(m_app->CurrentPanel(), &m_app->PanelTenKeyWide());
    EXPECT_TRUE(m_app->PanelTenKeyWide().isVisible());
    EXPECT_FALSE(m_app->PanelTenKey().isVisible());
    EXPECT_TRUE(m_app->Count().IsTenKeyEntry());
    EXPECT_EQ(DisplayText(), QStringLiteral("00:42"));
    // The digits 42 came from the portrait panel; the 7 shifts in behind them and gives 0427.
    Type({7});
    EXPECT_EQ(DisplayText(), QStringLiteral("04:27"));
    IdleTimerEnds();
    // A count started in landscape keeps running on the panel shown after turning back.
    Click(START);
    Tick(5);
    Resize(QSize(240, 320));
    ASSERT_EQ(m_app->CurrentPanel(), &m_app->PanelTenKey());
    // 5 ticks on each panel make 2 seconds in all, so 04:27 has come down to 04:25.
    Tick(5);
    EXPECT_EQ(DisplayText(), QStringLiteral("04:25"));
    EXPECT_EQ(ButtonText(START), QStringLiteral("Stop"));
    Click(START);
    EXPECT_FALSE(m_app->Engine().IsRunning());
}

TEST_F(TenKeyPanelTest, AnAlertThatEndsAfterTheSwapSetsTheShownPanelBack)
{
    StartTenKey(QSize(240, 320));
    Type({1, 0});
    Click(START);
    // 55 ticks are 11 seconds, one past the end of the 10-second count, so the alert is playing
    // when the screen turns.
    Tick(55);
    ASSERT_TRUE(m_output.active) << "the alert plays";
    Resize(QSize(320, 240));
    ASSERT_EQ(m_app->CurrentPanel(), &m_app->PanelTenKeyWide());
    EXPECT_EQ(ButtonText(START), QStringLiteral("Stop"));
    m_output.Finish();  // reported to the portrait panel, which started it
    EXPECT_EQ(ButtonText(START), QStringLiteral("Start"));
    EXPECT_EQ(DisplayText(), QStringLiteral("00:10"));
}

TEST_F(TenKeyPanelTest, TheListChoiceOfTheShownPanelIsKept)
{
    StartTenKey();
    // A snooze entry carries its interval in milliseconds as its data: 5 x 60,000 = 300,000.
    ChooseMode(300'000);  // 5-minute snooze on the 10 Key panel; the Simple panel's list
                          // still shows Stop
    Stop();
    // The store is read after Stop, so this is the choice the next start will find.
    EXPECT_EQ(StoredInt("SNOOZE_MODE"), 300'000);
    StartTenKey();
    EXPECT_EQ(SelectedModeData(), 300'000);
}

TEST_F(TenKeyPanelTest, HidingTheOptionsWidensTheLandscapeDisplay)
{
    StartTenKey(QSize(320, 240));
    CPanelBase& panel = Panel();
    ASSERT_EQ(&panel, &m_app->PanelTenKeyWide());
    const QRect shown = panel.CountDisplay()->geometry();
    // The command turns the options off, and the display takes over their space while its left,
    // top and bottom edges stay.
    panel.OnCommand(ID_PANEL_SHOW_COUNT_OPTIONS);
    EXPECT_EQ(m_app->ShowCountOption(), 0);
    EXPECT_FALSE(panel.GetDlgItem(CPanelBase::IDC_MODE_LIST)->isVisible());
    const QRect hidden = panel.CountDisplay()->geometry();
    EXPECT_EQ(hidden.left(), shown.left());
    EXPECT_EQ(hidden.top(), shown.top());
    EXPECT_EQ(hidden.bottom(), shown.bottom());
    const QRect start = panel.GetDlgItem(START)->geometry();
    // Both sides use left plus width, as QRect's right() is one pixel less; the display must end
    // level with Start.
    EXPECT_EQ(hidden.left() + hidden.width(), start.left() + start.width());
}

}  // namespace
