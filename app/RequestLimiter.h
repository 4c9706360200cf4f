// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>

// A budget of requests: up to a burst at once, refilled at a steady rate. A caller that
// floods the program is refused, instead of making it start and stop counts (each with a
// wake-up to schedule) as fast as it can send.
class CRequestLimiter
{
public:
    CRequestLimiter(int burst, int perSecond)
        : m_burst(burst), m_perSecond(perSecond), m_tokensMilli(int64_t(burst) * 1000)
    {
    }

    // True when a request at nowMs, a steady clock in ms, may go ahead; it is then counted.
    bool Allow(int64_t nowMs)
    {
        if (m_started) {
            const int64_t elapsed = std::max<int64_t>(0, nowMs - m_lastMs);
            // A thousandth of a request per ms per request a second.
            m_tokensMilli =
                std::min(int64_t(m_burst) * 1000, m_tokensMilli + elapsed * m_perSecond);
        }
        m_started = true;
        m_lastMs = nowMs;
        if (m_tokensMilli < 1000)
            return false;
        m_tokensMilli -= 1000;
        return true;
    }

private:
    int m_burst;
    int m_perSecond;
    int64_t m_tokensMilli;  // the requests that may come now, in thousandths
    int64_t m_lastMs = 0;
    bool m_started = false;
};
