// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ids of the strings that name the count and the controls for screen readers and that the
// spoken status says (res/strings). Each is loaded with its English text as the fallback.
//
// FIXME: these move to the generated res/ResourceIds.h, with the texts in res/strings and the
// language modules' translations, once the numbered ids have names there.

// The count display's name, by what it shows.
inline constexpr unsigned IDS_ACC_TIME_LEFT = 44600;
inline constexpr unsigned IDS_ACC_TIME_PAST_END = 44601;
inline constexpr unsigned IDS_ACC_ELAPSED = 44602;
// The parts of a spoken duration, singular and plural ("%d minute", "%d minutes").
inline constexpr unsigned IDS_ACC_HOUR = 44603;
inline constexpr unsigned IDS_ACC_HOURS = 44604;
inline constexpr unsigned IDS_ACC_MINUTE = 44605;
inline constexpr unsigned IDS_ACC_MINUTES = 44606;
inline constexpr unsigned IDS_ACC_SECOND = 44607;
inline constexpr unsigned IDS_ACC_SECONDS = 44608;
// The spoken status: what is left at a check point, and the end point.
inline constexpr unsigned IDS_ACC_LEFT = 44609;
inline constexpr unsigned IDS_ACC_TIME_IS_UP = 44610;
// The preset and subtract buttons, with a spoken duration for %s.
inline constexpr unsigned IDS_ACC_ADD = 44611;
inline constexpr unsigned IDS_ACC_SUBTRACT = 44612;
// Lists that have no label of their own.
inline constexpr unsigned IDS_ACC_FORMAT_LIST = 44613;
inline constexpr unsigned IDS_ACC_PATTERN_LIST = 44614;
inline constexpr unsigned IDS_ACC_ALARM_LIST = 44615;
// A colour of the colour chooser's grid, by its value.
inline constexpr unsigned IDS_ACC_COLOR = 44616;
// A slot of the recent colours, by its number, with its colour for %s.
inline constexpr unsigned IDS_ACC_RECENT_COLOR = 44617;
