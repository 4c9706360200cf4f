// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern editor's rows without a window: stored numbers to rows and back, and the rules
// applied after each change.
#include "settings/PatternRows.h"
#include "output/LedPattern.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Status = CPatternRows::Status;
using View = CPatternRows::View;

std::vector<uint16_t> Numbers(const char* text)
{
    return LedPattern::ParseNumbers(QString::fromLatin1(text));
}

QString Saved(CPatternRows& rows, uint16_t unit)
{
    return LedPattern::FormatNumbers(rows.Save(unit));
}

// The rows as "ON 5, OFF 3, ON Infinite".
QString Shown(const CPatternRows& rows)
{
    QStringList parts;
    for (const CPatternRows::Row& row : rows.Rows()) {
        const char* status = row.status == Status::On    ? "ON"
                             : row.status == Status::Off ? "OFF"
                                                         : "END";
        parts << QStringLiteral("%1 %2").arg(QLatin1String(status),
                                             row.time == CPatternRows::INFINITE_TIME
                                                 ? QStringLiteral("Infinite")
                                                 : QString::number(row.time));
    }
    return parts.join(QStringLiteral(", "));
}

struct FillCase
{
    const char* data;
    View view;
    const char* shown;
    const char* saved;  // what saving the unchanged rows gives
};

class PatternRowsFill : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(PatternRowsFill, ShowsTheRowsOfTheViewAndSavesThemBack)
{
    const FillCase& c = GetParam();
    CPatternRows rows;
    rows.SetView(c.view);
    const std::vector<uint16_t> numbers = Numbers(c.data);
    rows.Fill(numbers);
    EXPECT_EQ(Shown(rows), QLatin1String(c.shown)) << c.data;
    EXPECT_EQ(Saved(rows, numbers.empty() ? 500 : numbers[0]), QLatin1String(c.saved)) << c.data;
}

INSTANTIATE_TEST_SUITE_P(
    Slots, PatternRowsFill,
    ::testing::Values(FillCase{"500,1,0,0,5", View::TimeInterval, "ON 5", "500,1,0,0,5"},
                      FillCase{"500,1,0,0,5", View::PastTime, "ON 0, OFF 5", "500,1,0,0,5"},
                      // The last two rows OFF: the end of the pattern shows END.
                      FillCase{"250,1,0,0,1,1,2,0,3,1,4,0,5,0,6", View::PastTime,
                               "ON 0, OFF 1, ON 2, OFF 3, ON 4, OFF 5, END 6",
                               "250,1,0,0,1,1,2,0,3,1,4,0,5,0,6"},
                      FillCase{"250,1,0,0,1,1,2,0,3,1,4,0,5,0,6", View::TimeInterval,
                               "ON 1, OFF 1, ON 1, OFF 1, ON 1, OFF 1",
                               "250,1,0,0,1,1,2,0,3,1,4,0,5,0,6"},
                      // A last entry ON stays on: Infinite, and no end pair is added.
                      FillCase{"500,1,0,0,5,1,8", View::TimeInterval, "ON 5, OFF 3, ON Infinite",
                               "500,1,0,0,5,1,8"},
                      FillCase{"500,1,0", View::TimeInterval, "ON Infinite", "500,1,0"},
                      // A Past Time list that starts late starts dark.
                      FillCase{"500,1,2,0,5", View::PastTime, "ON 2, OFF 5", "500,0,0,1,2,0,5"},
                      FillCase{"", View::TimeInterval, "", "500"},
                      // A state without its time is dropped; garbage reads as 0.
                      FillCase{"100,1,0,0", View::PastTime, "ON 0", "100,1,0"},
                      FillCase{"x,y,,", View::PastTime, "OFF 0", "0,0,0"}));

TEST(PatternRows, IntervalsOnFiveOffThreeStoreTheirPoints)
{
    CPatternRows rows;
    rows.SetView(View::TimeInterval);
    rows.Fill({});
    rows.SetRow(rows.Add(rows.Count()), Status::On, 5);
    rows.SetRow(rows.Add(rows.Count()), Status::Off, 3);
    EXPECT_EQ(Shown(rows), QStringLiteral("ON 5, OFF 3"));
    EXPECT_EQ(Saved(rows, 500), QStringLiteral("500,1,0,0,5,0,8"));
}

TEST(PatternRows, PastTimeEditsAreSortedByTheirPoints)
{
    CPatternRows rows;
    rows.SetView(View::PastTime);
    rows.Fill(Numbers("100,1,0,0,4,1,8,0,12"));
    // Moving the second entry past the third puts it after it; the last two OFF end in END,
    // and auto ON/OFF keeps the states alternating in the new order.
    rows.SetRow(1, Status::Off, 10);
    EXPECT_EQ(Shown(rows), QStringLiteral("ON 0, OFF 8, ON 10, END 12"));
}

TEST(PatternRows, AutoOnOffAndEndRules)
{
    CPatternRows rows;
    rows.SetView(View::PastTime);
    rows.SetAutoOnOff(false);
    rows.Fill(Numbers("100,1,0,1,1,1,2,0,3"));
    EXPECT_EQ(Shown(rows), QStringLiteral("ON 0, ON 1, ON 2, OFF 3"));
    rows.ApplyAutoOnOff();
    EXPECT_EQ(Shown(rows), QStringLiteral("ON 0, OFF 1, ON 2, OFF 3"));
    // A tap on the last ON below an OFF row ends the pattern.
    rows.TapStatus(2);
    EXPECT_EQ(Shown(rows), QStringLiteral("ON 0, OFF 1, OFF 2, OFF 3"));
    rows.NormaliseEnd();
    EXPECT_EQ(Shown(rows), QStringLiteral("ON 0, OFF 1, OFF 2, END 3"));
    rows.TapStatus(3);
    EXPECT_EQ(Shown(rows), QStringLiteral("ON 0, OFF 1, OFF 2, ON 3"));
    rows.TapStatus(3);
    EXPECT_EQ(Shown(rows), QStringLiteral("ON 0, OFF 1, OFF 2, END 3"));
    // Toggle swaps ON and OFF of every row and leaves END alone.
    rows.Toggle({});
    EXPECT_EQ(Shown(rows), QStringLiteral("OFF 0, ON 1, ON 2, END 3"));
}

TEST(PatternRows, AddTakesItsPlaceStateAndTime)
{
    CPatternRows rows;
    rows.SetView(View::PastTime);
    rows.Fill(Numbers("100,1,0,0,4,0,9"));
    ASSERT_EQ(Shown(rows), QStringLiteral("ON 0, OFF 4, END 9"));
    // After the selected first row the time of the row above; just before the last row five
    // more than that.
    EXPECT_EQ(rows.InsertPlace({0}), 1);
    EXPECT_EQ(rows.DefaultTime(1), 0);
    const int place = rows.InsertPlace({0, 1});
    EXPECT_EQ(place, 2);
    EXPECT_EQ(rows.DefaultTime(place), 9);
    EXPECT_EQ(rows.Add(place), 2);
    EXPECT_EQ(Shown(rows), QStringLiteral("ON 0, OFF 4, ON 9, END 9"));
    EXPECT_EQ(rows.Add(0), 0);
    EXPECT_EQ(Shown(rows), QStringLiteral("OFF 0, ON 0, OFF 4, ON 9, END 9"));

    // At the end below Infinite: the Infinite row takes the number of the row above it.
    CPatternRows interval;
    interval.Fill(Numbers("500,1,0,0,5,1,8"));
    EXPECT_FALSE(interval.AddNeedsFiniteLast(1));
    ASSERT_TRUE(interval.AddNeedsFiniteLast(interval.InsertPlace({})));
    EXPECT_EQ(interval.DefaultTime(3), 3);
    interval.Add(3);
    EXPECT_EQ(Shown(interval), QStringLiteral("ON 5, OFF 3, ON 3, OFF 3"));
    EXPECT_EQ(Saved(interval, 500), QStringLiteral("500,1,0,0,5,1,8,0,11,0,14"));
}

TEST(PatternRows, TenThousandNumbersFillAndSaveWithoutLoss)
{
    QStringList pieces{QStringLiteral("100")};
    for (int i = 0; i < 9999; ++i)
        pieces << QString::number(i % 2 == 0 ? 1 - (i / 2) % 2 : i / 2);
    const std::vector<uint16_t> numbers = LedPattern::ParseNumbers(pieces.join(u','));
    ASSERT_EQ(numbers.size(), 10000u);
    CPatternRows rows;
    rows.SetView(View::PastTime);
    rows.Fill(numbers);
    EXPECT_EQ(rows.Count(), 4999);
    const std::vector<uint16_t> saved = rows.Save(100);
    // The dangling last state is the only number dropped.
    EXPECT_EQ(saved.size(), 9999u);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), numbers.begin()));
}

}  // namespace
