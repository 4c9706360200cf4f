// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CountSettings.h"
#include "res/ResourceIds.h"

#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how the count options are read from the SETTINGS section of a profile kept in memory. The
// tests first read an empty store for the defaults, then write values and read again; the options
// are a snapshot, so a write shows up only in a later ReadCountOptions. Labels made from a
// preset's time depend on the current resources, which are set to the built-in ones before each
// test.
class CountSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { CResources::SetCurrent(CResourceModule::Builtin()); }

    void WriteInt(const char* name, int value)
    {
        profile.WriteProfileInt(QStringLiteral("SETTINGS"), QString::fromLatin1(name), value);
    }

    // Declared before the profile that refers to it, so it is built first and outlives it.
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CProfile profile{*store, QStringLiteral("Software\\OLVAN APP\\Tavrel")};
};

}  // namespace

TEST_F(CountSettingsTest, OptionsHaveTheirDefaultsAndFollowTheStore)
{
    CountOptions options = ReadCountOptions(profile);
    EXPECT_FALSE(options.playNoSuspend);
    EXPECT_FALSE(options.playBackLightOff);
    EXPECT_TRUE(options.resetUpCount);
    EXPECT_EQ(options.countAfterFormat, 128u);

    WriteInt("PLAY_NO_SUSPEND", 1);
    WriteInt("PLAY_BACK_LIGHT_OFF", 1);
    WriteInt("RESET_UPCOUNT", 0);
    WriteInt("COUNT_AFTER_FORMAT", 0x81);
    options = ReadCountOptions(profile);
    EXPECT_TRUE(options.playNoSuspend);
    EXPECT_TRUE(options.playBackLightOff);
    EXPECT_FALSE(options.resetUpCount);
    EXPECT_EQ(options.countAfterFormat, 0x81u);
}

TEST_F(CountSettingsTest, SnoozePresetsCarryTheirShownLabelsAndLengths)
{
    const CountOptions defaults = ReadCountOptions(profile);
    // One, three, five and ten minutes in milliseconds.
    const uint32_t lengths[] = {60000, 180000, 300000, 600000};
    for (int i = 0; i < CountOptions::SNOOZE_PRESETS; ++i)
        EXPECT_EQ(defaults.snoozePresets[i].durationMs, lengths[i]) << i;
    // The expected label is built from the same string resource, so the check does not depend on
    // its wording.
    EXPECT_EQ(defaults.snoozePresets[0].label,
              LoadResString(IDS_SNOOZE_LABEL_MINUTES, "%d M").replace("%d", "1"));

    // A fixed label is shown as it stands, whatever the time.
    WriteInt("SNOOZE_CUSTOM3_AUTOFLAG", 0);
    profile.WriteProfileString(QStringLiteral("SETTINGS"), QStringLiteral("SNOOZE_CUSTOM3_LABEL"),
                               QStringLiteral("Tea time"));
    // The upper 16 bits hold the count and the low bits the unit, 3 for hours: 2 times 3600000 ms
    // is 7200000.
    WriteInt("SNOOZE_CUSTOM3_VALUE", 0x00020003);  // 2 hours
    const CountOptions options = ReadCountOptions(profile);
    EXPECT_EQ(options.snoozePresets[3].label, "Tea time");
    EXPECT_EQ(options.snoozePresets[3].durationMs, 7200000u);
}
