// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingNames.h"

namespace SettingNames {

namespace {

// Builds the store names of the numbered settings, gives the presets their defaults and fills in
// the key paths of the action records. The name functions share Numbered, which does not check n;
// the default functions do check it.
QString Numbered(const char* prefix, int n, const char* suffix)
{
    return QLatin1String(prefix) + QString::number(n) + QLatin1String(suffix);
}

// The high 16 bits hold the amount and the low 16 bits the unit, 1 for seconds and 2 for minutes:
// 0x000A0001 is 10 s. Raising CUSTOM_TIME_COUNT without adding entries would leave the new
// defaults 0.
constexpr uint32_t BUTTON_VALUE_DEFAULTS[CUSTOM_TIME_COUNT] = {0x00010001, 0x000A0001, 0x00010002,
                                                               0x000A0002};
constexpr uint32_t SNOOZE_VALUE_DEFAULTS[CUSTOM_TIME_COUNT] = {0x00010002, 0x00030002, 0x00050002,
                                                               0x000A0002};

}  // namespace

QString ButtonCustomValueName(int n)
{
    return Numbered("BUTTON_CUSTOM", n, "_VALUE");
}

QString ButtonCustomLabelName(int n)
{
    return Numbered("BUTTON_CUSTOM", n, "_LABEL");
}

QString ButtonCustomAutoFlagName(int n)
{
    return Numbered("BUTTON_CUSTOM", n, "_AUTOFLAG");
}

QString SnoozeCustomValueName(int n)
{
    return Numbered("SNOOZE_CUSTOM", n, "_VALUE");
}

QString SnoozeCustomLabelName(int n)
{
    return Numbered("SNOOZE_CUSTOM", n, "_LABEL");
}

QString SnoozeCustomAutoFlagName(int n)
{
    return Numbered("SNOOZE_CUSTOM", n, "_AUTOFLAG");
}

QString LedPatternNameName(int n)
{
    return Numbered("LED_PATTERN_NAME", n, "");
}

QString LedPatternDataName(int n)
{
    return Numbered("LED_PATTERN_DATA", n, "");
}

QString CustomColorName(int n)
{
    return Numbered("CUSTOM_COLOR", n, "");
}

uint32_t ButtonCustomValueDefault(int n)
{
    // Both ends are tested because n is signed: -1 and 4 give the fallback instead of reading
    // outside the table.
    return n >= 0 && n < CUSTOM_TIME_COUNT ? BUTTON_VALUE_DEFAULTS[n] : CUSTOM_TIME_VALUE_FALLBACK;
}

uint32_t SnoozeCustomValueDefault(int n)
{
    return n >= 0 && n < CUSTOM_TIME_COUNT ? SNOOZE_VALUE_DEFAULTS[n] : CUSTOM_TIME_VALUE_FALLBACK;
}

QString FormatActionKeyPath(const QString& format, const QString& displayName)
{
    // The format is filled in here rather than by printf, so that no format can read an
    // argument that is not there; "%%" stands for one "%".
    QString path;
    int substitutions = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%')) {
            path += format[i];
            continue;
        }
        if (i + 1 >= format.size())
            return QString();
        // Steps over the conversion character, so it is not read again: "%%s" yields the plain
        // text "%s" and counts as no substitution.
        const QChar conversion = format[++i];
        if (conversion == QLatin1Char('%')) {
            path += conversion;
        } else if (conversion == QLatin1Char('s') && substitutions == 0) {
            // The name is appended as it is and not scanned, so a "%" inside it stays.
            path += displayName;
            ++substitutions;
        } else {
            return QString();
        }
    }
    // A format without "%s" would give every display name the same path, so it is refused too.
    return substitutions == 1 ? path : QString();
}

QString EndActionKeyPath()
{
    return FormatActionKeyPath(QLatin1String(END_ACTION_KEY_FORMAT));
}

QString CheckPointActionKeyPath()
{
    return FormatActionKeyPath(QLatin1String(CHECK_POINT_ACTION_KEY_FORMAT));
}

}  // namespace SettingNames
