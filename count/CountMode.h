// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What happens when a count reaches its end point: the After Countdown modes.
enum CountMode : uint32_t
{
    COUNT_MODE_STOP = 0,      // stop and alert
    COUNT_MODE_CONTINUE = 1,  // alert once and count on past the end
    COUNT_MODE_REPEAT = 2,    // alert and start the same period again
    COUNT_MODE_COUNT_UP = 3,  // count up from the start, never alert
    COUNT_MODE_SNOOZE = 4,    // alert at the end and every snooze interval past it
    COUNT_MODE_LAST = COUNT_MODE_SNOOZE,
};
