// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock/WallClockTimer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {
// The longest wait of the stand-in timer, which does not run while the machine sleeps.
constexpr int64_t FALLBACK_CHECK_MS = 60 * 1000;
}  // namespace

CWallClockTimer::CWallClockTimer(QObject* parent) : QObject(parent)
{
    // Non-blocking, so that the read in OnReadable() returns EAGAIN instead of holding up the
    // event loop when there is nothing to read.
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        m_notifier->setEnabled(false);
        connect(m_notifier, &QSocketNotifier::activated, this, &CWallClockTimer::OnReadable);
    } else {
        m_fallback = new QTimer(this);
        m_fallback->setSingleShot(true);
        m_fallback->setTimerType(Qt::PreciseTimer);
        connect(m_fallback, &QTimer::timeout, this, [this] {
            // ArmFallback() waits in slices, so a timeout may come before the instant. One 150
            // seconds ahead is looked at after about 60, 120 and 150 seconds, and only the last
            // look emits Due().
            if (m_dueUtc >= 0 && std::time(nullptr) >= m_dueUtc) {
                m_dueUtc = -1;
                emit Due();
            } else {
                ArmFallback();
            }
        });
    }
}

CWallClockTimer::~CWallClockTimer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CWallClockTimer::StartAt(int64_t utcSeconds)
{
    // Negative instants are raised to 0 because -1 in m_dueUtc means that no instant is in force.
    m_dueUtc = std::max<int64_t>(utcSeconds, 0);
    if (m_fd < 0) {
        ArmFallback();
        return;
    }
    // An instant at or before now expires at once; 0 would disarm the timer.
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(std::max<int64_t>(m_dueUtc, 1));
    if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) !=
        0) {
        // Beyond what the clock takes: it comes at once, and the owner asks again.
        when.it_value.tv_sec = 1;
        ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &when, nullptr);
    }
    m_notifier->setEnabled(true);
}

void CWallClockTimer::Stop()
{
    m_dueUtc = -1;
    if (m_fd >= 0) {
        // An all-zero it_value disarms the descriptor.
        const itimerspec off{};
        ::timerfd_settime(m_fd, 0, &off, nullptr);
        m_notifier->setEnabled(false);
    } else {
        m_fallback->stop();
    }
}

void CWallClockTimer::ArmFallback()
{
    // An instant 90 seconds ahead gives 90000, cut to 60000; one already past gives a negative
    // wait, raised to 0 so that it fires at the next turn of the event loop.
    const int64_t waitMs = (m_dueUtc - int64_t(std::time(nullptr))) * 1000;
    m_fallback->start(int(std::clamp<int64_t>(waitMs, 0, FALLBACK_CHECK_MS)));
}

void CWallClockTimer::OnReadable()
{
    uint64_t expirations = 0;
    const ssize_t got = ::read(m_fd, &expirations, sizeof(expirations));
    if (got < 0 && errno == EAGAIN)
        return;
    // The old instant is dropped before either signal goes out, so a slot may call StartAt() from
    // within it and the new instant stays in force.
    m_notifier->setEnabled(false);
    m_dueUtc = -1;
    if (got < 0 && errno == ECANCELED)
        emit ClockSet();
    else
        emit Due();
}
