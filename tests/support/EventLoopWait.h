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

// Lets the event loop run for a while, for what must not happen.
inline void ProcessFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
