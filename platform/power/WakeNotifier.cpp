// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power/WakeNotifier.h"

#include "platform/sync/NamedObjects.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QThread>

#include <ctime>

namespace {

const QString LOGIN1_SERVICE = QStringLiteral("org.freedesktop.login1");
const QString LOGIN1_PATH = QStringLiteral("/org/freedesktop/login1");
const QString LOGIN1_MANAGER = QStringLiteral("org.freedesktop.login1.Manager");
const QString PREPARE_FOR_SLEEP = QStringLiteral("PrepareForSleep");

int64_t ClockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t KernelSuspendedNs()
{
    // CLOCK_BOOTTIME runs on during suspend, CLOCK_MONOTONIC does not; read monotonic
    // first so that the difference never shrinks by the time between the two reads.
    const int64_t monotonic = ClockNs(CLOCK_MONOTONIC);
    const int64_t boottime = ClockNs(CLOCK_BOOTTIME);
    return boottime - monotonic;
}

}  // namespace

// Receives logind's PrepareForSleep signal on the Qt main thread and sets the named event
// when the machine has woken (the argument false).
class CSleepSignalReceiver : public QObject
{
    Q_OBJECT
public:
    explicit CSleepSignalReceiver(std::string eventName) : m_eventName(std::move(eventName)) {}

public slots:
    void OnPrepareForSleep(bool goingToSleep)
    {
        if (!goingToSleep)
            CNamedEvent::Open(m_eventName)->Set();
    }

private:
    std::string m_eventName;
};

CWakeNotifier::CWakeNotifier(WakeNotifierSettings settings) : m_settings(std::move(settings))
{
    if (!m_settings.suspendedNs)
        m_settings.suspendedNs = KernelSuspendedNs;
}

CWakeNotifier::~CWakeNotifier()
{
    Unregister();
}

bool CWakeNotifier::Register(const std::string& eventName)
{
    Unregister();
    m_eventName = eventName;
    const bool wantLogind = m_settings.source != WakeSource::CLOCK_GAP;
    if (wantLogind && RegisterLogind()) {
        m_active = WakeSource::LOGIND;
        m_registered = true;
        return true;
    }
    if (m_settings.source == WakeSource::LOGIND)
        return false;
    StartGapWatch();
    m_active = WakeSource::CLOCK_GAP;
    m_registered = true;
    return true;
}

void CWakeNotifier::Unregister()
{
    if (m_receiver) {
        QDBusConnection::systemBus().disconnect(LOGIN1_SERVICE, LOGIN1_PATH, LOGIN1_MANAGER,
                                                PREPARE_FOR_SLEEP, m_receiver,
                                                SLOT(OnPrepareForSleep(bool)));
        m_receiver->deleteLater();
        m_receiver = nullptr;
    }
    if (m_gapThread.joinable()) {
        {
            std::lock_guard lock(m_gapMutex);
            m_gapStop = true;
        }
        m_gapWake.notify_all();
        m_gapThread.join();
    }
    m_registered = false;
    m_active = WakeSource::AUTO;
}

bool CWakeNotifier::IsRegistered() const
{
    return m_registered;
}

bool CWakeNotifier::RegisterLogind()
{
    // Signals are delivered through the Qt event loop of the receiver's thread, so logind is
    // only of use when the program runs one.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(LOGIN1_SERVICE).value())
        return false;
    auto* receiver = new CSleepSignalReceiver(m_eventName);
    if (receiver->thread() != app->thread())
        receiver->moveToThread(app->thread());
    if (!bus.connect(LOGIN1_SERVICE, LOGIN1_PATH, LOGIN1_MANAGER, PREPARE_FOR_SLEEP, receiver,
                     SLOT(OnPrepareForSleep(bool)))) {
        receiver->deleteLater();
        return false;
    }
    m_receiver = receiver;
    return true;
}

void CWakeNotifier::StartGapWatch()
{
    {
        std::lock_guard lock(m_gapMutex);
        m_gapStop = false;
    }
    // The first look is taken here, so that a suspension right after the registration counts.
    m_gapThread = std::thread(&CWakeNotifier::GapWatch, this, m_settings.suspendedNs());
}

void CWakeNotifier::GapWatch(int64_t last)
{
    const std::shared_ptr<CNamedEvent> event = CNamedEvent::Open(m_eventName);
    std::unique_lock lock(m_gapMutex);
    for (;;) {
        if (m_gapWake.wait_for(lock, std::chrono::milliseconds(m_settings.pollMs),
                               [this] { return m_gapStop; }))
            return;
        const int64_t now = m_settings.suspendedNs();
        if (now - last > m_settings.gapThresholdNs)
            event->Set();
        last = now;
    }
}

#include "WakeNotifier.moc"
