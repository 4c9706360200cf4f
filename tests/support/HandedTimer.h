// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock/TimeChangeDetector.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>

// A time-change detector over a realtime timerfd the test hands it, with a
// realtime-minus-boottime distance the test moves. The test keeps a second descriptor of the
// same timer to make it fire, which wakes the detector as a cancel would.
class HandedTimer
{
public:
    explicit HandedTimer(int flags = 0)
    {
        const int fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | flags);
        m_fireFd = dup(fd);
        auto source = offset;
        detector = std::make_unique<CTimeChangeDetector>(fd, [source] { return source->load(); });
    }
    ~HandedTimer() { close(m_fireFd); }
    HandedTimer(const HandedTimer&) = delete;
    HandedTimer& operator=(const HandedTimer&) = delete;

    void MoveOffset(int64_t ms) { offset->fetch_add(ms); }
    void Fire() const
    {
        itimerspec soon{};
        soon.it_value.tv_nsec = 1000000;
        timerfd_settime(m_fireFd, 0, &soon, nullptr);
    }
    itimerspec Armed() const
    {
        itimerspec timerValue{};
        timerfd_gettime(m_fireFd, &timerValue);
        return timerValue;
    }

    // The distance source the detector reads; shared, so a test can see when the detector
    // lets go of it.
    std::shared_ptr<std::atomic<int64_t>> offset = std::make_shared<std::atomic<int64_t>>(0);
    std::unique_ptr<CTimeChangeDetector> detector;

private:
    int m_fireFd = -1;
};
