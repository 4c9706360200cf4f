// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CountSettings.h"

#include <algorithm>

#include "platform/store/Profile.h"
#include "settings/CustomTime.h"
#include "settings/SettingNames.h"

namespace {

// Builds the count's options from the profile, each setting falling back to its own default when
// it is not stored. Single values go through one helper that pairs a setting's name with its
// default, and the flags count any number but 0 as on. Snooze presets take a second path: the
// packed value is loaded first, then the label and the duration are both derived from it.
int ReadSetting(const CProfile& profile, const SettingNames::IntSetting& setting)
{
    return profile.GetProfileInt(QLatin1String(SettingNames::SETTINGS_SECTION),
                                 QLatin1String(setting.name), setting.defaultValue);
}

}  // namespace

CountOptions ReadCountOptions(const CProfile& profile)
{
    using namespace SettingNames;
    CountOptions options;
    options.playNoSuspend = ReadSetting(profile, PLAY_NO_SUSPEND) != 0;
    options.playBackLightOff = ReadSetting(profile, PLAY_BACK_LIGHT_OFF) != 0;
    options.countAfterFormat = static_cast<uint32_t>(ReadSetting(profile, COUNT_AFTER_FORMAT));
    options.resetUpCount = ReadSetting(profile, RESET_UPCOUNT) != 0;
    const int missedAfter = ReadSetting(profile, MISSED_AFTER_MINUTES);
    // Zero and negative minutes give 0 before the cast, which would turn a negative number into a
    // huge one. The cap applies to the minutes, before the conversion: 5 becomes 300000.
    options.missedAfterMs =
        missedAfter <= 0 ? 0 : uint32_t(std::min(missedAfter, CountOptions::MISSED_AFTER_MAX_MIN)) * 60000u;
    for (int index = 0; index < CountOptions::SNOOZE_PRESETS; ++index) {
        uint32_t value = 0;
        QString label;
        bool automatic = true;
        LoadCustomTime(profile, index, false, value, label, automatic);
        SnoozePreset& preset = options.snoozePresets[static_cast<size_t>(index)];
        preset.label = CustomTimeShownLabel(false, value, label, automatic);
        preset.durationMs = CustomTimeDuration(value);
    }
    return options;
}
