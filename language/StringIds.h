#pragma once

// The ids of the strings of the language choice.
inline constexpr unsigned IDS_LANGUAGE_NEXT_START =
    33014;                                              // the choice takes effect at the next start
inline constexpr unsigned IDS_SELECT_LANGUAGE = 40032;  // OK without a language selected
