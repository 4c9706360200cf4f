// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the Customize Times dialog without a window: what a typed count keeps, what a
// unit replaces, and that OK writes all four presets of one set only.
#include "settings/CustomTimeSet.h"

#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "settings/SettingNames.h"

#include <gtest/gtest.h>

using namespace SettingNames;

namespace {

// Checks how a set of four presets turns typed text and stored numbers into one packed value each,
// with the count in the upper 16 bits and the unit in the low four. Text goes through CountOfText
// and is held to what 16 bits can carry; stored numbers are cleaned or replaced in Load. Edits
// then change one half of the value at a time, and Save writes the set under its own family of
// names. Each test with a store loads the set before editing it.
TEST(CustomTimeSetTest, TypedCountIsItsLeadingNumberHeldToTheRange)
{
    const struct
    {
        const char* text;
        uint32_t count;
    } cases[] = {
        {"", 0},          {"abc", 0},       {"7", 7},           {"65535", 65535},
        {"65536", 65535}, {"70000", 65535}, {"9999999", 65535}, {"12abc", 12},
        {"  42", 42},     {"+9", 9},        {"-1", 0},          {"-5", 0},
    };
    // A negative number ends at 0 instead of wrapping round to a large count, and one above 65535
    // stays at 65535.
    for (const auto& c : cases) {
        EXPECT_EQ(CCustomTimeSet::CountOfText(QString::fromLatin1(c.text)), c.count) << c.text;
    }
    // Far past any integer type.
    EXPECT_EQ(CCustomTimeSet::CountOfText(QString(38, u'9')), 65535u);
    // The digits end at the letter, so this is still a leading number, only one far too long to
    // convert directly.
    EXPECT_EQ(CCustomTimeSet::CountOfText(QString(100000, u'1') + u'x'), 65535u);
}

TEST(CustomTimeSetTest, StoredValuesThatAreNoPresetTimeLoadAsTheDefault)
{
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CProfile profile(*store, PROFILE_ROOT);
    // In order: unit 8, a count of 0 and unit 0, which all load as the default of their index,
    // then a valid preset with stray bits. The last keeps its own count 5 instead of the default
    // 10, which shows that it was cleaned and not replaced.
    const uint32_t stored[] = {0x12345678, 0x00000002, 0x00050000, 0x0005FFF2};
    for (int i = 0; i < 4; ++i)
        profile.WriteProfileInt(SETTINGS_SECTION, SnoozeCustomValueName(i), int(stored[i]));
    CCustomTimeSet set(CCustomTimeSet::Set::SnoozeIntervals);
    set.Load(profile);
    const uint32_t expected[] = {0x00010002, 0x00030002, 0x00050002, 0x00050002};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(set.At(i).value, expected[i]) << i;
    EXPECT_EQ(set.FirstWithoutCount(), -1);
    // A count of 0 is refused when loaded but may stand while editing, so FirstWithoutCount has to
    // find it: empty text makes index 1 the first such preset.
    set.SetCountText(1, QString());
    EXPECT_EQ(set.FirstWithoutCount(), 1);
}

TEST(CustomTimeSetTest, CountKeepsTheUnitAndUnitKeepsTheCount)
{
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CProfile profile(*store, PROFILE_ROOT);
    // Bits 4-15 set by someone else are dropped as the value is read.
    profile.WriteProfileInt(SETTINGS_SECTION, "BUTTON_CUSTOM1_VALUE", 0x0005FFF2);
    CCustomTimeSet set(CCustomTimeSet::Set::Buttons);
    set.Load(profile);
    ASSERT_EQ(set.At(1).value, 0x00050002u);

    // 70000 is held to 65535, which is 0xFFFF in the upper half, while unit 2 below it stays:
    // 0xFFFF0002.
    set.SetCountText(1, QStringLiteral("70000"));
    EXPECT_EQ(set.At(1).value, 0xFFFF0002u);
    set.SetUnit(1, 3);
    EXPECT_EQ(set.At(1).value, 0xFFFF0003u);
    set.SetCountText(1, QString());
    EXPECT_EQ(set.At(1).value, 0x00000003u);
    // Indexes outside the set change nothing and read as an empty preset.
    set.SetCountText(4, QStringLiteral("5"));
    set.SetLabel(-1, QStringLiteral("x"));
    EXPECT_EQ(set.At(4).value, 0u);
    EXPECT_TRUE(set.At(-1).label.isEmpty());
}

TEST(CustomTimeSetTest, SaveWritesAllFourPresetsOfItsSetOnly)
{
    CResources::SetCurrent(CResourceModule::Builtin());
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CProfile profile(*store, PROFILE_ROOT);
    CCustomTimeSet snooze(CCustomTimeSet::Set::SnoozeIntervals);
    snooze.Load(profile);
    snooze.SetCountText(2, QStringLiteral("2"));
    snooze.SetUnit(2, 3);
    snooze.SetAutomatic(3, false);
    snooze.SetLabel(3, QStringLiteral("Nap"));
    EXPECT_EQ(snooze.AutomaticLabel(2), QStringLiteral("Snooze(2 Hr.)"));
    ASSERT_TRUE(snooze.Save(profile));

    const auto read = [&](const QString& name) {
        // The odd default stands for "not stored". It can't be confused with a flag of 0 or 1 or
        // with a preset.
        return profile.GetProfileInt(SETTINGS_SECTION, name, -12345);
    };
    // Only index 2 was edited, to count 2 and unit 3: 2 * 65536 + 3 = 0x00020003. The others are
    // the defaults, written out although nothing changed them.
    const uint32_t expected[] = {0x00010002, 0x00030002, 0x00020003, 0x000A0002};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(uint32_t(read(SnoozeCustomValueName(i))), expected[i]) << i;
        EXPECT_EQ(read(SnoozeCustomAutoFlagName(i)), i == 3 ? 0 : 1) << i;
        EXPECT_EQ(read(ButtonCustomValueName(i)), -12345) << "button " << i << " written";
    }
    EXPECT_EQ(profile.GetProfileString(SETTINGS_SECTION, SnoozeCustomLabelName(3)),
              QStringLiteral("Nap"));

    // A second object has to get the changes from the store, so this covers Load as the reverse of
    // Save.
    CCustomTimeSet again(CCustomTimeSet::Set::SnoozeIntervals);
    again.Load(profile);
    EXPECT_EQ(again.At(2).value, 0x00020003u);
    EXPECT_FALSE(again.At(3).automatic);
}

}  // namespace
