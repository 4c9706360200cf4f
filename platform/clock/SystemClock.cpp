// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock/SystemClock.h"

#include <fstream>

#include <time.h>

CSystemClock& CSystemClock::Instance()
{
    static CSystemClock clock;
    return clock;
}

int64_t CSystemClock::NowUtcSeconds() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // tv_sec already drops the part below one second, also before 1970 where it is negative
    // and tv_nsec still counts forward.
    return static_cast<int64_t>(ts.tv_sec);
}

uint32_t CSystemClock::TickCountMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

int64_t CSystemClock::NowUtcMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t CSystemClock::BootMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string CSystemClock::BootId() const
{
    // The id does not change within a boot, so it is read once.
    static const std::string id = [] {
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        std::string text;
        std::getline(file, text);
        return text;
    }();
    return id;
}
