// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The five volume levels of an action: the play volume stores level x 0x33333333 (level 3 is
// 0x99999999), and each level is a loudness step a person hears as even, 6 dB apart: -24,
// -18, -12, -6 and 0 dB relative to the stream's full scale.
inline constexpr uint32_t PLAY_LEVEL_STEP = 0x33333333;
inline constexpr int MIN_PLAY_LEVEL = 1;
inline constexpr int MAX_PLAY_LEVEL = 5;
inline constexpr double PLAY_LEVEL_STEP_DB = 6.0;

// The level of a stored play volume. A value that is not a multiple of the step (a word of
// another scale, both channels unlike, a record edited by hand) is read as the nearest level
// by its louder channel; 0 is the lowest level, as the level control shows it.
int PlayLevel(uint32_t playVolume);
// The loudness of a level, in dB relative to full scale.
double PlayLevelDecibels(int level);
