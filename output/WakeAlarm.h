// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <sys/types.h>

// One wake alarm in force: the helper tavrel-wake-alarm (wakealarm/), started for a due time
// and held until it is ended here. The helper needs the file capability cap_wake_alarm to
// arm its timer; without it, it fails with a status that Arm returns.
//
// An alarm at a time of day (Arm) ends by itself when this process ends (its stdin is a pipe
// from here, and it asks for the parent-death signal). That signal comes when the thread
// that started the helper ends, so Arm is called from a thread that lives as long as the
// program: the user-interface thread. The alarm of a count (ArmIn) runs on the boot-time
// clock and outlives this process until its due time, unless End withdraws it.
class CWakeAlarm
{
public:
    // The statuses of wakealarm/WakeAlarmStatus.h, and two of this side.
    static constexpr int ARMED = -1;        // the helper holds the alarm
    static constexpr int NOT_STARTED = -2;  // the helper is missing or did not answer

    explicit CWakeAlarm(QString helperPath);
    ~CWakeAlarm();
    CWakeAlarm(const CWakeAlarm&) = delete;
    CWakeAlarm& operator=(const CWakeAlarm&) = delete;

    // Ends the alarm in force, if any, and has the helper arm one for dueUtcSeconds. Returns
    // ARMED, NOT_STARTED or the helper's exit status.
    int Arm(int64_t dueUtcSeconds);
    // Ends the alarm in force, if any, and has the helper arm one for inMs from now on the
    // boot-time clock, which stays armed when this process ends. Returns as Arm.
    int ArmIn(int64_t inMs);
    // Ends the alarm in force and waits for its helper to end.
    void End();
    // Lets the alarm in force run on without this process: an alarm of a count stays armed
    // to its due time; one at a time of day ends with the process, as it always does.
    void Release();
    bool IsArmed() const { return m_pid > 0; }
    // The helper's process id while an alarm is in force, else -1.
    pid_t HelperPid() const { return m_pid; }
    // When the process started, in clock ticks since boot (/proc/PID/stat), which tells a
    // helper from a later process that got its id; -1 when there is no such process.
    static int64_t StartTimeOf(pid_t pid);
    // Ends the helper an earlier run of the program left holding a count's alarm (it started
    // at startTime): the process with that id is ended only when it is that helper.
    static bool EndLeftOver(pid_t pid, int64_t startTime);

    // Whether the helper can arm an alarm on this machine: 0, or the status that says why
    // not (the helper's "--check").
    static int Check(const QString& helperPath);
    // The helper next to the running program (the build folder), or in the install's helper
    // folder found from the program's own path (platform/install); empty when neither exists.
    static QString DefaultHelperPath();
    // One line that says what a status means to the user.
    static QString StatusText(int status);

private:
    int Start(const QList<QByteArray>& arguments, bool outlives);

    QString m_helperPath;
    bool m_outlives = false;  // the helper in force holds its alarm after this process ends
    pid_t m_pid = -1;
    int m_stdin = -1;  // our end of the helper's stdin; closing it asks the helper to end
};
