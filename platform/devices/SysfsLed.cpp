// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/devices/SysfsLed.h"

#include "platform/devices/SysfsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

CSysfsLed::CSysfsLed(QString folder) : m_folder(std::move(folder))
{
    m_name = QFileInfo(m_folder).fileName();
}

QString CSysfsLed::Name() const
{
    return m_name;
}

bool CSysfsLed::IsVibrator() const
{
    return m_name.contains(QLatin1String("vibrator"), Qt::CaseInsensitive);
}

bool CSysfsLed::SetState(OffOnBlink state)
{
    const QString dir = m_folder + QLatin1Char('/');
    if (state == NLED_BLINK) {
        // The kernel creates delay_on and delay_off when the timer trigger is chosen; writing
        // them afterwards sets the periods, and a driver without them keeps its default.
        if (!SysfsFile::WriteText(dir + QLatin1String("trigger"), QStringLiteral("timer")))
            return false;
        SysfsFile::WriteNumber(dir + QLatin1String("delay_on"), BLINK_ON_MS);
        SysfsFile::WriteNumber(dir + QLatin1String("delay_off"), BLINK_OFF_MS);
        return true;
    }
    // A steady state first takes the LED away from any trigger, so that a blinking LED stops.
    SysfsFile::WriteText(dir + QLatin1String("trigger"), QStringLiteral("none"));
    long long level = 0;
    if (state == NLED_ON) {
        level = SysfsFile::ReadNumber(dir + QLatin1String("max_brightness")).value_or(1);
        if (level <= 0)
            level = 1;
    }
    return SysfsFile::WriteNumber(dir + QLatin1String("brightness"), level);
}

INotificationDevice::OffOnBlink CSysfsLed::GetState() const
{
    const QString dir = m_folder + QLatin1Char('/');
    // The kernel lists every trigger with the active one in brackets ("none [timer] ..."); a
    // plain file holds just the trigger last written.
    if (const std::optional<QString> triggers =
            SysfsFile::ReadText(dir + QLatin1String("trigger"))) {
        const QStringList words = triggers->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool listed = triggers->contains(QLatin1Char('['));
        if (listed ? words.contains(QLatin1String("[timer]"))
                   : triggers->trimmed() == QLatin1String("timer"))
            return NLED_BLINK;
    }
    const std::optional<long long> level = SysfsFile::ReadNumber(dir + QLatin1String("brightness"));
    if (!level)
        return NLED_QUERY_FAILED;
    return *level > 0 ? NLED_ON : NLED_OFF;
}
