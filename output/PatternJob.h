// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"

#include <cstdint>
#include <vector>

// The work of one pattern worker: which device plays which steps, and how many times.
// The worker owns the job; the steps go with it when the worker ends.
struct PatternJob
{
    int32_t device = -1;             // notification device number
    uint32_t passes = 0;             // times the steps are played; 0 plays nothing
    std::vector<PatternStep> steps;  // the step count is steps.size()
};
