// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/PatternWorker.h"

#include "output/NotificationDevices.h"

#include <chrono>
#include <thread>

namespace {

// Switches one notification device on and off through a job's steps, pass after pass, on the
// calling thread. PatternWorker sets a step's state first, then hands its duration to
// CSlicedPause, which sleeps in slices and polls for a stop after each. A stop comes back as
// PauseEnd::STOPPED and ends the whole job, not just the pass.
constexpr uint32_t RESULT_NOTHING_TO_DO = 0x20000002;
// A remainder up to this long after a full slice is folded into that slice, in ms.
constexpr int32_t FOLD_LIMIT_MS = 250;

enum class PauseEnd
{
    COMPLETED,
    STOPPED,
};

class CSlicedPause
{
public:
    explicit CSlicedPause(const PatternWorkerHooks& hooks) : m_hooks(hooks) {}

    PauseEnd Pause(int32_t durationMs) const
    {
        int32_t remaining = durationMs;
        // Subtracting before sleeping shows what would be left: 1300 ms runs as 500, 500 and 300,
        // but 1200 ms as 500 and 700, since the last 200 joins its slice.
        while (remaining > static_cast<int32_t>(PATTERN_SLICE_MS)) {
            remaining -= static_cast<int32_t>(PATTERN_SLICE_MS);
            if (remaining > FOLD_LIMIT_MS) {
                if (Slice(PATTERN_SLICE_MS) == PauseEnd::STOPPED)
                    return PauseEnd::STOPPED;
                continue;
            }
            return Slice(PATTERN_SLICE_MS + static_cast<uint32_t>(remaining));
        }
        // At most 500 ms is left here; a zero or negative duration neither sleeps nor polls for a
        // stop.
        if (remaining > 0)
            return Slice(static_cast<uint32_t>(remaining));
        return PauseEnd::COMPLETED;
    }

private:
    PauseEnd Slice(uint32_t ms) const
    {
        if (m_hooks.sleep)
            m_hooks.sleep(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return m_hooks.stopRequested && m_hooks.stopRequested() ? PauseEnd::STOPPED
                                                                : PauseEnd::COMPLETED;
    }

    const PatternWorkerHooks& m_hooks;
};

}  // namespace

uint32_t PatternWorker(std::unique_ptr<PatternJob> job, CNotificationDevices& devices,
                       const PatternWorkerHooks& hooks)
{
    if (!job || job->steps.empty())
        return RESULT_NOTHING_TO_DO;
    const CSlicedPause pause(hooks);
    for (uint32_t pass = 0; pass < job->passes; ++pass) {
        for (const PatternStep& step : job->steps) {
            devices.SetDeviceState(job->device, step.state != 0 ? CNotificationDevices::STATE_ON
                                                                : CNotificationDevices::STATE_OFF);
            // The state is already set, so a -1 step still switches the device; the next pass, if
            // one is left, follows without a wait.
            if (step.duration == -1)
                break;
            if (pause.Pause(step.duration) == PauseEnd::STOPPED)
                return 0;
        }
    }
    return 0;
}
