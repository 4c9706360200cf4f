// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/WakeUp.h"

#include "platform/power/DevicePower.h"
#include "platform/power/RunProgram.h"
#include "platform/sync/NamedObjects.h"

#include <QCoreApplication>
#include <QFileInfo>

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
      m_notifier(m_settings.notifier)
{
}

CWakeUpScheduler::~CWakeUpScheduler()
{
    // The count this request was made for stays stored when the program ends (a signal, the
    // session ending, Exit): the timer starts the program again at its due time and the
    // alarm wakes the machine for it. Only Stop, Clear and the count's end withdraw them.
    m_alarm.Release();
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
    const QStringList head = {
        QStringLiteral("--user"),
        QStringLiteral("--unit=") + unit,
        QStringLiteral("--on-calendar=") + calendar,
        QStringLiteral("--timer-property=AccuracySec=1s"),
    };
    const QString program = ExecutablePath();
    // Waking the machine needs a privilege a user manager may lack; the timer is still worth
    // having without it, as it starts the program when the machine is awake anyway.
    if (RunProgram(
            m_settings.systemdRun,
            head + QStringList{QStringLiteral("--timer-property=WakeSystem=yes"), program}) != 0 &&
        RunProgram(m_settings.systemdRun, head + QStringList{program}) != 0)
        return 0;
    m_pendingUnit = unit;
    return 1;
}

void CWakeUpScheduler::CancelWakeUp()
{
    m_alarm.End();
    if (m_pendingUnit.isEmpty())
        return;
    RunProgram(m_settings.systemctl, {QStringLiteral("--user"), QStringLiteral("stop"),
                                      m_pendingUnit + QStringLiteral(".timer")});
    m_pendingUnit.clear();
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
