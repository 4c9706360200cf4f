// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window/Window.h"

#include <QString>

#include <cstdint>

class CActionRecord;

// What the counting engine asks of the alarm output: the sound, LED and vibration workers of
// an action, the wake-up of the machine at the end point, the backlight hold and the idle
// reset. The engine calls these through this seam so that the clock side is tested with a
// recording fake and the real devices come in behind it.
class IEngineOutput
{
public:
    virtual ~IEngineOutput() = default;

    // Starts the action's workers. With force, an alert still playing is stopped first and
    // its workers have ended (at most 20000 ms) before the new ones start. When the workers
    // have all ended, WM_ACTION_FINISHED is sent to owner if notifyOwner and the owner still
    // exists; its first parameter is the SoundFailure of the alert's sound (output/
    // SoundFailure.h), 0 when the sound was heard, stopped or not asked for. Returns 0 or a
    // result code.
    virtual uint32_t PlayAction(const CActionRecord& record, bool force, HWND owner,
                                bool notifyOwner) = 0;
    // Asks the workers to stop; returns at once.
    virtual void StopOutput() = 0;
    virtual bool IsOutputActive() const = 0;
    // Which alert plays now, when several callers share the output (a count's end point and
    // an alarm at a time of day): a number that each alert PlayAction starts makes new. A
    // caller ends only an alert it started itself. An output with one caller may keep 0.
    virtual uint64_t AlertNumber() const { return 0; }
    // Waits for the resource mutex that guards the start of an alert and of a count while an
    // alert runs; false when it was not had within the time. Release gives it back.
    virtual bool WaitResourceMutex(uint32_t timeoutMs) = 0;
    virtual void ReleaseResourceMutex() = 0;

    // Run-at-time wake-up at now + ms (local time); returns 0 when refused.
    virtual uint32_t ScheduleWakeUp(uint32_t ms) = 0;
    virtual void CancelWakeUp() = 0;
    // The wake-up of the next alarm at a time of day, held apart from the count's: at dueUtc
    // (UTC seconds), or none for -1. unit names the program's timer of the request in force,
    // also one left by an earlier run, which is withdrawn, and receives the new one (empty
    // when none was made). Returns 0 when the timer was refused.
    virtual uint32_t ScheduleAlarmWakeUp(int64_t dueUtc, QString* unit)
    {
        Q_UNUSED(dueUtc);
        unit->clear();
        return 0;
    }

    // A count whose end point plays a sound started: the sound device is made ready now, so
    // that the alert only writes samples. ReleaseSound: the count stopped, and nothing of
    // the sound device is held any more once its alert has ended.
    virtual void PrepareSound() {}
    virtual void ReleaseSound() {}

    // Backlight hold while a count runs, and its release (on a tap or at the end).
    virtual void HoldBacklightOff() = 0;
    virtual void ReleaseBacklight() = 0;

    // Keeps the machine from going idle; called while a count runs with the no-suspend option.
    virtual void ResetIdleTimer() = 0;
    // The count stopped: the machine may go idle again at once, not only when the last reset
    // has run out.
    virtual void ReleaseIdleTimer() {}
};
