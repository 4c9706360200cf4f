// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Waits on the event loop of the test's application object, for what arrives through it
// (socket notifiers, D-Bus replies and signals, queued calls).

// Lets the event loop deliver what comes in until the condition holds; false when ten seconds
// pass without it. The limit only keeps a broken run from hanging.
template <typename Condition> bool ProcessUntil(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

// Lets the event loop deliver what was posted to it before the call (queued calls, and
// QTimer::singleShot of 0 ms, which is one): a call queued now comes after them. False when
// it did not come within ten seconds.
inline bool ProcessPosted()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return ProcessUntil([&reached] { return reached; });
}

// Lets the event loop run for a while, for what must not happen.
inline void ProcessFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
