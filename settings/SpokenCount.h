// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// What the count display shows: the time left to the end point, the time past it (Continue,
// Snooze), or the time counted up.
enum class CountSide
{
    Left,
    PastEnd,
    Elapsed,
};

// The count in words of the current language, for screen readers and the spoken status,
// from the string table: "4 minutes 12 seconds" rather than "04:12".
namespace SpokenCount {

// The name of the count display for what it shows: "Time left", "Time past the end",
// "Elapsed".
QString SideName(CountSide side);
// A duration in whole hours, minutes and seconds, the parts that are 0 left out ("1 hour 5
// seconds"); no time at all is "0 seconds". Milliseconds below a second are dropped.
QString Duration(uint32_t ms);
// What the spoken status says at a check point ("4 minutes left") and at the end point
// ("Time is up").
QString Left(uint32_t ms);
QString TimeIsUp();

}  // namespace SpokenCount
