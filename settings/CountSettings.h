// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "count/TimerCount.h"

class CProfile;

// Reads the options of the count from the SETTINGS section: PLAY_NO_SUSPEND,
// PLAY_BACK_LIGHT_OFF, COUNT_AFTER_FORMAT and RESET_UPCOUNT with their defaults, and the four
// snooze presets with the labels they show.
CountOptions ReadCountOptions(const CProfile& profile);
