// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DisplayFormat.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The tests check the text expansion that replaces keywords between percent signs with parts of a
// remaining time, an elapsed time or a repeat count. A table of formats with their expected output
// covers the keywords, large and negative values, and text that is not a keyword. The other tests
// cover long, null and aliased strings, the search for keywords by class, the order of the keyword
// table and the help text built for a keyword.
struct ExpansionCase
{
    const char* format;
    uint32_t valueMs;
    // Signed, but divided as unsigned: -1000 becomes 4,294,966,296, and %ETS% shows 4294966.
    int32_t elapsedMs;
    // Counts from 0. %R1% shows one more, and INT_MAX has to give 2147483648 without overflowing.
    int32_t repeatCount;
    const char* expected;
};

constexpr uint32_t H1M2S5 = 3725000;  // 1 h 2 min 5 s

// Keywords are replaced one after another over the whole text, so a result can form a new keyword.
// In "%%H%H%" with 0 hours, %H% becomes 0 and leaves "%0H%", which then becomes "00". A percent
// sign used by one keyword is gone for the next: "%H%H%" gives "1H%". Changing the order of the
// replacements would change such results.
const ExpansionCase EXPANSION_CASES[] = {
    {"%H%", H1M2S5, 0, 0, "1"},
    {"%0H%", H1M2S5, 0, 0, "01"},
    {"%TH%", H1M2S5, 0, 0, "1"},
    {"%M%", H1M2S5, 0, 0, "2"},
    {"%0M%", H1M2S5, 0, 0, "02"},
    {"%TM%", H1M2S5, 0, 0, "62"},
    {"%S%", H1M2S5, 0, 0, "5"},
    {"%0S%", H1M2S5, 0, 0, "05"},
    {"%TS%", H1M2S5, 0, 0, "3725"},
    {"%0TS%", H1M2S5, 0, 0, "3725"},
    // Cut, not rounded.
    {"%S%", 59999, 0, 0, "59"},
    {"%TM%", 59999, 0, 0, "0"},
    {"%0TM%:%0S%", 59999, 0, 0, "00:59"},
    // Hours never wrap at a day, and two digits never cut a number.
    {"%0H%", 100 * 3600000u, 0, 0, "100"},
    {"%0TH%:%0M%:%0S%", 100 * 3600000u + 61000, 0, 0, "100:01:01"},
    {"%TS%", 4294967295u, 0, 0, "4294967"},
    // The elapsed keywords read the elapsed time; negative elapsed times divide unsigned.
    {"%0TM%:%0S%/P%0ETM%:%0ES%", 754000, 20000, 0, "12:34/P00:20"},
    {"%EH%|%ETH%|%EM%|%ETM%|%ES%|%ETS%", 0, H1M2S5, 0, "1|1|2|62|5|3725"},
    {"%0EH%|%0ETH%|%0EM%|%0ETM%|%0ES%|%0ETS%", 0, 65000, 0, "00|00|01|01|05|65"},
    {"%ETS%", 0, -1000, 0, "4294966"},
    // Repeat keywords.
    {"%R%|%R0%|%0R%|%0R0%|%R1%|%0R1%", 0, 0, 0, "0|0|00|00|1|01"},
    {"%0R%", 0, 0, 123, "123"},
    {"%R1%", 0, 0, INT_MAX, "2147483648"},
    {"%0R%", 0, 0, -5, "-5"},
    {"R%R%", 0, 0, 7, "R7"},
    // Everything that is no keyword stays as it is.
    {"%0tm%", H1M2S5, 0, 0, "%0tm%"},
    {"%X%", H1M2S5, 0, 0, "%X%"},
    {"%%", H1M2S5, 0, 0, "%%"},
    {"%", H1M2S5, 0, 0, "%"},
    {"100%", H1M2S5, 0, 0, "100%"},
    {"%0T M%", H1M2S5, 0, 0, "%0T M%"},
    {"%T0M%", H1M2S5, 0, 0, "%T0M%"},  // the letters stand in a fixed order
    {"", H1M2S5, 0, 0, ""},
    {"no keywords here", H1M2S5, 0, 0, "no keywords here"},
    // Replacements work on the result of the one before: %H% first makes %0H%.
    {"%%H%H%", 0, 0, 0, "00"},
    {"%H%%M%", H1M2S5, 0, 0, "12"},
    {"%H%H%", H1M2S5, 0, 0, "1H%"},
    {"%0%R%%", 0, 0, 1, "%01%"},
    {"%R%R1%", 0, 0, 0, "0R1%"},
    {"%%S%S%%", 5000, 0, 0, "%5S%%"},
    // Other scripts pass through.
    {"\u3042\u3068 %0TM%\u5206 %0S%\u79d2", 754000, 0, 0, "\u3042\u3068 12\u5206 34\u79d2"},
};

class ExpansionTest : public ::testing::TestWithParam<ExpansionCase>
{
};

}  // namespace

TEST_P(ExpansionTest, Expands)
{
    const ExpansionCase& c = GetParam();
    // Filled beforehand to show that the call replaces the old text and does not append to it.
    QString output = QStringLiteral("left over");
    ExpandDisplayFormat(output, QString::fromUtf8(c.format), c.valueMs, c.elapsedMs, c.repeatCount);
    EXPECT_EQ(output, QString::fromUtf8(c.expected)) << c.format;
}

INSTANTIATE_TEST_SUITE_P(Keywords, ExpansionTest, ::testing::ValuesIn(EXPANSION_CASES));

TEST(DisplayFormat, LongFormatsAndNullFormats)
{
    // Longer than the stack buffers.
    QString format;
    QString expected;
    // The format grows to 1,200 characters and the result to 600.
    for (int i = 0; i < 300; ++i) {
        format += QStringLiteral("%0S%");
        expected += QStringLiteral("05");
    }
    QString output;
    ExpandDisplayFormat(output, format, 5000, 0, 0);
    EXPECT_EQ(output, expected);

    // The output still holds the 600 characters from before, so a null format must clear it.
    ExpandDisplayFormat(output, QString(), 5000, 0, 0);
    EXPECT_TRUE(output.isEmpty());

    // The output may be the format itself.
    QString same = QStringLiteral("%0TM%:%0S%");
    // Clearing or writing the output before the format has been read would lose the input here.
    ExpandDisplayFormat(same, same, 754000, 0, 0);
    EXPECT_EQ(same, "12:34");
}

TEST(DisplayFormat, FormatHasKeywordByClass)
{
    struct Row
    {
        const char* format;
        uint32_t mask;
        bool has;
    };
    // Each keyword belongs to several classes at once, such as unit, padding and elapsed time.
    // Repeat keywords belong to none, so even KEYWORD_ALL does not find them, and a mask of 0
    // finds nothing.
    const Row rows[] = {
        {"%0TM%", KEYWORD_ZERO_PAD, true},
        {"%TM%", KEYWORD_ZERO_PAD, false},
        {"%ES%", KEYWORD_ELAPSED, true},
        {"%0TM%:%0S%/P%0ETM%:%0ES%", KEYWORD_ELAPSED, true},
        {"%0TM%:%0S%", KEYWORD_ELAPSED, false},
        {"%TS%", KEYWORD_TOTAL, true},
        {"%H%", KEYWORD_HOURS, true},
        {"%H%", KEYWORD_MINUTES | KEYWORD_SECONDS, false},
        {"%0M%", KEYWORD_MINUTES, true},
        {"%S%", KEYWORD_SECONDS, true},
        {"%R%%0R1%", KEYWORD_ALL, false},
        {"%0es%", KEYWORD_ALL, false},
        {"", KEYWORD_ALL, false},
        {"%H%", 0, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatHasKeyword(QString::fromUtf8(row.format), row.mask), row.has)
            << row.format << " " << row.mask;
}

TEST(DisplayFormat, KeywordTableInItsOrder)
{
    // The index follows from the parts: 8 for each unit in the order H, M, S, then 4 for the zero,
    // 2 for E and 1 for T. %0ETM% is 8 + 4 + 2 + 1 = 15. A keyword moved or added in the middle
    // would shift the index of those after it.
    const char* expected[] = {
        "%H%", "%TH%", "%EH%", "%ETH%", "%0H%", "%0TH%", "%0EH%", "%0ETH%",
        "%M%", "%TM%", "%EM%", "%ETM%", "%0M%", "%0TM%", "%0EM%", "%0ETM%",
        "%S%", "%TS%", "%ES%", "%ETS%", "%0S%", "%0TS%", "%0ES%", "%0ETS%",
    };
    ASSERT_EQ(GetFormatKeywordCount(), 24);
    QString keyword;
    for (int i = 0; i < 24; ++i) {
        EXPECT_TRUE(GetFormatKeyword(i, keyword));
        EXPECT_EQ(keyword, expected[i]);
    }
    for (int outside : {-1, 24, INT_MAX, INT_MIN}) {
        // Set anew in each round, so that an index outside the table is shown to clear the text as
        // well as return false.
        keyword = QStringLiteral("x");
        EXPECT_FALSE(GetFormatKeyword(outside, keyword));
        EXPECT_TRUE(keyword.isEmpty());
    }
}

TEST(DisplayFormat, HelpBriefs)
{
    struct Row
    {
        const char* keyword;
        const char* brief;
    };
    // Each brief starts with the keyword in brackets and a full-width colon. The lines after it
    // follow from the parts of the keyword, and one that is not known gets the heading alone. Unit
    // briefs end with a line feed and repeat briefs do not, which matters when text is added after
    // them.
    const Row rows[] = {
        {"%0ETM%", "[%0ETM%]\uFF1A\n\n* Shows the elapsed [Minute]\n"
                   "* Uses the 00 - 09 format to show a one-digit number.\n"
                   "* The hours are added to the minute part.\n"},
        {"%S%", "[%S%]\uFF1A\n\n* Shows the remaining [Second]\n* Uses the 0 - 59 format (1 or 2 "
                "digits).\n"
                "* The second part\n  (0 - 59 seconds)\n"},
        {"%0TS%", "[%0TS%]\uFF1A\n\n* Shows the remaining [Second]\n"
                  "* Uses the 00 - 09 format to show a one-digit number.\n"
                  "* The hours and the minutes are added to the second part.\n"},
        {"%EH%",
         "[%EH%]\uFF1A\n\n* Shows the elapsed [Hour]\n* Uses the 0 - 59 format (1 or 2 digits).\n"},
        {"%0R1%", "[%0R1%]\uFF1A\n\n* Shows the repeat count\n"
                  "* Uses the 00 - 09 format to show a one-digit number.\n"
                  "* The repeat count starts from 1."},
        {"%R%", "[%R%]\uFF1A\n\n* Shows the repeat count\n* The repeat count starts from 0."},
        {"%X%", "[%X%]\uFF1A\n\n"},
        // A keyword holding percent signs and "%s" is put in as it stands.
        {"%s%%", "[%s%%]\uFF1A\n\n"},
    };
    for (const Row& row : rows) {
        QString brief;
        BuildKeywordHelpBrief(QString::fromUtf8(row.keyword), brief);
        EXPECT_EQ(brief, QString::fromUtf8(row.brief)) << row.keyword;
    }
}
