// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CountMoments.h"

CountMoment CCountMoments::Take(const CountView& view)
{
    const CountView last = m_last;
    const bool known = m_known;
    m_last = view;
    m_known = true;
    // The first view only sets the scene: a panel shown over a running count did not see it
    // start.
    if (!known)
        return CountMoment::None;

    const uint32_t seconds = view.valueMs / 1000;
    const uint32_t lastSeconds = last.valueMs / 1000;
    // The end point: the time left runs out (a Stop count stops there, a Repeat count shows
    // 0 before the new period), or the count goes on past the end.
    const bool reachedEnd =
        (last.running && last.side == CountSide::Left && lastSeconds > 0 &&
         view.side == CountSide::Left && seconds == 0) ||
        (last.running && last.side == CountSide::Left && view.side == CountSide::PastEnd);
    if (reachedEnd)
        return CountMoment::EndPoint;
    if (view.running != last.running)
        return view.running ? CountMoment::Started : CountMoment::Stopped;
    if (!view.running)
        return CountMoment::None;
    if (view.alertsPlayed != last.alertsPlayed)
        return CountMoment::CheckPoint;
    if (seconds == lastSeconds && view.side == last.side)
        return CountMoment::None;
    if (view.side == CountSide::Left && seconds > 0 && seconds <= LAST_SECONDS)
        return CountMoment::LastSeconds;
    if (seconds % 60 == 0)
        return CountMoment::WholeMinute;
    return CountMoment::None;
}
