// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingNames.h"

#include "platform/store/Profile.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace SettingNames;

namespace {

// Pins the key paths, value names and defaults that settings are stored under. The name builders
// are compared with literal strings, then the tables of integer and string settings are read
// through a profile over an empty in-memory store, where the default passed in has to come back.
// The spellings are exact because a renamed value no longer finds what was stored under its old
// name.
TEST(SettingNamesTest, ActionRecordPathsUseTheDisplayNameAndApp)
{
    EXPECT_EQ(EndActionKeyPath(), QStringLiteral("Software\\OLVAN App\\Tavrel\\DefaultEndAction"));
    EXPECT_EQ(CheckPointActionKeyPath(),
              QStringLiteral("Software\\OLVAN App\\Tavrel\\DefaultChkPntAction"));
    EXPECT_EQ(FormatActionKeyPath(QStringLiteral("A\\%s\\B"), QStringLiteral("Other")),
              QStringLiteral("A\\Other\\B"));
    // A doubled percent sign collapses to one, and without a second argument the application name
    // fills the %s.
    EXPECT_EQ(FormatActionKeyPath(QStringLiteral("100%%\\%s")), QStringLiteral("100%\\Tavrel"));

    // Formats that cannot be filled give an empty path: the record is then neither loaded
    // nor saved.
    for (const char* bad :
         {"Software\\no name", "%s\\%s", "%d\\x", "%s\\%n", "Software\\%s\\%", ""}) {
        EXPECT_TRUE(FormatActionKeyPath(QLatin1String(bad)).isEmpty()) << bad;
    }
}

TEST(SettingNamesTest, NumberedFamiliesAndTheirDefaults)
{
    EXPECT_EQ(ButtonCustomValueName(0), QStringLiteral("BUTTON_CUSTOM0_VALUE"));
    EXPECT_EQ(ButtonCustomLabelName(3), QStringLiteral("BUTTON_CUSTOM3_LABEL"));
    EXPECT_EQ(ButtonCustomAutoFlagName(2), QStringLiteral("BUTTON_CUSTOM2_AUTOFLAG"));
    EXPECT_EQ(SnoozeCustomValueName(1), QStringLiteral("SNOOZE_CUSTOM1_VALUE"));
    EXPECT_EQ(SnoozeCustomLabelName(0), QStringLiteral("SNOOZE_CUSTOM0_LABEL"));
    EXPECT_EQ(SnoozeCustomAutoFlagName(3), QStringLiteral("SNOOZE_CUSTOM3_AUTOFLAG"));
    EXPECT_EQ(LedPatternNameName(1), QStringLiteral("LED_PATTERN_NAME1"));
    EXPECT_EQ(LedPatternDataName(4), QStringLiteral("LED_PATTERN_DATA4"));
    EXPECT_EQ(CustomColorName(5), QStringLiteral("CUSTOM_COLOR5"));

    // The upper 16 bits hold the count and the low bits the unit: 0x000A0001 is count 10 with unit
    // 1. Both arrays have four entries, so they must grow together with CUSTOM_TIME_COUNT.
    const uint32_t buttons[] = {0x00010001, 0x000A0001, 0x00010002, 0x000A0002};
    const uint32_t snoozes[] = {0x00010002, 0x00030002, 0x00050002, 0x000A0002};
    for (int n = 0; n < CUSTOM_TIME_COUNT; ++n) {
        EXPECT_EQ(ButtonCustomValueDefault(n), buttons[n]) << n;
        EXPECT_EQ(SnoozeCustomValueDefault(n), snoozes[n]) << n;
    }
    // An index outside 0 to 3 is no error: it gives count 10 with unit 2, the same value as index
    // 3.
    for (int n : {-1, 4, 100}) {
        EXPECT_EQ(ButtonCustomValueDefault(n), 0x000A0002u) << n;
        EXPECT_EQ(SnoozeCustomValueDefault(n), 0x000A0002u) << n;
    }
}

TEST(SettingNamesTest, EmptyStoreReadsEveryDefaultAndNamesAreDistinct)
{
    auto store = CRegistryStore::OpenInMemory();
    CProfile profile(*store, PROFILE_ROOT);
    EXPECT_EQ(profile.SectionKey(SETTINGS_SECTION),
              QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS"));

    QSet<QString> names;
    for (const IntSetting& setting : INT_SETTINGS) {
        EXPECT_EQ(profile.GetProfileInt(SETTINGS_SECTION, setting.name, setting.defaultValue),
                  setting.defaultValue)
            << setting.name;
        // Registry value names ignore case, so two names that differ in case alone would share one
        // stored value. Folding makes them collide in the set.
        names.insert(QString::fromLatin1(setting.name).toCaseFolded());
    }
    for (const StringSetting& setting : STRING_SETTINGS) {
        EXPECT_EQ(profile.GetProfileString(SETTINGS_SECTION, setting.name, setting.defaultValue),
                  QLatin1String(setting.defaultValue))
            << setting.name;
        names.insert(QString::fromLatin1(setting.name).toCaseFolded());
    }
    // A name used twice, within one table or across both, is inserted once and leaves the set
    // smaller than the sum of the tables.
    EXPECT_EQ(names.size(), qsizetype(std::size(INT_SETTINGS) + std::size(STRING_SETTINGS)));

    // The first-start marker is a default no stored name can be.
    EXPECT_EQ(profile.GetProfileString(SETTINGS_SECTION, LedPatternNameName(1), FIRST_START_MARKER),
              QStringLiteral("\t\n\r\t"));
    // Reading a default must not write it: after all these reads the store still has no key.
    EXPECT_TRUE(store->Keys().isEmpty());
}

}  // namespace
