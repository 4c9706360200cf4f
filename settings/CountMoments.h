// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/SpokenCount.h"

#include <cstdint>

// The moments of a count that someone listening wants to hear of: a count starts or stops,
// each whole minute, each of the last ten seconds, each check point and the end point. A
// screen reader is told of the count display's change at these moments only, never at every
// tick, and the spoken status speaks at the check points and the end point.
enum class CountMoment
{
    None,
    Started,
    Stopped,
    WholeMinute,
    LastSeconds,
    CheckPoint,
    EndPoint,
};

// What the panel shows of a count at one refresh.
struct CountView
{
    bool running = false;
    CountSide side = CountSide::Left;
    uint32_t valueMs = 0;       // the value shown, in ms
    uint32_t alertsPlayed = 0;  // alerts the engine started so far (end and check points)
};

// Tells from one refresh to the next which moment, if any, the count has come to. Plain
// comparisons of a few numbers, so it costs a tick nothing.
class CCountMoments
{
public:
    static constexpr uint32_t LAST_SECONDS = 10;

    CountMoment Take(const CountView& view);

private:
    bool m_known = false;
    CountView m_last;
};
