// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/AlertRunner.h"
#include "output/EngineOutput.h"

class CBacklightControl;
class CIdleInhibitor;
class CWakeUpScheduler;

// The alarm output an engine talks to: the alert runner for the sound, LED and vibration,
// and the backlight holder, the wake-up scheduler and the idle inhibitor for the rest. The
// parts are owned elsewhere (the application owns one of each); a part left null is a
// machine or a preview without it, and its calls do nothing.
class CAlarmOutput : public IEngineOutput
{
public:
    struct Parts
    {
        CBacklightControl* backlight = nullptr;
        CWakeUpScheduler* wakeUp = nullptr;
        CIdleInhibitor* idle = nullptr;
    };

    CAlarmOutput(CAlertRunner::Context runner, Parts parts);

    uint32_t PlayAction(const CActionRecord& record, bool force, HWND owner,
                        bool notifyOwner) override;
    void StopOutput() override;
    bool IsOutputActive() const override;
    uint64_t AlertNumber() const override { return m_alertNumber; }
    bool WaitResourceMutex(uint32_t timeoutMs) override;
    void ReleaseResourceMutex() override;

    void PrepareSound() override;
    void ReleaseSound() override;

    uint32_t ScheduleWakeUp(uint32_t ms) override;
    void CancelWakeUp() override;
    uint32_t ScheduleAlarmWakeUp(int64_t dueUtc, QString* unit) override;
    void HoldBacklightOff() override;
    void ReleaseBacklight() override;
    void ResetIdleTimer() override;
    void ReleaseIdleTimer() override;

    CAlertRunner& Runner() { return m_runner; }

private:
    CAlertRunner m_runner;
    Parts m_parts;
    uint64_t m_alertNumber = 0;
};
