// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class CTimeChangeDetector;
class QSocketNotifier;
class QTimer;

// Watches a time-change detector from the event loop of the thread it lives on, so no thread
// is kept waiting for the clock to be set: the detector's timer descriptor under a socket
// notifier, and its slow period on a timer. Calls the handler on that thread for every change
// of the time; a detector that fails ends the watch.
class CTimeChangeNotifier : public QObject
{
    Q_OBJECT

public:
    CTimeChangeNotifier(std::unique_ptr<CTimeChangeDetector> detector,
                        std::function<void()> onTimeChanged, QObject* parent = nullptr);
    ~CTimeChangeNotifier() override;

    bool IsWatching() const { return m_watching; }

private:
    void Check();

    std::unique_ptr<CTimeChangeDetector> m_detector;
    std::function<void()> m_onTimeChanged;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_period = nullptr;
    bool m_watching = false;
};
