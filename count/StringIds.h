#pragma once

// The ids of the strings the count loads from the resource table (res/strings).

// The entries of the After Countdown list.
inline constexpr unsigned IDS_MODE_CONTINUE = 30038;
inline constexpr unsigned IDS_MODE_REPEAT = 30039;
inline constexpr unsigned IDS_MODE_STOP = 30048;
inline constexpr unsigned IDS_MODE_COUNT_UP = 30050;
inline constexpr unsigned IDS_MODE_COUNT_DOWN = 30051;
