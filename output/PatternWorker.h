// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/PatternJob.h"

#include <cstdint>
#include <functional>
#include <memory>

class CNotificationDevices;

// What a pattern worker needs from around it: how to pause and whether the alert was asked
// to stop. The alert runner passes its process-wide stop request; tests pass a recording
// sleep.
struct PatternWorkerHooks
{
    // Pauses for the given milliseconds. Empty: the thread sleeps.
    std::function<void(uint32_t ms)> sleep;
    // True once a stop of the alert is requested. Empty: never.
    std::function<bool()> stopRequested;
};

// The longest single pause of a pattern worker, in milliseconds: a stop request is seen
// at the latest this long after it was made.
constexpr uint32_t PATTERN_SLICE_MS = 500;

// Plays a pattern job on its device, the body of a pattern worker thread. Each step switches
// the device on (state nonzero) or off and then waits its duration in slices of at most
// 500 ms (a remainder of 251 to 500 ms after a slice stays a slice of its own; one of at most
// 250 ms is added to the slice before it), polling the stop request after every slice. A
// duration of -1 ends the pass. The device keeps the state of the last step it was given,
// also after a stop. Returns 0, or 0x20000002 when the job has no steps. The job is freed
// when the worker ends.
uint32_t PatternWorker(std::unique_ptr<PatternJob> job, CNotificationDevices& devices,
                       const PatternWorkerHooks& hooks = {});
