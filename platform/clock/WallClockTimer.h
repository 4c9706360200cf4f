// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <cstdint>

class QSocketNotifier;
class QTimer;

// One timer at an instant of the wall clock (UTC seconds), not after a length of time: it
// comes at that instant however long the machine slept before it (at the resume when the
// instant passed during the sleep), and it comes at once, with ClockSet, when the system time
// is set, so that its owner can ask again for the instant it wants. It is a timer
// descriptor on CLOCK_REALTIME watched by the event loop; where none can be made, a plain
// timer stands in, checked at least every minute so that a sleep delays it by a minute at
// most.
class CWallClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit CWallClockTimer(QObject* parent = nullptr);
    ~CWallClockTimer() override;

    // Replaces the instant in force; one in the past comes at once.
    void StartAt(int64_t utcSeconds);
    void Stop();

signals:
    void Due();
    // The system time was set; the instant in force is dropped.
    void ClockSet();

private:
    void OnReadable();
    void ArmFallback();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_fallback = nullptr;
    int64_t m_dueUtc = -1;
};
