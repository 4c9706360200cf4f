// SPDX-License-Identifier: GPL-3.0-or-later
// The ticker's steps without a window: passes, the final stop and double-width characters.
#include "settings/TickerText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs a scroll to its end and records every buffer shown, the first included.
std::vector<QString> RunToEnd(CTickerText& ticker, int blanks)
{
    std::vector<QString> shown;
    EXPECT_TRUE(ticker.Start([blanks] { return blanks; }));
    shown.push_back(ticker.Buffer());
    for (int guard = 0; guard < 100000 && ticker.Step(); ++guard)
        shown.push_back(ticker.Buffer());
    shown.push_back(ticker.Buffer());
    return shown;
}

TEST(TickerTextTest, TenPassesAndAnEleventhThatStopsAtTheLeftEdge)
{
    CTickerText ticker;
    ticker.SetPasses(10);
    ticker.SetRepeatingText(QStringLiteral("Note"));
    ticker.SetFinalText(QStringLiteral("Note"));
    const std::vector<QString> shown = RunToEnd(ticker, 5);
    EXPECT_FALSE(ticker.IsRunning());
    EXPECT_EQ(shown.back(), QStringLiteral("Note"));
    // Each pass starts with the field full of blanks and the note behind them.
    int passes = 0;
    for (const QString& buffer : shown)
        passes += buffer == QStringLiteral("     Note") ? 1 : 0;
    EXPECT_EQ(passes, 11);
    // Ten full passes of 9 steps and an empty step each, then 4 steps of the last and the
    // fifth that ends it.
    EXPECT_EQ(shown.size(), size_t(1 + 10 * 10 + 4 + 1));
    EXPECT_EQ(ticker.PassesLeft(), 0);
}

TEST(TickerTextTest, StartWhileRunningChangesNothing)
{
    CTickerText ticker;
    ticker.SetPasses(1);
    ticker.SetRepeatingText(QStringLiteral("ab"));
    ticker.SetFinalText(QStringLiteral("ab"));
    ASSERT_TRUE(ticker.Start([] { return 3; }));
    ticker.Step();
    ticker.Step();
    const QString before = ticker.Buffer();
    EXPECT_FALSE(ticker.Start([] { return 50; }));
    EXPECT_EQ(ticker.Buffer(), before);
    EXPECT_EQ(ticker.PassesLeft(), 1);
}

TEST(TickerTextTest, DoubleWidthCharactersLeaveInTwoSteps)
{
    CTickerText ticker;
    ticker.SetPasses(0);
    // Two full-width characters (one of them outside the basic plane), then narrow ones.
    const QString text = QString::fromUtf8("\xE6\x99\x82\xF0\xA0\x80\x80"
                                           "ab");
    ticker.SetFinalText(QStringLiteral("x"));
    ticker.SetRepeatingText(text);
    ticker.SetPasses(1);
    ASSERT_TRUE(ticker.Start([] { return 0; }));
    EXPECT_EQ(ticker.Buffer(), text);
    const QString expected[] = {
        QString::fromUtf8(" \xF0\xA0\x80\x80"
                          "ab"),
        QString::fromUtf8("\xF0\xA0\x80\x80"
                          "ab"),
        QStringLiteral(" ab"),
        QStringLiteral("ab"),
        QStringLiteral("b"),
        QString(),
    };
    for (const QString& step : expected) {
        ASSERT_TRUE(ticker.Step());
        EXPECT_EQ(ticker.Buffer(), step);
    }
}

TEST(TickerTextTest, WidthFollowsTheEastAsianWidthOfTheCharacter)
{
    const struct
    {
        char32_t codePoint;
        bool wide;
    } cases[] = {
        {U'a', false},   {U' ', false},  {0x00E9, false},  // narrow and neutral
        {0x3042, true},  {0x6642, true}, {0xFF21, true},   // hiragana, kanji, fullwidth A
        {0xFF71, false},                                   // half-width katakana
        {0x20000, true},                                   // CJK extension B
        {0x00A7, false},                                   // ambiguous counts narrow
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTickerText::IsDoubleWidth(c.codePoint), c.wide)
            << std::hex << uint32_t(c.codePoint);
}

}  // namespace
