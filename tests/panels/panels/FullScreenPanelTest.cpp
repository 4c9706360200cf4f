// SPDX-License-Identifier: GPL-3.0-or-later
// The full-screen panel: opened at Start with PLAY_FULL_SCREEN while the panel's own display
// rests, the integer font factor, closing on a double tap, replacement, and the backlight.
#include "PanelTestFixture.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WidgetInput.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

constexpr int ADD_1_MIN = 1006;
constexpr int START = 1004;
constexpr int FULL_SCREEN = 1029;

class FullScreenPanelTest : public PanelTest
{
protected:
    void TapFullScreen(uint32_t afterMs)
    {
        m_clock.SetTickCountMs(m_clock.TickCountMs() + afterMs);
        CFullScreenPanel* panel = Panel().FullScreenPanel();
        ASSERT_NE(panel, nullptr);
        Tap(panel, QPointF(10, 10));
    }
};

TEST_F(FullScreenPanelTest, PlayFullScreenOpensItAndThePanelDisplayRests)
{
    WriteInt("PLAY_FULL_SCREEN", 1);
    Start();
    Click(ADD_1_MIN);
    Click(START);
    ASSERT_TRUE(Panel().IsFullScreenOpen());
    CFullScreenPanel* full = Panel().FullScreenPanel();
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(full->geometry(), Panel().rect()) << "covers the panel and its bar";
    EXPECT_EQ(full->Text(), QStringLiteral("01:00"));
    const QString panelText = DisplayText();
    const uint64_t displayPaints = Panel().CountDisplay()->PaintCount();
    Tick(5 * 3);
    EXPECT_EQ(full->Text(), QStringLiteral("00:57"));
    EXPECT_TRUE(full->IsFit());
    EXPECT_EQ(DisplayText(), panelText) << "the panel's own display is not updated";
    EXPECT_EQ(Panel().CountDisplay()->PaintCount(), displayPaints);
    // Closed: the panel's display shows the count again.
    TapFullScreen(5000);
    TapFullScreen(600);
    EXPECT_FALSE(Panel().IsFullScreenOpen());
    EXPECT_FALSE(full->isVisible());
    EXPECT_EQ(DisplayText(), QStringLiteral("00:57"));
    EXPECT_TRUE(m_app->Engine().IsRunning()) << "the count goes on";
}

TEST_F(FullScreenPanelTest, TapsFarApartDoNotClose)
{
    Start();
    Click(FULL_SCREEN);
    ASSERT_TRUE(Panel().IsFullScreenOpen());
    TapFullScreen(5000);
    TapFullScreen(800);
    EXPECT_TRUE(Panel().IsFullScreenOpen());
    TapFullScreen(700);
    EXPECT_FALSE(Panel().IsFullScreenOpen());
}

TEST_F(FullScreenPanelTest, OkAndCancelClose)
{
    Start();
    for (int command : {int(IDOK), int(IDCANCEL)}) {
        Click(FULL_SCREEN);
        ASSERT_TRUE(Panel().IsFullScreenOpen());
        Panel().FullScreenPanel()->WindowProc(0, 0, 0);  // a stray message changes nothing
        QMetaObject::invokeMethod(Panel().FullScreenPanel(), command == IDOK ? "accept" : "reject",
                                  Qt::DirectConnection);
        EXPECT_FALSE(Panel().IsFullScreenOpen()) << command;
    }
}

TEST_F(FullScreenPanelTest, OpeningAgainReplacesTheFirst)
{
    Start();
    Click(FULL_SCREEN);
    QPointer<CFullScreenPanel> first = Panel().FullScreenPanel();
    Panel().OnCommand(ID_PANEL_FULL_SCREEN);
    EXPECT_TRUE(first.isNull()) << "the first one is deleted";
    EXPECT_TRUE(Panel().IsFullScreenOpen());
    EXPECT_EQ(Panel().findChildren<CFullScreenPanel*>().size(), 1);
}

// A compositor shows a full-screen window without its title bar and over the shell's own
// panels, so the window itself is put in that state while the panel is open.
TEST_F(FullScreenPanelTest, TheWindowIsFullScreenWhileThePanelIsOpen)
{
    Start();
    QWidget* top = Panel().window();
    ASSERT_NE(top, &Panel());
    const auto fullScreen = [top] { return (top->windowState() & Qt::WindowFullScreen) != 0; };
    const auto close = [this] {
        QMetaObject::invokeMethod(Panel().FullScreenPanel(), "accept", Qt::DirectConnection);
    };
    ASSERT_FALSE(fullScreen());
    Click(FULL_SCREEN);
    EXPECT_TRUE(fullScreen());
    // The window grows to the screen: the panel still covers all of it (that it stays above
    // the soft-key bar is seen in the picture of the Wayland test).
    CFullScreenPanel* full = Panel().FullScreenPanel();
    Panel().resize(Panel().size() + QSize(100, 200));
    ProcessUntil([&] { return full->geometry() == Panel().rect(); });
    EXPECT_EQ(full->geometry(), Panel().rect());
    close();
    EXPECT_FALSE(fullScreen());

    // Replaced by a new one, it stays full screen until the new one closes.
    Click(FULL_SCREEN);
    Panel().OnCommand(ID_PANEL_FULL_SCREEN);
    EXPECT_TRUE(fullScreen());
    close();
    EXPECT_FALSE(fullScreen());

    // A window the user had put in full screen stays so.
    top->setWindowState(top->windowState() | Qt::WindowFullScreen);
    Click(FULL_SCREEN);
    close();
    EXPECT_TRUE(fullScreen());
    top->setWindowState(top->windowState() & ~Qt::WindowFullScreen);
}

TEST_F(FullScreenPanelTest, TheFontFactorIsTheLargestIntegerThatFitsOn240x320)
{
    Start(QSize(240, 320));
    Click(FULL_SCREEN);
    CFullScreenPanel* full = Panel().FullScreenPanel();
    ASSERT_NE(full, nullptr);
    const QString text = QStringLiteral("00:00");
    ASSERT_EQ(full->Text(), text);
    const QFont system = QApplication::font();
    const QFontMetrics metrics(system);
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    const QSize area = full->size();
    EXPECT_EQ(area, QSize(240, 320));
    const int factor = CFullScreenPanel::FitFactor(system, text, area);
    EXPECT_EQ(factor, std::min(area.height() / h, area.width() / w));
    EXPECT_GE(factor, 2);
    EXPECT_LE(w * factor, area.width());
    EXPECT_LE(h * factor, area.height());
    EXPECT_TRUE(w * (factor + 1) > area.width() || h * (factor + 1) > area.height());
    const QFont fitted = CFullScreenPanel::FitFont(system, text, area);
    EXPECT_EQ(fitted.pixelSize(), CFSDStatic::PixelHeightOf(system) * factor);
    EXPECT_EQ(fitted.family(), system.family());
    // The digits are centred horizontally.
    const QImage image = full->grab().toImage();
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).lightness() < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2, 120, 8);
}

TEST_F(FullScreenPanelTest, ATapRestoresTheBacklightHeldOff)
{
    WriteInt("PLAY_BACK_LIGHT_OFF", 1);
    Start();
    Click(ADD_1_MIN);
    Click(START);
    Click(FULL_SCREEN);
    m_app->Backlight().HoldBacklightOff();
    ASSERT_TRUE(m_app->Backlight().IsBacklightHeld());
    TapFullScreen(5000);
    EXPECT_FALSE(m_app->Backlight().IsBacklightHeld());
    EXPECT_TRUE(Panel().IsFullScreenOpen()) << "one tap does not close it";
}

}  // namespace
