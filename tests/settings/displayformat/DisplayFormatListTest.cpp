// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DisplayFormatList.h"

#include "tests/support/CountFixture.h"

#include <gmock/gmock.h>

#include <optional>

using ::testing::ElementsAreArray;

namespace {

// The tests drive CDisplayFormatList together with the count it reads from. Settings are written
// to the profile and loaded into the list, or set on it directly; the count is set, started and
// run on by a fixed time, and then the text or the colours are asked for. Three tables cover the
// marks past the end, the font colours and the splitting of the stored list, while single tests
// cover the index, stepping through the formats and the panel colours.
const QString SECTION = QStringLiteral("SETTINGS");
const QString ELAPSED_FORMAT = QStringLiteral("%0TM%:%0S%/P%0ETM%:%0ES%");
const QString PLAIN_FORMAT = QStringLiteral("%0TM%:%0S%");

class DisplayFormatListTest : public CountFixture
{
protected:
    // Bound to the count of the base fixture, which is built before this member.
    CDisplayFormatList list{count};

    // Without a format the list chooses by its own index; a given format is shown whatever the
    // index is.
    QString Text(const QString* format = nullptr)
    {
        QString text;
        list.GetDisplayText(text, format);
        return text;
    }

    // A count of 10 s run for runMs in mode.
    void RunCount(uint32_t mode, int64_t runMs)
    {
        Set(10000);
        // The snooze interval of 60 s is longer than the 5 s that the cases run past the end.
        Start(mode, mode == COUNT_MODE_SNOOZE ? 60000 : 0);
        RunFor(runMs);
    }
};

struct MarkCase
{
    const char* name;
    // The low values choose the mark, 1 for a minus and 2 for brackets. 0x80 asks for the red font
    // and can be combined with them, so 0x81 is minus with red.
    uint32_t countAfterFormat;
    uint32_t mode;
    int64_t runMs;
    const char* plain;    // text of "%0TM%:%0S%"
    const char* elapsed;  // text of "%0TM%:%0S%/P%0ETM%:%0ES%"
};

// A 10 s count run for 15 s is 5 s past its end. The minus is left out when the format has elapsed
// keywords, but the brackets then enclose the whole text. At exactly 10 s nothing is marked yet.
// Stop mode stays at 00:00 with 10 s elapsed, and in repeat mode 00:05 is the time left in the
// second round, not time past the end, so neither gets a mark.
const MarkCase MARK_CASES[] = {
    {"Minus", 1, COUNT_MODE_CONTINUE, 15000, "- 00:05", "00:05/P00:15"},
    {"MinusWithRed", 0x81, COUNT_MODE_SNOOZE, 15000, "- 00:05", "00:05/P00:15"},
    {"Brackets", 2, COUNT_MODE_CONTINUE, 15000, "(00:05)", "(00:05/P00:15)"},
    {"BracketsWithRed", 0x82, COUNT_MODE_SNOOZE, 15000, "(00:05)", "(00:05/P00:15)"},
    {"NoMark", 0, COUNT_MODE_CONTINUE, 15000, "00:05", "00:05/P00:15"},
    {"RedOnly", 0x80, COUNT_MODE_CONTINUE, 15000, "00:05", "00:05/P00:15"},
    {"UnknownMark", 3, COUNT_MODE_CONTINUE, 15000, "00:05", "00:05/P00:15"},
    {"ExactlyAtTheEnd", 1, COUNT_MODE_CONTINUE, 10000, "00:00", "00:00/P00:10"},
    {"BeforeTheEnd", 2, COUNT_MODE_CONTINUE, 4000, "00:06", "00:06/P00:04"},
    {"StopModeEnded", 2, COUNT_MODE_STOP, 15000, "00:00", "00:00/P00:10"},
    {"RepeatMode", 2, COUNT_MODE_REPEAT, 15000, "00:05", "00:05/P00:15"},
};

class OverTimeMarkTest : public DisplayFormatListTest,
                         public ::testing::WithParamInterface<MarkCase>
{
};

}  // namespace

TEST_P(OverTimeMarkTest, MarksTheTimePastTheEnd)
{
    const MarkCase& c = GetParam();
    count.SetCountAfterFormat(c.countAfterFormat);
    RunCount(c.mode, c.runMs);
    EXPECT_EQ(Text(&PLAIN_FORMAT), QString::fromUtf8(c.plain));
    EXPECT_EQ(Text(&ELAPSED_FORMAT), QString::fromUtf8(c.elapsed));
}

// The name becomes part of the test name, so each must be unique within its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Options, OverTimeMarkTest, ::testing::ValuesIn(MARK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct ColorCase
{
    const char* name;
    uint32_t countAfterFormat;
    uint32_t mode;  // COUNT_MODE_LAST + 1: the ten-key entry is open
    int64_t runMs;
    uint32_t background;
    // What GetDisplayColors returns. It does not simply say that the font differs: counting up
    // before the end gives true with the plain font. The colours are filled in when it is false
    // too.
    bool result;
    uint32_t font;
};

// One above the last mode, so it cannot be mistaken for a real one.
constexpr uint32_t TEN_KEY = COUNT_MODE_LAST + 1;
// Differs from the zero the test starts with and from the special colours in the table, so each
// source of the font colour can be told apart.
constexpr uint32_t PLAIN_FONT = 0x112233;

// Red stands in the low byte. On a background of 0x0000FF the usual red could not be seen, so the
// lighter 0x4040FF is expected there. Stop and repeat mode keep the plain font even with 0x80 set,
// as neither runs past the end.
const ColorCase COLOR_CASES[] = {
    {"PastEndRed", 0x80, COUNT_MODE_CONTINUE, 15000, 0xFFFFFF, true, 0x0000FF},
    {"PastEndRedOnRed", 0x81, COUNT_MODE_SNOOZE, 15000, 0x0000FF, true, 0x4040FF},
    {"PastEndWithoutRed", 0x02, COUNT_MODE_CONTINUE, 15000, 0xFFFFFF, false, PLAIN_FONT},
    {"BeforeTheEnd", 0x80, COUNT_MODE_CONTINUE, 4000, 0xFFFFFF, false, PLAIN_FONT},
    {"CountUpBeforeTheEnd", 0x80, COUNT_MODE_COUNT_UP, 4000, 0xFFFFFF, true, PLAIN_FONT},
    {"StopMode", 0x80, COUNT_MODE_STOP, 15000, 0xFFFFFF, false, PLAIN_FONT},
    {"RepeatMode", 0x80, COUNT_MODE_REPEAT, 15000, 0xFFFFFF, false, PLAIN_FONT},
    {"DigitEntry", 0, TEN_KEY, 0, 0xFFFFFF, true, 0xCC3300},
};

class ColorTest : public DisplayFormatListTest, public ::testing::WithParamInterface<ColorCase>
{
};

}  // namespace

TEST_P(ColorTest, Colors)
{
    const ColorCase& c = GetParam();
    list.SetPanelColors(PLAIN_FONT, c.background);
    count.SetCountAfterFormat(c.countAfterFormat);
    // TEN_KEY is no count mode and must not reach Start, so this case opens the digit entry and
    // leaves the count alone.
    if (c.mode == TEN_KEY)
        count.SetTenKeyEntry(true);
    else
        RunCount(c.mode, c.runMs);
    uint32_t font = 0;
    uint32_t background = 0;
    EXPECT_EQ(list.GetDisplayColors(font, background), c.result);
    EXPECT_EQ(font, c.font);
    EXPECT_EQ(background, c.background);
}

INSTANTIATE_TEST_SUITE_P(States, ColorTest, ::testing::ValuesIn(COLOR_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct LoadCase
{
    const char* name;
    // No value means that nothing is stored, which is not the same as a stored empty string.
    std::optional<QString> stored;
    int languageId;
    std::vector<QString> formats;
};

// Five formats, so the valid indexes are 0 to 4. The tests of the index and of stepping rely on
// this number.
const std::vector<QString> ENGLISH = {"%0TM%:%0S%", "%0TM%:%0S%/R%R%", "%0TM%:%0S%/P%0ETM%:%0ES%",
                                      "%0TH%:%0M%:%0S%", "%0TM%Min %0S%Sec LEFT !"};
// Only the last format differs from the English list.
const std::vector<QString> JAPANESE = {"%0TM%:%0S%", "%0TM%:%0S%/R%R%", "%0TM%:%0S%/P%0ETM%:%0ES%",
                                       "%0TH%:%0M%:%0S%",
                                       QString::fromUtf8("\u3042\u3068 %0TM%\u5206 %0S%\u79d2")};

// A line feed ends a row: "a\n" is one row, and "\n" alone is one empty row. An empty string has
// no row at all and gets the fallback format, whatever the language. Only the feed splits, so a
// carriage return before it stays in the row.
const LoadCase LOAD_CASES[] = {
    {"AbsentBuiltIn", std::nullopt, 0, ENGLISH},
    {"AbsentEnglish", std::nullopt, 1033, ENGLISH},
    {"AbsentJapanese", std::nullopt, 1041, JAPANESE},
    {"Empty", QString(""), 1041, {"%0H%:%0M%:%0S%"}},
    {"EmptyLineKept", QString("a\n\nb"), 0, {"a", "", "b"}},
    {"TrailingFeedAddsNothing", QString("a\n"), 0, {"a"}},
    {"LeadingFeed", QString("\na"), 0, {"", "a"}},
    {"OnlyAFeed", QString("\n"), 0, {""}},
    {"CarriageReturnsStay", QString("a\r\nb"), 0, {"a\r", "b"}},
};

class LoadTest : public DisplayFormatListTest, public ::testing::WithParamInterface<LoadCase>
{
};

}  // namespace

TEST_P(LoadTest, SplitsTheStoredList)
{
    const LoadCase& c = GetParam();
    // In the absent cases nothing is written, so the load has to take the default list of the
    // language.
    if (c.stored)
        profile.WriteProfileString(SECTION, "DISPLAY_FORMATS", *c.stored);
    list.LoadDisplayFormats(profile, c.languageId);
    EXPECT_THAT(std::vector<QString>(list.Formats().begin(), list.Formats().end()),
                ElementsAreArray(c.formats));
    // Loading again replaces the list.
    list.LoadDisplayFormats(profile, c.languageId);
    EXPECT_EQ(list.GetDisplayFormatCount(), static_cast<int>(c.formats.size()));
}

INSTANTIATE_TEST_SUITE_P(Stored, LoadTest, ::testing::ValuesIn(LOAD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayFormatListTest, IndexOutsideTheListShowsTheFirstFormat)
{
    list.LoadDisplayFormats(profile, 0);
    // 754,000 ms is 12 min 34 s: "12:34" in the first format and "00:12:34" in the one at index 3,
    // so the text tells which was used.
    Set(754000);
    // 5 is the first index past the five formats. Loading turns any of these into 0.
    for (int stored : {7, 5, -1}) {
        profile.WriteProfileInt(SECTION, "DISPLAY_FORMAT_INDEX", stored);
        list.LoadDisplayFormatIndex(profile);
        EXPECT_EQ(list.GetDisplayFormatIndex(), 0) << stored;
    }
    profile.WriteProfileInt(SECTION, "DISPLAY_FORMAT_INDEX", 3);
    list.LoadDisplayFormatIndex(profile);
    EXPECT_EQ(list.GetDisplayFormatIndex(), 3);
    EXPECT_EQ(Text(), "00:12:34");

    // An index set from outside the list still shows the first format.
    for (int index : {5, 99, -3}) {
        list.SetDisplayFormatIndex(index);
        EXPECT_EQ(Text(), "12:34") << index;
    }
    list.SetDisplayFormatIndex(4);
    EXPECT_TRUE(list.SaveDisplayFormatIndex(profile));
    EXPECT_EQ(profile.GetProfileInt(SECTION, "DISPLAY_FORMAT_INDEX", -1), 4);

    // Asking for a format by index has no fallback to the first one: outside the list the result
    // is null, and the caller must test it.
    EXPECT_EQ(list.GetDisplayFormat(-1), nullptr);
    EXPECT_EQ(list.GetDisplayFormat(5), nullptr);
    ASSERT_NE(list.GetDisplayFormat(4), nullptr);
    EXPECT_EQ(*list.GetDisplayFormat(4), "%0TM%Min %0S%Sec LEFT !");
}

TEST_F(DisplayFormatListTest, NextDisplayFormatWrapsRound)
{
    list.LoadDisplayFormats(profile, 0);
    list.SetDisplayFormatIndex(3);
    list.NextDisplayFormat();
    EXPECT_EQ(list.GetDisplayFormatIndex(), 4);
    list.NextDisplayFormat();
    EXPECT_EQ(list.GetDisplayFormatIndex(), 0);
    list.SetDisplayFormatIndex(42);  // shows the first, so the next is the second
    list.NextDisplayFormat();
    EXPECT_EQ(list.GetDisplayFormatIndex(), 1);

    // This replaces the five loaded formats with a single one, so the next format is the same
    // again.
    list.SetDisplayFormats("only");
    list.SetDisplayFormatIndex(0);
    list.NextDisplayFormat();
    EXPECT_EQ(list.GetDisplayFormatIndex(), 0);
}

TEST_F(DisplayFormatListTest, EmptyListShowsTheFallbackFormat)
{
    Set(3725000);
    // No list has been loaded here. The text still comes out with hours, as 3,725,000 ms is 1 h 2
    // min 5 s, and stepping on leaves the index at 0.
    EXPECT_EQ(list.GetDisplayFormatCount(), 0);
    EXPECT_EQ(Text(), "01:02:05");
    list.NextDisplayFormat();
    EXPECT_EQ(list.GetDisplayFormatIndex(), 0);
}

TEST_F(DisplayFormatListTest, TextUsesTheEngineOfTheCount)
{
    list.LoadDisplayFormats(profile, 0);
    list.SetDisplayFormatIndex(1);
    Set(10000);
    Start(COUNT_MODE_REPEAT);
    // 25 s over rounds of 10 s is two full rounds and 5 s of the third, so 5 s are left and the
    // repeat count is 2. The elapsed time runs on over all rounds to 25 s.
    RunFor(25000);
    EXPECT_EQ(Text(), "00:05/R2");
    list.SetDisplayFormatIndex(2);
    EXPECT_EQ(Text(), "00:05/P00:25");
}

TEST_F(DisplayFormatListTest, PanelColorsFromTheSettings)
{
    // With nothing stored the panel is black on white.
    list.LoadPanelColors(profile);
    EXPECT_EQ(list.GetPanelFontColor(), 0u);
    EXPECT_EQ(list.GetPanelBackgroundColor(), 0xFFFFFFu);
    profile.WriteProfileInt(SECTION, "PANEL_COLOR_FONT", 0x123456);
    profile.WriteProfileInt(SECTION, "PANEL_COLOR_BACKGROUND", 0x0000FF);
    list.LoadPanelColors(profile);
    EXPECT_EQ(list.GetPanelFontColor(), 0x123456u);
    EXPECT_EQ(list.GetPanelBackgroundColor(), 0x0000FFu);
    // Only the colour bytes count: black above 0xFFFFFF stays black, not white.
    profile.WriteProfileInt(SECTION, "PANEL_COLOR_FONT", int(0xFF000000u));
    list.LoadPanelColors(profile);
    EXPECT_EQ(list.GetPanelFontColor(), 0u);
}
