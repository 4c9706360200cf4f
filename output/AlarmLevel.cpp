// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/AlarmLevel.h"

#include <algorithm>

int PlayLevel(uint32_t playVolume)
{
    // The step of a half is 0x3333; the louder half decides, rounded to the nearest step.
    const uint32_t louder = std::max(playVolume & 0xFFFF, playVolume >> 16);
    const int level = int((louder + 0x3333 / 2) / 0x3333);
    return std::clamp(level, MIN_PLAY_LEVEL, MAX_PLAY_LEVEL);
}

double PlayLevelDecibels(int level)
{
    return -PLAY_LEVEL_STEP_DB * (MAX_PLAY_LEVEL - std::clamp(level, MIN_PLAY_LEVEL,
                                                               MAX_PLAY_LEVEL));
}
