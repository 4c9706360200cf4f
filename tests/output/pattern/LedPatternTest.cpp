// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/LedPattern.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "res/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Steps = std::vector<std::pair<int, int>>;

// Turns steps into plain pairs, which compare with == as whole lists and which googletest prints
// in full when a case fails.
Steps ToPairs(const std::vector<PatternStep>& steps)
{
    Steps pairs;
    for (const PatternStep& step : steps)
        pairs.emplace_back(step.state, step.duration);
    return pairs;
}

// The expected steps are pairs of state and duration in ms; a duration of -1 marks the last state,
// which has no length.
struct ParseCase
{
    const char* text;
    Steps steps;
};

class ParsePatternTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParsePatternTest, GivesTheSteps)
{
    EXPECT_EQ(ToPairs(LedPattern::ParsePattern(QString::fromLatin1(GetParam().text))),
              GetParam().steps)
        << GetParam().text;
}

// The first number is the unit in ms, followed by pairs of state and time. A step lasts until the
// next entry's time: in "500,1,0,0,5" that is (5 - 0) * 500 = 2500, and the last entry gets -1.
// The product is kept in 16 signed bits, so 1000 * 40 = 40000 becomes 40000 - 65536 = -25536. The
// numbers wrap as well: 65636 reads as 100, giving 500 for five units, and 4294967396 is 2^32 +
// 100 and reads as 100 too.
INSTANTIATE_TEST_SUITE_P(
    Strings, ParsePatternTest,
    ::testing::Values(
        ParseCase{"500,1,0,0,5", {{1, 2500}, {0, -1}}},
        // The last entry has no length; a trailing state without its time is ignored.
        ParseCase{"1000,1,0", {{1, -1}}}, ParseCase{"1000,1,0,0", {{1, -1}}},
        // Empty pieces read 0.
        ParseCase{"100,,3", {{0, -1}}}, ParseCase{"", {}}, ParseCase{"   ", {}},
        ParseCase{"250", {}}, ParseCase{",", {}},
        // Blanks around the string and the pieces, a closing comma, a sign, trailing junk.
        ParseCase{"  500 , 1 , 0 , 0 , 5 ,  ", {{1, 2500}, {0, -1}}},
        ParseCase{"10,1,0,0,+3", {{1, 30}, {0, -1}}}, ParseCase{"10,1,0,0,3ms", {{1, 30}, {0, -1}}},
        ParseCase{"10,x,0,2,5", {{0, 50}, {2, -1}}},
        // States other than 0 count as on and are kept as they are.
        ParseCase{"100,7,0,0,2", {{7, 200}, {0, -1}}},
        // Times that go backwards give a negative duration (no pause), durations wrap at
        // 16 bits, and so do the numbers themselves.
        ParseCase{"100,1,5,0,2", {{1, -300}, {0, -1}}},
        ParseCase{"1000,1,0,0,40", {{1, -25536}, {0, -1}}},
        ParseCase{"1000,1,0,0,33", {{1, 33000 - 65536}, {0, -1}}},
        ParseCase{"65636,1,0,0,5", {{1, 500}, {0, -1}}},
        ParseCase{"4294967396,1,0,0,1", {{1, 100}, {0, -1}}},
        ParseCase{"-5,1,0,0,1", {{1, -5}, {0, -1}}}));

// The four factory patterns and the steps they stand for.
TEST(DefaultPatternsTest, DataGivesTheDocumentedSteps)
{
    // Written out by hand, so a change to either the stored strings or the parser shows up. The
    // second and fourth patterns end in two off steps: the timed one keeps a gap before the next
    // pass, since the final -1 step adds no pause. The fourth is thus eight flashes of 100 ms with
    // equal gaps, 1600 ms per pass.
    const Steps expected[LedPattern::SLOT_COUNT] = {
        {{1, 2500}, {0, -1}},
        {{1, 250}, {0, 250}, {1, 250}, {0, 250}, {1, 250}, {0, 250}, {0, -1}},
        {{1, 750},
         {0, 150},
         {1, 150},
         {0, 150},
         {1, 150},
         {0, 750},
         {1, 750},
         {0, 150},
         {1, 150},
         {0, 150},
         {1, 150},
         {0, -1}},
        {{1, 100},
         {0, 100},
         {1, 100},
         {0, 100},
         {1, 100},
         {0, 100},
         {1, 100},
         {0, 100},
         {1, 100},
         {0, 100},
         {1, 100},
         {0, 100},
         {1, 100},
         {0, 100},
         {1, 100},
         {0, 100},
         {0, -1}},
    };
    // Slots count from 1, the array from 0.
    for (int slot = 1; slot <= LedPattern::SLOT_COUNT; ++slot)
        EXPECT_EQ(ToPairs(LedPattern::ParsePattern(LedPattern::DefaultPatternData(slot))),
                  expected[slot - 1])
            << "slot " << slot;
}

class PatternStoreTest : public ::testing::Test
{
protected:
    // The current resource module is shared by the whole process. Without putting the built-in one
    // back, the test that swaps it would leave later tests without their strings.
    void TearDown() override { CResources::SetCurrent(CResourceModule::Builtin()); }

    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    CProfile m_profile{*m_store, QStringLiteral("Software\\OLVAN APP\\Tavrel")};
    const QString m_section = QStringLiteral("SETTINGS");
};

TEST_F(PatternStoreTest, WritesTheFourDefaultSlots)
{
    ASSERT_TRUE(LedPattern::WriteDefaultPatterns(m_profile));
    for (int slot = 1; slot <= LedPattern::SLOT_COUNT; ++slot) {
        // Name n is looked up as IDS_INTERVAL_HEADER + n, so the ids of the four names have to
        // follow the header without a gap and in slot order.
        EXPECT_EQ(
            m_profile.GetProfileString(m_section, QStringLiteral("LED_PATTERN_NAME%1").arg(slot)),
            LoadResString(IDS_INTERVAL_HEADER + slot))
            << slot;
        EXPECT_EQ(
            m_profile.GetProfileString(m_section, QStringLiteral("LED_PATTERN_DATA%1").arg(slot)),
            LedPattern::DefaultPatternData(slot));
        EXPECT_EQ(ToPairs(LedPattern::LoadPattern(m_profile, slot)),
                  ToPairs(LedPattern::ParsePattern(LedPattern::DefaultPatternData(slot))));
    }
    // The loop compares stored names with LoadResString itself; this makes sure that the resources
    // do deliver text.
    EXPECT_FALSE(LoadResString(IDS_PATTERN_LONG_ONCE).isEmpty());
}

TEST_F(PatternStoreTest, NamesFallBackWhenTheStringsAreMissing)
{
    // A module on a folder that does not exist has no strings, so the names become "Pattern 1" to
    // "Pattern 4" and no slot is left unnamed.
    CResources::SetCurrent(std::make_shared<CResourceModule>(QStringLiteral("/nonexistent")));
    LedPattern::WriteDefaultPatterns(m_profile);
    for (int slot = 1; slot <= LedPattern::SLOT_COUNT; ++slot)
        EXPECT_EQ(
            m_profile.GetProfileString(m_section, QStringLiteral("LED_PATTERN_NAME%1").arg(slot)),
            QStringLiteral("Pattern %1").arg(slot));
}

TEST_F(PatternStoreTest, EmptyMissingOrUnknownSlotsGiveNoSteps)
{
    m_profile.WriteProfileString(m_section, QStringLiteral("LED_PATTERN_DATA1"),
                                 QStringLiteral(" \t"));
    // Slot 1 holds nothing but blanks and slot 2 was never written; both read as a pattern without
    // steps.
    EXPECT_TRUE(LedPattern::LoadPattern(m_profile, 1).empty());
    EXPECT_TRUE(LedPattern::LoadPattern(m_profile, 2).empty());
    m_profile.WriteProfileString(m_section, QStringLiteral("LED_PATTERN_DATA5"),
                                 QStringLiteral("1,1,0"));
    // The text in slot 5 would parse to one step, so the empty result comes from the slot number,
    // which must lie between 1 and SLOT_COUNT.
    EXPECT_TRUE(LedPattern::LoadPattern(m_profile, 5).empty());
    EXPECT_TRUE(LedPattern::LoadPattern(m_profile, 0).empty());
    // A value of another type reads as missing.
    m_store->WriteDword(m_profile.SectionKey(m_section), QStringLiteral("LED_PATTERN_DATA3"), 5);
    EXPECT_TRUE(LedPattern::LoadPattern(m_profile, 3).empty());
}

}  // namespace
