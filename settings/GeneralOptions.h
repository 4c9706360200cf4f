// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"

#include <QString>

#include <array>

class CProfile;

// The options of the General dialog, read with their defaults and written back on OK: what
// a running count does to the machine and to the display, and the two rules for the end of
// a count. SNOOZE_MODE has no control; it is written back as it was read.
struct CGeneralOptions
{
    int playNoSuspend = 0;       // PLAY_NO_SUSPEND
    int playBackLightOff = 0;    // PLAY_BACK_LIGHT_OFF
    int playFullScreen = 0;      // PLAY_FULL_SCREEN
    int playUseOwnVolume = 1;    // PLAY_USE_OWN_VOLUME
    int restoreStartTime = 1;    // RESTORE_START_TIME
    int resetUpcount = 1;        // RESET_UPCOUNT
    int countAfterFormat = 128;  // COUNT_AFTER_FORMAT, the over-time mark
    int snoozeMode = 0;          // SNOOZE_MODE
    int missedAfterMinutes = 10;  // MISSED_AFTER_MINUTES, 0 to MISSED_AFTER_MAX_MINUTES
    static constexpr int MISSED_AFTER_MAX_MINUTES = 71582;
    int countingNotice = 1;      // COUNTING_NOTICE

    void Load(const CProfile& profile);
    // Writes PLAY_FULL_SCREEN, PLAY_NO_SUSPEND, PLAY_BACK_LIGHT_OFF, PLAY_USE_OWN_VOLUME,
    // SNOOZE_MODE, COUNT_AFTER_FORMAT, RESTORE_START_TIME, RESET_UPCOUNT,
    // MISSED_AFTER_MINUTES and COUNTING_NOTICE, in this order.
    // False when a value was not written.
    bool Save(CProfile& profile) const;

    // One entry of the Minus Value list: the over-time mark, the text's string id and the
    // text used when the string is missing.
    struct MinusValue
    {
        int value;
        unsigned stringId;
        const char* fallback;
    };
    static constexpr std::array<MinusValue, 6> MINUS_VALUES = {{
        {0x00, IDS_NONE, "Nothing"},
        {0x80, IDS_RED_CHARACTERS, "Red Color"},
        {0x01, IDS_MINUS_SIGN, "Minus Sign"},
        {0x81, IDS_MINUS_SIGN_RED, "Minus Sign + Red"},
        {0x02, IDS_BRACKET, "Bracket"},
        {0x82, IDS_BRACKET_RED, "Bracket + Red"},
    }};
    // The text of a Minus Value entry from the current resource module.
    static QString MinusValueText(const MinusValue& entry);
    // The position of value in the Minus Value list, or -1 when no entry carries it.
    static int MinusValueIndex(int value);
};
