// SPDX-License-Identifier: GPL-3.0-or-later
// The General options without a window: defaults, what is written back, the Minus Value list.
#include "settings/GeneralOptions.h"

#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "settings/SettingNames.h"

#include <gtest/gtest.h>

using namespace SettingNames;

namespace {

// Loads the General options from an in-memory store, saves them back and checks the fixed list
// that names the marks for a count below zero. The options are plain fields: Load fills them, the
// caller changes them, and Save writes them all. Numbers without a list entry therefore survive a
// load and save unchanged.
TEST(GeneralOptionsTest, EmptyStoreGivesTheDefaultsAndSaveWritesAllTen)
{
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CProfile profile(*store, PROFILE_ROOT);
    CGeneralOptions options;
    options.Load(profile);
    EXPECT_EQ(options.playNoSuspend, 0);
    EXPECT_EQ(options.playBackLightOff, 0);
    EXPECT_EQ(options.playFullScreen, 0);
    EXPECT_EQ(options.playUseOwnVolume, 1);
    EXPECT_EQ(options.restoreStartTime, 1);
    EXPECT_EQ(options.resetUpcount, 1);
    EXPECT_EQ(options.countAfterFormat, 128);
    EXPECT_EQ(options.snoozeMode, 0);
    EXPECT_EQ(options.missedAfterMinutes, 10);
    EXPECT_EQ(options.countingNotice, 1);

    // Values the dialog has no control for, or no list entry, go back as they came.
    profile.WriteProfileInt(SETTINGS_SECTION, SNOOZE_MODE.name, 77);
    // 3 has no entry in the Minus Value list, as the next test shows, so mapping it through a list
    // index would lose it.
    profile.WriteProfileInt(SETTINGS_SECTION, COUNT_AFTER_FORMAT.name, 3);
    options.Load(profile);
    options.playFullScreen = 1;
    ASSERT_TRUE(options.Save(profile));
    const QStringList names = store->ValueNames(profile.SectionKey(SETTINGS_SECTION));
    EXPECT_EQ(names.size(), 10) << names.join(u',').toStdString();
    const auto read = [&](const IntSetting& setting) {
        // A value that was not written reads as -1, which none of the expectations below accept.
        return profile.GetProfileInt(SETTINGS_SECTION, setting.name, -1);
    };
    EXPECT_EQ(read(SNOOZE_MODE), 77);
    EXPECT_EQ(read(COUNT_AFTER_FORMAT), 3);
    EXPECT_EQ(read(PLAY_FULL_SCREEN), 1);
    EXPECT_EQ(read(PLAY_USE_OWN_VOLUME), 1);
    EXPECT_EQ(read(RESET_UPCOUNT), 1);
}

TEST(GeneralOptionsTest, MinusValueListHoldsSixMarksInItsOrder)
{
    CResources::SetCurrent(CResourceModule::Builtin());
    // Each mark is followed by its red variant, which adds 0x80: 1 is the minus sign, 0x81 = 129
    // the same in red. The position in this order is the list index, so the order is part of the
    // check.
    const int values[] = {0, 0x80, 1, 0x81, 2, 0x82};
    const char* texts[] = {"(None)",           "Red Characters", "Minus Sign",
                           "Minus Sign + Red", "Bracket",        "Bracket + Red"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(CGeneralOptions::MINUS_VALUES[size_t(i)].value, values[i]);
        EXPECT_EQ(CGeneralOptions::MinusValueText(CGeneralOptions::MINUS_VALUES[size_t(i)]),
                  QString::fromLatin1(texts[i]));
        EXPECT_EQ(CGeneralOptions::MinusValueIndex(values[i]), i);
    }
    EXPECT_EQ(CGeneralOptions::MinusValueIndex(3), -1);
    // 384 has 0x80 in its low byte, so a lookup that cut the number to a byte would wrongly find
    // index 1.
    EXPECT_EQ(CGeneralOptions::MinusValueIndex(128 + 256), -1);
}

}  // namespace
