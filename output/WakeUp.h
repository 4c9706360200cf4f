// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/WakeAlarm.h"
#include "platform/power/WakeNotifier.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CDevicePower;

struct WakeUpSettings
{
    // The time of day, in whole seconds since the epoch (UTC). Empty: the system clock.
    std::function<int64_t()> now;
    // The program started at the due time. Empty: the running program's own executable
    // (QCoreApplication::applicationFilePath(), or /proc/self/exe without an application).
    QString executablePath;
    // The systemd tools, looked up in PATH.
    QString systemdRun = QStringLiteral("systemd-run");
    QString systemctl = QStringLiteral("systemctl");
    // The wake-alarm helper that wakes the machine at the due time. Empty:
    // CWakeAlarm::DefaultHelperPath().
    QString wakeAlarm;
    // The power manager through which the wake watcher gives the device back; may be null.
    CDevicePower* power = nullptr;
    // Where the wake watcher hears of wake-ups.
    WakeNotifierSettings notifier;
};

// Keeps the alarm working across a suspension.
//
// The due-time wake-up: ScheduleWakeUp asks the user's systemd manager for a transient timer
// that starts the program's own executable shortly before a period ends (the single-instance
// start-up then brings a running program forward), and starts the wake-alarm helper for the
// same moment, which wakes a sleeping machine: a user's timer cannot. One request is in force
// at a time, the timer with its helper: a new one replaces it, CancelWakeUp withdraws it.
// The destruction of the scheduler leaves it in force, so that a count whose program ended
// still wakes the machine and starts the program again.
//
// The wake watcher: while the backlight is held off, a thread waits on the named wake event
// and gives the backlight back to the system after every wake-up.
//
// The application owns one; the counting engine calls ScheduleWakeUp and CancelWakeUp, the
// backlight holder StartWakeWatcher and StopWakeWatcher, all from the user-interface thread.
class CWakeUpScheduler
{
public:
    static constexpr const char* WAKE_EVENT_NAME = "ZORVEX_WAKEUP_EVENT1.0";
    // The wake-up comes this long before the end of the period, in seconds.
    static constexpr int64_t ADVANCE_SECONDS = 3;

    explicit CWakeUpScheduler(WakeUpSettings settings = {});
    ~CWakeUpScheduler();
    CWakeUpScheduler(const CWakeUpScheduler&) = delete;
    CWakeUpScheduler& operator=(const CWakeUpScheduler&) = delete;

    // Registers the wake-up at now + milliseconds, less 3 seconds when that leaves a
    // non-negative offset: the user's timer at that time of day in whole seconds (UTC), the
    // wake alarm that far ahead on the boot-time clock. Returns 1 when the user manager
    // accepted the timer (with WakeSystem=yes, or without it when that was refused), else 0
    // (no user manager, systemd-run missing or refusing).
    uint32_t ScheduleWakeUp(uint32_t milliseconds);
    // Withdraws the request in force, if any, and ends its wake alarm.
    void CancelWakeUp();

    // The wake-up of the next alarm at a time of day, held apart from the count's request.
    // A time of day belongs to the wall clock: the helper holds a CLOCK_REALTIME_ALARM timer
    // at dueUtc less ADVANCE_SECONDS (it ends with this process, which arms it again at its
    // next start), and the user's timer "tavrel-alarm-<dueUtc>" starts the program at dueUtc
    // in UTC, also after a kill or a logout; it is not withdrawn when the program ends.
    // unit names the timer in force, also one an earlier run left, which is stopped first,
    // and receives the new one (empty when none was made). dueUtc -1 only withdraws. Returns
    // 1 when the user manager took the timer, else 0.
    uint32_t ScheduleAlarmAt(int64_t dueUtc, QString* unit);
    // How the helper of the alarm's request went, as WakeAlarmStatus.
    int AlarmWakeStatus() const { return m_timeOfDayStatus; }
    const CWakeAlarm& TimeOfDayAlarm() const { return m_timeOfDay; }
    // How the wake alarm of the last request went: CWakeAlarm::ARMED, or why the machine
    // will not be woken (a status of wakealarm/WakeAlarmStatus.h or CWakeAlarm::NOT_STARTED).
    // The first failure of each kind is also told on stderr.
    int WakeAlarmStatus() const { return m_alarmStatus; }
    const CWakeAlarm& WakeAlarm() const { return m_alarm; }
    // Empty when the installed helper can wake this machine, else one sentence for the user
    // that says the machine will not be woken and why.
    static QString NoWakeNote();
    // The timer unit of the request in force ("tavrel-wakeup-<pid>-<n>"), empty when none.
    QString PendingUnit() const;
    // What withdraws the request in force once this program has ended: its timer unit and
    // its wake alarm's helper ("unit=NAME helper=PID:START"), empty when none is in force.
    // The handler is told each new one (empty when it is withdrawn), so that the program can
    // store it: a request a killed program left in force is withdrawn by the next run.
    QString Record() const;
    void SetRecordHandler(std::function<void(const QString& record)> handler);
    // Withdraws the request a record names: the timer is stopped, and the helper ended when
    // its process is still that helper. A record this program did not write does nothing.
    void WithdrawLeftOver(const QString& record);
    // The calendar text of a due time, "YYYY-MM-DD HH:MM:SS UTC".
    static QString CalendarText(int64_t utcSeconds);

    // Starts the wake watcher for the device (such as "BKL1:"). 0x20000011 when it already
    // runs; 0 otherwise. The watcher ends with 0x20010000 when the wake-up notification
    // cannot be registered.
    uint32_t StartWakeWatcher(const QString& deviceName);
    // Asks the watcher to end and returns at once.
    void StopWakeWatcher();
    bool IsWakeWatcherRunning() const { return m_watcherRunning; }
    // The result of the last watcher run that ended, 0 while none did.
    uint32_t LastWatcherResult() const { return m_watcherResult; }

private:
    int64_t Now() const;
    QString ExecutablePath() const;
    void WakeWatcher(QString deviceName);

    // The user's timer for a request, named unit, that starts the program at the calendar
    // time; false when the user manager refused it.
    bool StartTimer(const QString& unit, const QString& calendar);

    WakeUpSettings m_settings;
    CWakeAlarm m_alarm;
    CWakeAlarm m_timeOfDay;  // the alarm at a time of day
    int m_timeOfDayStatus = CWakeAlarm::NOT_STARTED;
    int m_alarmStatus = CWakeAlarm::NOT_STARTED;
    int m_reportedAlarmStatus = CWakeAlarm::ARMED;  // the failure last told on stderr
    void TellRecord();

    QString m_pendingUnit;
    uint32_t m_unitCounter = 0;
    std::function<void(const QString&)> m_recordHandler;
    QString m_toldRecord;

    std::thread m_watcher;
    std::atomic<bool> m_watcherRunning{false};
    std::atomic<bool> m_stopRequest{false};
    std::atomic<uint32_t> m_watcherResult{0};
    CWakeNotifier m_notifier;
};
