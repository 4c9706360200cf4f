// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"
#include "output/EngineOutput.h"
#include "platform/clock/ManualClock.h"

#include <cstdint>
#include <vector>

// Stands in for the alarm output: records every call with the boot-time clock reading it came at,
// and answers the busy and mutex questions as the test sets them.
class CFakeEngineOutput : public IEngineOutput
{
public:
    struct Play
    {
        const CActionRecord* record;
        bool force;
        HWND owner;
        bool notifyOwner;
        int64_t atBootMs;  // boot-time clock of the call
    };

    explicit CFakeEngineOutput(const CManualClock* clock = nullptr) : m_clock(clock) {}

    uint32_t PlayAction(const CActionRecord& record, bool force, HWND owner,
                        bool notifyOwner) override
    {
        plays.push_back({&record, force, owner, notifyOwner, m_clock ? m_clock->BootMs() : 0});
        ++alertNumber;
        return 0;
    }
    uint64_t AlertNumber() const override { return alertNumber; }
    void StopOutput() override
    {
        ++stopOutputCalls;
        if (stopEndsOutput)
            outputActive = false;
    }
    bool IsOutputActive() const override { return outputActive; }
    bool WaitResourceMutex(uint32_t timeoutMs) override
    {
        mutexWaits.push_back(timeoutMs);
        return mutexAvailable;
    }
    void ReleaseResourceMutex() override { ++mutexReleases; }
    uint32_t ScheduleWakeUp(uint32_t ms) override
    {
        wakeUps.push_back(ms);
        wakeUpInForce = true;
        return 1;
    }
    void CancelWakeUp() override
    {
        ++cancelWakeUps;
        wakeUpInForce = false;
    }
    void PrepareSound() override { ++soundPrepares; }
    void ReleaseSound() override
    {
        ++soundReleases;
        playsAtSoundRelease = plays.size();
    }
    void HoldBacklightOff() override { ++backlightHolds; }
    void ReleaseBacklight() override { ++backlightReleases; }
    void ResetIdleTimer() override { idleResets.push_back(m_clock ? m_clock->BootMs() : 0); }
    void ReleaseIdleTimer() override { ++idleReleases; }

    std::vector<Play> plays;
    uint64_t alertNumber = 0;  // a test adds one for an alert another caller started
    std::vector<uint32_t> wakeUps;  // ms from now, in call order
    bool wakeUpInForce = false;     // one scheduling replaces the one before, as the machine's
    std::vector<uint32_t> mutexWaits;
    std::vector<int64_t> idleResets;
    int stopOutputCalls = 0;
    int mutexReleases = 0;
    int cancelWakeUps = 0;
    int backlightHolds = 0;
    int backlightReleases = 0;
    int idleReleases = 0;
    int soundPrepares = 0;
    int soundReleases = 0;
    size_t playsAtSoundRelease = 0;  // alerts started when the sound device was last let go

    bool outputActive = false;
    bool stopEndsOutput = true;
    bool mutexAvailable = true;

private:
    const CManualClock* m_clock;
};
