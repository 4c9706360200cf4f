#pragma once

// The ids of the strings the settings load from the resource table (res/strings).

// Unit names of the keyword help.
inline constexpr unsigned IDS_UNIT_HOUR = 30016;
inline constexpr unsigned IDS_UNIT_MINUTE = 30017;
inline constexpr unsigned IDS_UNIT_SECOND = 30018;

// Lines of the keyword help.
inline constexpr unsigned IDS_HELP_REPEAT_ZERO_PAD = 30367;
inline constexpr unsigned IDS_HELP_REPEAT_FROM_0 = 30368;
inline constexpr unsigned IDS_HELP_REPEAT_FROM_1 = 30369;
inline constexpr unsigned IDS_HELP_SHOW_REPEAT = 30370;
inline constexpr unsigned IDS_HELP_ZERO_PAD = 30348;
inline constexpr unsigned IDS_HELP_NO_PAD = 30349;
inline constexpr unsigned IDS_HELP_MINUTES_TOTAL = 30350;
inline constexpr unsigned IDS_HELP_SECONDS_TOTAL = 30351;
inline constexpr unsigned IDS_HELP_MINUTE_PART = 30352;
inline constexpr unsigned IDS_HELP_SECOND_PART = 30353;
inline constexpr unsigned IDS_HELP_KEYWORD_TITLE = 33001;
inline constexpr unsigned IDS_HELP_SHOW_REMAINING = 33002;
inline constexpr unsigned IDS_HELP_SHOW_ELAPSED = 33003;

// The automatic labels of custom times: snooze entries and preset buttons, by unit.
inline constexpr unsigned IDS_SNOOZE_LABEL_SECONDS = 33005;
inline constexpr unsigned IDS_SNOOZE_LABEL_MINUTES = 33006;
inline constexpr unsigned IDS_SNOOZE_LABEL_HOURS = 33007;
inline constexpr unsigned IDS_BUTTON_LABEL_HOURS = 33011;
inline constexpr unsigned IDS_BUTTON_LABEL_MINUTES = 33012;
inline constexpr unsigned IDS_BUTTON_LABEL_SECONDS = 33013;
