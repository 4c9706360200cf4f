// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock/TimeChangeDetector.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace {

int64_t ToMs(const timespec& ts)
{
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// About ten years ahead: far enough never to expire, near enough for any time_t.
constexpr time_t ARM_AHEAD_S = 10 * 365 * 24 * 3600;

}  // namespace

CTimeChangeDetector::CTimeChangeDetector()
    : CTimeChangeDetector(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC),
                          &CTimeChangeDetector::ReadRealtimeOffsetMs)
{
}

CTimeChangeDetector::CTimeChangeDetector(int timerFd, OffsetSource offsetSource, int checkPeriodMs)
    : m_timerFd(timerFd), m_offsetSource(std::move(offsetSource)),
      m_checkPeriodMs(checkPeriodMs > 0 ? checkPeriodMs : CHECK_PERIOD_MS)
{
    if (!m_offsetSource)
        m_offsetSource = &CTimeChangeDetector::ReadRealtimeOffsetMs;
    if (m_timerFd >= 0) {
        // The wait polls first and then reads, so a read must never block.
        const int flags = fcntl(m_timerFd, F_GETFL);
        if (flags >= 0)
            fcntl(m_timerFd, F_SETFL, flags | O_NONBLOCK);
    }
    m_stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Armed at once, so that a setting of the clock from here on is seen by the first wait.
    if (m_timerFd >= 0 && Arm())
        m_referenceOffsetMs = m_offsetSource();
}

CTimeChangeDetector::~CTimeChangeDetector()
{
    if (m_timerFd >= 0)
        close(m_timerFd);
    if (m_stopFd >= 0)
        close(m_stopFd);
}

int64_t CTimeChangeDetector::ReadRealtimeOffsetMs()
{
    timespec real{};
    timespec boot{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return ToMs(real) - ToMs(boot);
}

bool CTimeChangeDetector::Arm()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec timerValue{};
    timerValue.it_value.tv_sec = now.tv_sec + ARM_AHEAD_S;
    m_armed = timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &timerValue,
                              nullptr) == 0;
    if (!m_armed)
        std::fprintf(stderr, "tavrel: cannot arm the time-change timer: %s\n",
                     std::strerror(errno));
    return m_armed;
}

void CTimeChangeDetector::Stop()
{
    if (m_stopFd >= 0) {
        const uint64_t one = 1;
        // A full counter still wakes the poll, so the result does not matter.
        [[maybe_unused]] ssize_t n = write(m_stopFd, &one, sizeof one);
    }
}

bool CTimeChangeDetector::CheckOffset()
{
    const int64_t offset = m_offsetSource();
    const int64_t moved = offset - m_referenceOffsetMs;
    m_referenceOffsetMs = offset;
    return moved > TOLERANCE_MS || moved < -TOLERANCE_MS;
}

CTimeChangeDetector::Result CTimeChangeDetector::WaitForChange()
{
    if (!IsValid())
        return Result::Failed;
    if (!m_armed) {
        if (!Arm())
            return Result::Failed;
        m_referenceOffsetMs = m_offsetSource();
    }
    for (;;) {
        pollfd fds[2] = {{m_stopFd, POLLIN, 0}, {m_timerFd, POLLIN, 0}};
        const int ready = poll(fds, 2, m_checkPeriodMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Result::Failed;
        }
        if (fds[0].revents != 0)
            return Result::Stopped;
        if (fds[1].revents & (POLLERR | POLLNVAL))
            return Result::Failed;
        const Result result = HandleWake();
        if (result != Result::Unchanged)
            return result;
    }
}

CTimeChangeDetector::Result CTimeChangeDetector::HandleWake()
{
    if (!IsValid())
        return Result::Failed;
    if (!m_armed) {
        if (!Arm())
            return Result::Failed;
        m_referenceOffsetMs = m_offsetSource();
        return Result::Unchanged;
    }
    // Read even after a plain period: a cancel that came in just now is taken here, and the
    // distance below is looked at after the re-arm, so a setting in between still shows as a
    // moved distance.
    uint64_t expirations = 0;
    const ssize_t n = read(m_timerFd, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        ++m_cancelCount;
        if (!Arm())
            return Result::Failed;
    } else if (n == static_cast<ssize_t>(sizeof expirations)) {
        // The far deadline passed (or someone re-armed the timer nearer): arm again.
        if (!Arm())
            return Result::Failed;
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return Result::Failed;
    }
    const bool changed = CheckOffset();
    ++m_wakeCount;
    return changed ? Result::TimeChanged : Result::Unchanged;
}
