// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/AlarmOutput.h"

#include "output/BacklightControl.h"
#include "output/WakeUp.h"
#include "platform/power/IdleInhibitor.h"

// Forwards an engine's output calls to the object that does the work: sound, LED, vibration and
// mutex calls go to the runner held by value, and wake-up, backlight and idle calls go through the
// pointers in m_parts. Those objects are not owned here, so they have to outlive the calls made
// through them. The only state added on top is the alert number.
CAlarmOutput::CAlarmOutput(CAlertRunner::Context runner, Parts parts)
    : m_runner(std::move(runner)), m_parts(parts)
{
}

uint32_t CAlarmOutput::PlayAction(const CActionRecord& record, bool force, HWND owner,
                                  bool notifyOwner)
{
    const uint32_t result = m_runner.PlayAction(record, force, owner, notifyOwner);
    // The runner answers either 0 or RESULT_ALREADY_RUNNING, so a forced restart that timed out
    // (0x20000011) leaves the number as it was.
    if (result == 0)
        ++m_alertNumber;
    return result;
}

void CAlarmOutput::StopOutput()
{
    m_runner.StopOutput();
}

void CAlarmOutput::PrepareSound()
{
    m_runner.PrepareSound();
}

void CAlarmOutput::ReleaseSound()
{
    m_runner.ReleaseSound();
}

bool CAlarmOutput::IsOutputActive() const
{
    return m_runner.IsOutputActive();
}

bool CAlarmOutput::WaitResourceMutex(uint32_t timeoutMs)
{
    return m_runner.WaitResourceMutex(timeoutMs);
}

void CAlarmOutput::ReleaseResourceMutex()
{
    m_runner.ReleaseResourceMutex();
}

uint32_t CAlarmOutput::ScheduleWakeUp(uint32_t ms)
{
    return m_parts.wakeUp ? m_parts.wakeUp->ScheduleWakeUp(ms) : 0;
}

uint32_t CAlarmOutput::ScheduleAlarmWakeUp(int64_t dueUtc, QString* unit)
{
    if (!m_parts.wakeUp) {
        // Clears the caller's string so that no unit name from an earlier call survives; unit must
        // not be null here.
        unit->clear();
        return 0;
    }
    return m_parts.wakeUp->ScheduleAlarmAt(dueUtc, unit);
}

void CAlarmOutput::CancelWakeUp()
{
    if (m_parts.wakeUp)
        m_parts.wakeUp->CancelWakeUp();
}

void CAlarmOutput::HoldBacklightOff()
{
    if (m_parts.backlight)
        m_parts.backlight->HoldBacklightOff();
}

void CAlarmOutput::ReleaseBacklight()
{
    if (m_parts.backlight)
        m_parts.backlight->ReleaseBacklight();
}

void CAlarmOutput::ResetIdleTimer()
{
    if (m_parts.idle)
        m_parts.idle->ResetIdleTimer();
}

void CAlarmOutput::ReleaseIdleTimer()
{
    if (m_parts.idle)
        m_parts.idle->Release();
}
