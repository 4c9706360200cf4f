// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SpokenCount.h"

#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "res/ResourceIds.h"

#include <QStringList>

namespace SpokenCount {

namespace {

// One part of a duration: the singular text for 1, the plural one for any other number. A
// language with one form gives both the same text.
QString Part(uint32_t count, unsigned singular, const char* singularText, unsigned plural,
             const char* pluralText)
{
    // Only exactly 1 takes the singular, so 0 reads "0 seconds". The English text goes along as
    // the second argument of each lookup.
    const QString pattern = count == 1
                                ? LoadResString(singular, QString::fromLatin1(singularText))
                                : LoadResString(plural, QString::fromLatin1(pluralText));
    return CTextFormat::Format(pattern, {QVariant(count)});
}

}  // namespace

QString SideName(CountSide side)
{
    // Left shares the final return with any value outside the enum, so every path gives a name.
    switch (side) {
    case CountSide::PastEnd:
        return LoadResString(IDS_ACC_TIME_PAST_END, QStringLiteral("Time past the end"));
    case CountSide::Elapsed:
        return LoadResString(IDS_ACC_ELAPSED, QStringLiteral("Elapsed"));
    case CountSide::Left:
        break;
    }
    return LoadResString(IDS_ACC_TIME_LEFT, QStringLiteral("Time left"));
}

QString Duration(uint32_t ms)
{
    // 3605000 ms gives 3605 s: 1 hour, 3605 / 60 % 60 = 0 minutes and 5 seconds, so "1 hour 5
    // seconds". Hours are not wrapped into days; the largest uint32_t gives 1193 of them.
    const uint32_t total = ms / 1000;
    const uint32_t hours = total / 3600;
    const uint32_t minutes = total / 60 % 60;
    const uint32_t seconds = total % 60;
    QStringList parts;
    if (hours != 0)
        parts << Part(hours, IDS_ACC_HOUR, "%d hour", IDS_ACC_HOURS, "%d hours");
    if (minutes != 0)
        parts << Part(minutes, IDS_ACC_MINUTE, "%d minute", IDS_ACC_MINUTES, "%d minutes");
    // Without the isEmpty test, anything below 1000 ms would give an empty string; 60000 ms still
    // gives just "1 minute".
    if (seconds != 0 || parts.isEmpty())
        parts << Part(seconds, IDS_ACC_SECOND, "%d second", IDS_ACC_SECONDS, "%d seconds");
    return parts.join(QLatin1Char(' '));
}

QString Left(uint32_t ms)
{
    // Duration has already put the count into words, so the pattern takes it as %s and a
    // translation can place it where its grammar needs.
    return CTextFormat::Format(LoadResString(IDS_ACC_LEFT, QStringLiteral("%s left")),
                               {QVariant(Duration(ms))});
}

QString TimeIsUp()
{
    return LoadResString(IDS_ACC_TIME_IS_UP, QStringLiteral("Time is up"));
}

}  // namespace SpokenCount
