// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/CountFixture.h"

#include "settings/DisplayFormatList.h"

#include <gtest/gtest.h>

// The ten-key entry as the display shows it while the digits are typed, and the value the
// digits join into.
namespace {

// Feeds digits to a count in ten-key entry mode and compares the text shown for them with the
// milliseconds they turn into. A case table drives one test over entry lengths 4 to 6, and a
// second test changes the length while digits are already in place. Order matters in both: the
// text is read while entry is on, the count value after entry has been switched off.
constexpr uint32_t SECOND = 1000;
constexpr uint32_t MINUTE = 60 * SECOND;

struct TenKeyCase
{
    const char* name;
    int length;
    std::vector<int> digits;
    uint32_t expectedMs;
    const char* entryText;
};

// Pairs of digits are weighed, not checked against 59: 9, 9, 9, 9 shows 99:99 and gives 99 * 60 +
// 99 = 6039 seconds, the same as 100:39. In the last case -1 counts as 1, 12 as its last digit 2
// and the smallest int as 8, which makes 01:28 or 88 seconds.
const TenKeyCase TEN_KEY_CASES[] = {
    {"FourDigits", 4, {1, 2, 3, 4}, (12 * 60 + 34) * SECOND, "12:34"},
    {"FifthDigitShiftsOut", 4, {1, 2, 3, 4, 5}, (23 * 60 + 45) * SECOND, "23:45"},
    {"NinesAreTakenAsTheyStand", 4, {9, 9, 9, 9}, (100 * 60 + 39) * SECOND, "99:99"},
    {"DoubleZero", 4, {1, 2, 0, 0}, 12 * MINUTE, "12:00"},
    {"SixDigits", 6, {1, 2, 3, 4, 5, 6}, (12 * 3600 + 34 * 60 + 56) * SECOND, "12:34:56"},
    {"FiveDigits", 5, {1, 2, 3, 4, 5}, (1 * 3600 + 23 * 60 + 45) * SECOND, "1:23:45"},
    {"NegativeDigitsCountByTheirSize",
     4,
     {-1, 12, -2147483647 - 1},
     (1 * 60 + 28) * SECOND,
     "01:28"},
};

class TenKeyTest : public CountFixture, public ::testing::WithParamInterface<TenKeyCase>
{
};

}  // namespace

TEST_P(TenKeyTest, DigitsJoinIntoTheCountValue)
{
    const TenKeyCase& c = GetParam();
    CDisplayFormatList formats(count);
    ASSERT_TRUE(count.SetTenKeyLength(c.length));
    count.SetTenKeyEntry(true);
    for (int digit : c.digits)
        count.PushTenKeyDigit(digit);
    EXPECT_TRUE(count.IsValueSet());
    QString text;
    formats.GetDisplayText(text);
    EXPECT_EQ(text, QString::fromUtf8(c.entryText));
    uint32_t font = 0;
    uint32_t background = 0;
    EXPECT_TRUE(formats.GetDisplayColors(font, background));
    EXPECT_EQ(font, 0xCC3300u);

    count.SetTenKeyEntry(false);
    EXPECT_EQ(count.GetCountValue(), c.expectedMs);
    EXPECT_EQ(count.GetSetValue(), c.expectedMs);
}

// GoogleTest builds test names from these strings, so a new case needs a unique name made of
// letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Digits, TenKeyTest, ::testing::ValuesIn(TEN_KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CountFixture, TenKeyLengthSwitchKeepsOrClearsTheHourDigits)
{
    CDisplayFormatList formats(count);
    QString text;
    count.SetTenKeyEntry(true);
    for (int digit : {1, 2, 3, 4})
        count.PushTenKeyDigit(digit);
    ASSERT_TRUE(count.SetTenKeyLength(6));  // what the Display button does: 10 - 4
    formats.GetDisplayText(text);
    EXPECT_EQ(text, "00:12:34");
    count.PushTenKeyDigit(5);
    count.PushTenKeyDigit(6);
    formats.GetDisplayText(text);
    EXPECT_EQ(text, "12:34:56");
    ASSERT_TRUE(count.SetTenKeyLength(4));  // back: the two hour digits are cleared
    formats.GetDisplayText(text);
    EXPECT_EQ(text, "34:56");
    count.SetTenKeyEntry(false);
    EXPECT_EQ(count.GetCountValue(), (34 * 60 + 56) * SECOND);

    // Lengths on either side of 4 to 6 are refused, and a refused call leaves the length at 4.
    EXPECT_FALSE(count.SetTenKeyLength(3));
    EXPECT_FALSE(count.SetTenKeyLength(7));
    EXPECT_EQ(count.GetTenKeyLength(), 4);
}
