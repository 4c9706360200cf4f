// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

class CProfile;

// A preset time: the four buttons of the Simple panel and the four snooze intervals. The
// packed value holds the count in bits 16-31 and the unit in bits 0-3; bits 4-15 are 0.
enum CustomTimeUnit : uint32_t
{
    CUSTOM_TIME_SECONDS = 1,
    CUSTOM_TIME_MINUTES = 2,
    CUSTOM_TIME_HOURS = 3,
};

// The longest duration a preset gives, in milliseconds: the last whole second that fits a
// signed 32-bit millisecond count, about 24.8 days. 65535 hours would not fit.
inline constexpr uint32_t CUSTOM_TIME_MAX_DURATION_MS = 2147483000;

constexpr uint32_t MakeCustomTime(uint32_t count, uint32_t unit)
{
    return (count & 0xFFFF) << 16 | (unit & 0xF);
}
constexpr uint32_t CustomTimeCount(uint32_t value)
{
    return value >> 16;
}
constexpr uint32_t CustomTimeUnitOf(uint32_t value)
{
    return value & 0xF;
}

// The duration of a preset in milliseconds: count x 1000, x 60000 or x 3600000 by unit,
// at most CUSTOM_TIME_MAX_DURATION_MS. A unit other than 1 to 3 gives 0, a preset that adds
// nothing, as a count of 0 does.
uint32_t CustomTimeDuration(uint32_t value);

// Reads preset index of the buttons (isButton) or of the snooze intervals from the SETTINGS
// section: its packed value, its fixed label and whether the label is made from the time.
// Missing values give the defaults (an index above 3 the value 0x000A0002), and so does a
// value with a unit other than 1 to 3 or a count of 0.
void LoadCustomTime(const CProfile& profile, int index, bool isButton, uint32_t& value,
                    QString& label, bool& automatic);
// Writes the three values of the preset; automatic is stored as 1 or 0. False when a value
// was not written.
bool SaveCustomTime(CProfile& profile, int index, bool isButton, uint32_t value,
                    const QString& label, bool automatic);

// The automatic label of a preset value, from the current resource module: "%d Sec",
// "%d Min", "%d Hour" for a button, "Snooze(%d Sec.)" and so on for a snooze interval, with
// "%d S", "%d M", "%d H" when a string is missing. A unit other than 1 to 3 gives "".
void FormatCustomTimeLabel(QString& output, bool isButtonText, uint32_t value);

// The label a preset shows: the automatic label when automatic, else the fixed label.
QString CustomTimeShownLabel(bool isButton, uint32_t value, const QString& label, bool automatic);
