// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/GeneralOptions.h"

#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "settings/SettingNames.h"

#include <algorithm>

using namespace SettingNames;

void CGeneralOptions::Load(const CProfile& profile)
{
    // Name and default come from the same IntSetting, so an absent value takes the default
    // belonging to its own name. Save writes through the same constants, which keeps both
    // directions on the same keys.
    const auto read = [&profile](const IntSetting& setting) {
        return profile.GetProfileInt(SETTINGS_SECTION, setting.name, setting.defaultValue);
    };
    playNoSuspend = read(PLAY_NO_SUSPEND);
    playBackLightOff = read(PLAY_BACK_LIGHT_OFF);
    playFullScreen = read(PLAY_FULL_SCREEN);
    playUseOwnVolume = read(PLAY_USE_OWN_VOLUME);
    restoreStartTime = read(RESTORE_START_TIME);
    resetUpcount = read(RESET_UPCOUNT);
    countAfterFormat = read(COUNT_AFTER_FORMAT);
    snoozeMode = read(SNOOZE_MODE);
    // This is the one value limited on reading: a stored -5 becomes 0, and one above the maximum
    // becomes the maximum. The others are taken as they are stored.
    missedAfterMinutes = std::clamp(read(MISSED_AFTER_MINUTES), 0, MISSED_AFTER_MAX_MINUTES);
    countingNotice = read(COUNTING_NOTICE);
}

bool CGeneralOptions::Save(CProfile& profile) const
{
    bool ok = true;
    const auto write = [&profile, &ok](const IntSetting& setting, int value) {
        // The write stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, the first failure would skip all later settings. One failed write is enough
        // to make the result false.
        ok = profile.WriteProfileInt(SETTINGS_SECTION, setting.name, value) && ok;
    };
    write(PLAY_FULL_SCREEN, playFullScreen);
    write(PLAY_NO_SUSPEND, playNoSuspend);
    write(PLAY_BACK_LIGHT_OFF, playBackLightOff);
    write(PLAY_USE_OWN_VOLUME, playUseOwnVolume);
    write(SNOOZE_MODE, snoozeMode);
    write(COUNT_AFTER_FORMAT, countAfterFormat);
    write(RESTORE_START_TIME, restoreStartTime);
    write(RESET_UPCOUNT, resetUpcount);
    write(MISSED_AFTER_MINUTES, missedAfterMinutes);
    write(COUNTING_NOTICE, countingNotice);
    return ok;
}

QString CGeneralOptions::MinusValueText(const MinusValue& entry)
{
    // The fallback is read as Latin-1, one byte per character, so its text must stay within that
    // set.
    return LoadResString(entry.stringId, QLatin1String(entry.fallback));
}

int CGeneralOptions::MinusValueIndex(int value)
{
    for (size_t i = 0; i < MINUS_VALUES.size(); ++i) {
        if (MINUS_VALUES[i].value == value)
            return int(i);
    }
    // No table entry has this value, so callers must test for -1 before using the result as an
    // index. Where values repeat, the first entry is returned.
    return -1;
}
