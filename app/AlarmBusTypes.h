// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One alarm at a time of day as the bus lists it, (sxsbas): its id, its time as the seconds
// after midnight on the wall clock, its label, whether it is on, and the days it rings on
// ("mon" ... "sun"; none for an alarm that rings once).
struct AlarmInfo
{
    QString id;
    qlonglong time = 0;
    QString label;
    bool enabled = false;
    QStringList days;
};
using AlarmInfoList = QList<AlarmInfo>;
Q_DECLARE_METATYPE(AlarmInfo)
Q_DECLARE_METATYPE(AlarmInfoList)

inline QDBusArgument& operator<<(QDBusArgument& argument, const AlarmInfo& alarm)
{
    argument.beginStructure();
    argument << alarm.id << alarm.time << alarm.label << alarm.enabled << alarm.days;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, AlarmInfo& alarm)
{
    argument.beginStructure();
    argument >> alarm.id >> alarm.time >> alarm.label >> alarm.enabled >> alarm.days;
    argument.endStructure();
    return argument;
}

// Makes the types known to the bus; harmless when called again.
inline void RegisterAlarmBusTypes()
{
    qDBusRegisterMetaType<AlarmInfo>();
    qDBusRegisterMetaType<AlarmInfoList>();
}
