// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock/TimeChangeNotifier.h"

#include "platform/clock/TimeChangeDetector.h"

#include <QSocketNotifier>
#include <QTimer>

// Two sources, the detector's readable descriptor and a repeating timer, feed the same Check().
// Without a valid detector neither is created, both pointers stay null and IsWatching() remains
// false.
CTimeChangeNotifier::CTimeChangeNotifier(std::unique_ptr<CTimeChangeDetector> detector,
                                         std::function<void()> onTimeChanged, QObject* parent)
    : QObject(parent), m_detector(std::move(detector)), m_onTimeChanged(std::move(onTimeChanged))
{
    if (!m_detector || !m_detector->IsValid())
        return;
    m_notifier = new QSocketNotifier(m_detector->WakeFd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Check(); });
    m_period = new QTimer(this);
    // A look once a minute needs no better than whole seconds, which lets the machine idle.
    m_period->setTimerType(Qt::VeryCoarseTimer);
    connect(m_period, &QTimer::timeout, this, [this] { Check(); });
    m_period->start(m_detector->CheckPeriodMs());
    m_watching = true;
}

// Members are destroyed before ~QObject deletes its children, so leaving the notifier to its
// parent would let m_detector close the descriptor first. The period timer watches no descriptor
// and is left to the parent.
CTimeChangeNotifier::~CTimeChangeNotifier()
{
    // The notifier goes before the descriptor it watches, which the detector closes.
    delete m_notifier;
    m_notifier = nullptr;
}

void CTimeChangeNotifier::Check()
{
    if (!m_watching)
        return;
    switch (m_detector->HandleWake()) {
    case CTimeChangeDetector::Result::TimeChanged:
        if (m_onTimeChanged)
            m_onTimeChanged();
        break;
    case CTimeChangeDetector::Result::Failed:
        // A failure is final: the flag turns away any later entry, and disabling both sources
        // keeps a descriptor that stays readable from waking the loop again and again.
        m_watching = false;
        m_notifier->setEnabled(false);
        m_period->stop();
        break;
    case CTimeChangeDetector::Result::Unchanged:
    case CTimeChangeDetector::Result::Stopped:
        break;
    }
}
