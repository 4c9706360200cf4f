// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/WakeUp.h"

#include "platform/power/DevicePower.h"
#include "platform/power/RunProgram.h"
#include "platform/sync/NamedObjects.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include "wakealarm/WakeAlarmStatus.h"

#include <QTextStream>

#include <ctime>
#include <unistd.h>

namespace {

constexpr uint32_t RESULT_ALREADY_RUNNING = 0x20000011;
constexpr uint32_t RESULT_NOT_REGISTERED = 0x20010000;

}  // namespace

CWakeUpScheduler::CWakeUpScheduler(WakeUpSettings settings)
    : m_settings(std::move(settings)),
      m_alarm(m_settings.wakeAlarm.isEmpty() ? CWakeAlarm::DefaultHelperPath()
                                             : m_settings.wakeAlarm),
      m_timeOfDay(m_settings.wakeAlarm.isEmpty() ? CWakeAlarm::DefaultHelperPath()
                                                 : m_settings.wakeAlarm),
      m_notifier(m_settings.notifier)
{
}

CWakeUpScheduler::~CWakeUpScheduler()
{
    // The count this request was made for stays stored when the program ends (a signal, the
    // session ending, Exit): the timer starts the program again at its due time and the
    // alarm wakes the machine for it. Only Stop, Clear and the count's end withdraw them.
    m_alarm.Release();
    m_timeOfDay.Release();
    StopWakeWatcher();
    if (m_watcher.joinable())
        m_watcher.join();
}

int64_t CWakeUpScheduler::Now() const
{
    if (m_settings.now)
        return m_settings.now();
    return static_cast<int64_t>(std::time(nullptr));
}

QString CWakeUpScheduler::ExecutablePath() const
{
    if (!m_settings.executablePath.isEmpty())
        return m_settings.executablePath;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString CWakeUpScheduler::CalendarText(int64_t utcSeconds)
{
    // In UTC, which every change of daylight-saving time leaves alone.
    const time_t due = static_cast<time_t>(utcSeconds);
    tm utc{};
    gmtime_r(&due, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", &utc);
    return QString::fromLatin1(text);
}

uint32_t CWakeUpScheduler::ScheduleWakeUp(uint32_t milliseconds)
{
    // The device wakes a little before the end so that the program is running again when
    // the period ends. The alarm is set on the boot-time clock, which no setting of the wall
    // clock moves; the user's timer, which knows only times of day, gets the whole seconds.
    int64_t inMs = milliseconds;
    if (inMs >= ADVANCE_SECONDS * 1000)
        inMs -= ADVANCE_SECONDS * 1000;
    const int64_t offset = inMs / 1000;
    const int64_t due = Now() + offset;
    const QString calendar = CalendarText(due);

    // The request replaces the one in force, as a run-at-time request for the same program.
    CancelWakeUp();
    // A due time at hand needs no waking: the count reaches it on its next tick.
    m_alarmStatus = offset > 0 ? m_alarm.ArmIn(inMs) : WAKE_ALARM_PAST;
    if (m_alarmStatus != CWakeAlarm::ARMED && m_alarmStatus != WAKE_ALARM_PAST &&
        m_alarmStatus != m_reportedAlarmStatus) {
        m_reportedAlarmStatus = m_alarmStatus;
        QTextStream(stderr) << "tavrel: the machine will not be woken for the alarm: "
                            << CWakeAlarm::StatusText(m_alarmStatus) << "\n";
    }
    const QString unit = QStringLiteral("tavrel-wakeup-%1-%2")
                             .arg(static_cast<qint64>(::getpid()))
                             .arg(++m_unitCounter);
    if (!StartTimer(unit, calendar)) {
        TellRecord();
        return 0;
    }
    m_pendingUnit = unit;
    TellRecord();
    return 1;
}

bool CWakeUpScheduler::StartTimer(const QString& unit, const QString& calendar)
{
    const QStringList head = {
        QStringLiteral("--user"),
        QStringLiteral("--unit=") + unit,
        QStringLiteral("--on-calendar=") + calendar,
        QStringLiteral("--timer-property=AccuracySec=1s"),
    };
    const QString program = ExecutablePath();
    // Waking the machine needs a privilege a user manager may lack; the timer is still worth
    // having without it, as it starts the program when the machine is awake anyway.
    return RunProgram(
               m_settings.systemdRun,
               head + QStringList{QStringLiteral("--timer-property=WakeSystem=yes"), program}) ==
               0 ||
           RunProgram(m_settings.systemdRun, head + QStringList{program}) == 0;
}

uint32_t CWakeUpScheduler::ScheduleAlarmAt(int64_t dueUtc, QString* unit)
{
    m_timeOfDay.End();
    // The unit is named after its due time, so that a timer that is due already runs as a
    // service of another name than the next one: the program it started may be this one.
    const QString wanted = dueUtc >= 0 ? QStringLiteral("tavrel-alarm-%1").arg(dueUtc) : QString();
    if (!unit->isEmpty() && *unit != wanted)
        RunProgram(m_settings.systemctl,
                   {QStringLiteral("--user"), QStringLiteral("stop"), *unit + QStringLiteral(".timer")});
    if (dueUtc < 0) {
        unit->clear();
        m_timeOfDayStatus = CWakeAlarm::NOT_STARTED;
        return 0;
    }
    const int64_t wake = dueUtc - ADVANCE_SECONDS;
    m_timeOfDayStatus = wake > Now() ? m_timeOfDay.Arm(wake) : WAKE_ALARM_PAST;
    if (m_timeOfDayStatus != CWakeAlarm::ARMED && m_timeOfDayStatus != WAKE_ALARM_PAST &&
        m_timeOfDayStatus != m_reportedAlarmStatus) {
        m_reportedAlarmStatus = m_timeOfDayStatus;
        QTextStream(stderr) << "tavrel: the machine will not be woken for the alarm: "
                            << CWakeAlarm::StatusText(m_timeOfDayStatus) << "\n";
    }
    // The timer of this due time made by an earlier run still stands.
    if (*unit == wanted)
        return 1;
    if (!StartTimer(wanted, CalendarText(dueUtc))) {
        unit->clear();
        return 0;
    }
    *unit = wanted;
    return 1;
}

void CWakeUpScheduler::CancelWakeUp()
{
    m_alarm.End();
    if (!m_pendingUnit.isEmpty()) {
        RunProgram(m_settings.systemctl, {QStringLiteral("--user"), QStringLiteral("stop"),
                                          m_pendingUnit + QStringLiteral(".timer")});
        m_pendingUnit.clear();
    }
    TellRecord();
}

QString CWakeUpScheduler::Record() const
{
    QStringList parts;
    if (!m_pendingUnit.isEmpty())
        parts << QStringLiteral("unit=") + m_pendingUnit;
    const pid_t helper = m_alarm.HelperPid();
    const int64_t started = CWakeAlarm::StartTimeOf(helper);
    if (helper > 0 && started >= 0)
        parts << QStringLiteral("helper=%1:%2").arg(helper).arg(started);
    return parts.join(QLatin1Char(' '));
}

void CWakeUpScheduler::SetRecordHandler(std::function<void(const QString&)> handler)
{
    m_recordHandler = std::move(handler);
    m_toldRecord = Record();
}

void CWakeUpScheduler::TellRecord()
{
    if (!m_recordHandler)
        return;
    const QString record = Record();
    if (record == m_toldRecord)
        return;
    m_toldRecord = record;
    m_recordHandler(record);
}

void CWakeUpScheduler::WithdrawLeftOver(const QString& record)
{
    // The record comes from the store: only a unit name of this program's own form reaches
    // systemctl, and only the helper it names is ended.
    static const QRegularExpression UNIT(
        QStringLiteral("^unit=(tavrel-wakeup-\\d{1,10}-\\d{1,10})$"));
    static const QRegularExpression HELPER(QStringLiteral("^helper=(\\d{1,9}):(\\d{1,20})$"));
    for (const QString& part : record.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (const QRegularExpressionMatch unit = UNIT.match(part); unit.hasMatch()) {
            if (unit.captured(1) != m_pendingUnit)
                RunProgram(m_settings.systemctl, {QStringLiteral("--user"), QStringLiteral("stop"),
                                                  unit.captured(1) + QStringLiteral(".timer")});
        } else if (const QRegularExpressionMatch helper = HELPER.match(part); helper.hasMatch()) {
            const pid_t pid = static_cast<pid_t>(helper.captured(1).toLongLong());
            if (pid != m_alarm.HelperPid())
                CWakeAlarm::EndLeftOver(pid, helper.captured(2).toLongLong());
        }
    }
}

QString CWakeUpScheduler::NoWakeNote()
{
    const int status = CWakeAlarm::Check(CWakeAlarm::DefaultHelperPath());
    if (status == 0)
        return QString();
    return QStringLiteral("This machine will not be woken from sleep for an alarm: %1.")
        .arg(CWakeAlarm::StatusText(status));
}

QString CWakeUpScheduler::PendingUnit() const
{
    return m_pendingUnit;
}

uint32_t CWakeUpScheduler::StartWakeWatcher(const QString& deviceName)
{
    // The flag is set here rather than by the thread, so that two quick starts cannot both
    // see the watcher stopped.
    // A watcher that was asked to stop is on its way out; it is waited for, so that a hold
    // right after a release gets a watcher of its own.
    if (m_watcher.joinable() && m_stopRequest)
        m_watcher.join();
    if (m_watcherRunning.exchange(true))
        return RESULT_ALREADY_RUNNING;
    if (m_watcher.joinable())
        m_watcher.join();
    m_stopRequest = false;
    m_watcherResult = 0;
    // The notification is registered here, on the calling thread, rather than by the watcher:
    // a wake-up right after the hold is then not missed, and the bus signal is received by
    // the event loop of the user-interface thread.
    CNamedEvent::Open(WAKE_EVENT_NAME)->Reset();
    if (!m_notifier.Register(WAKE_EVENT_NAME)) {
        m_watcherResult = RESULT_NOT_REGISTERED;
        m_watcherRunning = false;
        return 0;
    }
    m_watcher = std::thread(&CWakeUpScheduler::WakeWatcher, this, deviceName);
    return 0;
}

void CWakeUpScheduler::StopWakeWatcher()
{
    // The request comes before the event, so that the woken thread sees it.
    m_stopRequest = true;
    CNamedEvent::Open(WAKE_EVENT_NAME)->Set();
}

void CWakeUpScheduler::WakeWatcher(QString deviceName)
{
    const std::shared_ptr<CNamedEvent> event = CNamedEvent::Open(WAKE_EVENT_NAME);
    // The stop request is looked at before every wait, so a stop made before the thread got
    // here is seen.
    while (!m_stopRequest) {
        event->Wait(UINT32_MAX);
        if (m_stopRequest)
            break;
        event->Reset();
        if (m_settings.power)
            m_settings.power->SetDevicePower(deviceName, CDevicePower::PWR_DEVICE_UNSPECIFIED);
    }
    m_notifier.Unregister();
    m_watcherRunning = false;
}
