// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CustomTime.h"

#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/store/Profile.h"
#include "res/ResourceIds.h"
#include "settings/SettingNames.h"

using namespace SettingNames;

namespace {

// Turns a preset's packed count and unit into its stored values, its duration and its label.
// Loading replaces a value without a valid unit and count by the default, while saving writes what
// it is given, so a bad value is caught at the next load and not when it is stored. Duration and
// label both check the unit's range first, because they index their tables by unit - 1.
struct LabelFormat
{
    unsigned buttonId;
    unsigned snoozeId;
    const char* fallback;
};

// Indexed by unit - 1.
constexpr LabelFormat LABEL_FORMATS[] = {
    {IDS_BUTTON_LABEL_SECONDS, IDS_SNOOZE_LABEL_SECONDS, "%d S"},
    {IDS_BUTTON_LABEL_MINUTES, IDS_SNOOZE_LABEL_MINUTES, "%d M"},
    {IDS_BUTTON_LABEL_HOURS, IDS_SNOOZE_LABEL_HOURS, "%d H"},
};

// Milliseconds of one second, minute and hour, in the order of the unit numbers, so that unit - 1
// is the index here too.
constexpr uint32_t UNIT_MS[] = {1000, 60000, 3600000};

}  // namespace

uint32_t CustomTimeDuration(uint32_t value)
{
    const uint32_t unit = CustomTimeUnitOf(value);
    if (unit < CUSTOM_TIME_SECONDS || unit > CUSTOM_TIME_HOURS)
        return 0;
    // Multiplied in 64 bits, since 65535 hours are 235926000000 ms and would wrap in 32. The cap
    // first takes effect for hours at 597: 596 hours give 2145600000, 597 would give 2149200000
    // and are cut to the maximum.
    const uint64_t ms = uint64_t(CustomTimeCount(value)) * UNIT_MS[unit - 1];
    return ms > CUSTOM_TIME_MAX_DURATION_MS ? CUSTOM_TIME_MAX_DURATION_MS : uint32_t(ms);
}

void LoadCustomTime(const CProfile& profile, int index, bool isButton, uint32_t& value,
                    QString& label, bool& automatic)
{
    const QString valueName =
        isButton ? ButtonCustomValueName(index) : SnoozeCustomValueName(index);
    const uint32_t valueDefault =
        isButton ? ButtonCustomValueDefault(index) : SnoozeCustomValueDefault(index);
    // The profile holds signed integers. A count of 32768 or more sets the top bit and is stored
    // as a negative number; the cast back restores the same bits.
    const uint32_t stored =
        uint32_t(profile.GetProfileInt(SETTINGS_SECTION, valueName, int(valueDefault)));
    // A value that is no preset time (no unit of the three, a count of 0, which as a snooze
    // would ring without end) reads as missing, like any unreadable value; bits 4-15, which
    // no preset uses, are dropped.
    const uint32_t unit = CustomTimeUnitOf(stored);
    const bool usable =
        unit >= CUSTOM_TIME_SECONDS && unit <= CUSTOM_TIME_HOURS && CustomTimeCount(stored) > 0;
    // Rebuilt from count and unit instead of copied: 0x0005FFF2 becomes 0x00050002, 5 minutes.
    value = usable ? MakeCustomTime(CustomTimeCount(stored), unit) : valueDefault;
    label = profile.GetProfileString(
        SETTINGS_SECTION, isButton ? ButtonCustomLabelName(index) : SnoozeCustomLabelName(index),
        QString());
    automatic = profile.GetProfileInt(SETTINGS_SECTION,
                                      isButton ? ButtonCustomAutoFlagName(index)
                                               : SnoozeCustomAutoFlagName(index),
                                      CUSTOM_TIME_AUTOFLAG_DEFAULT) != 0;
}

bool SaveCustomTime(CProfile& profile, int index, bool isButton, uint32_t value,
                    const QString& label, bool automatic)
{
    bool ok = profile.WriteProfileInt(
        SETTINGS_SECTION, isButton ? ButtonCustomValueName(index) : SnoozeCustomValueName(index),
        int(value));
    // The write stands left of the && so that it runs even when an earlier one failed; ok keeps
    // the earlier failure.
    ok = profile.WriteProfileString(
             SETTINGS_SECTION,
             isButton ? ButtonCustomLabelName(index) : SnoozeCustomLabelName(index), label) &&
         ok;
    ok = profile.WriteProfileInt(SETTINGS_SECTION,
                                 isButton ? ButtonCustomAutoFlagName(index)
                                          : SnoozeCustomAutoFlagName(index),
                                 automatic ? 1 : 0) &&
         ok;
    return ok;
}

void FormatCustomTimeLabel(QString& output, bool isButtonText, uint32_t value)
{
    const uint32_t unit = CustomTimeUnitOf(value);
    if (unit < CUSTOM_TIME_SECONDS || unit > CUSTOM_TIME_HOURS) {
        output.clear();
        return;
    }
    const LabelFormat& format = LABEL_FORMATS[unit - 1];
    const QString pattern = LoadResString(isButtonText ? format.buttonId : format.snoozeId,
                                          QLatin1String(format.fallback));
    // The pattern may come from a language module, so it is filled without printf.
    output = CTextFormat::Format(pattern, {CustomTimeCount(value)});
}

QString CustomTimeShownLabel(bool isButton, uint32_t value, const QString& label, bool automatic)
{
    // A fixed label is returned as it is, even when empty; the value plays no part in it.
    if (!automatic)
        return label;
    QString text;
    FormatCustomTimeLabel(text, isButton, value);
    return text;
}
