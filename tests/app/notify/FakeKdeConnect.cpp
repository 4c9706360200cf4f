// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/notify/FakeKdeConnect.h"

#include <QDBusError>

#include <time.h>

namespace {

// Puts a pretend phone daemon on a given bus. The constructor exports the daemon object and three
// objects for each device, then claims the service name. The devices(), ring() and sendPing()
// calls go through Record() before the answer field decides their reply, so a test also sees calls
// that were refused or left hanging. The destructor gives up the name, the objects and the
// connection, in that order.
const QString CONNECTION = QStringLiteral("fake-kdeconnect");
const QString ROOT = QStringLiteral("/modules/kdeconnect");

// Whole milliseconds, rounded down: 2 s and 5,999,999 ns give 2005. The clock isn't moved by
// changes of the wall time, so a test can subtract its own reading from a call's.
qint64 MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

// One device's objects: its properties, Find My Phone and the ping plugin.
class CFakeKdeConnectDevice : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kdeconnect.device")
    Q_PROPERTY(QString name READ name)

public:
    CFakeKdeConnectDevice(CFakeKdeConnect& daemon, QString id, QString name)
        : m_daemon(daemon), m_id(std::move(id)), m_name(std::move(name))
    {
    }
    QString name() const { return m_name; }

    CFakeKdeConnect& m_daemon;
    QString m_id;
    QString m_name;
};

class CFakeFindMyPhone : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kdeconnect.device.findmyphone")

public:
    explicit CFakeFindMyPhone(CFakeKdeConnectDevice& device) : m_device(device) {}

public slots:
    void ring()
    {
        m_device.m_daemon.Record(m_device.m_id, QStringLiteral("ring"), QString());
        // The error goes out in place of the normal empty reply. Answer::Never has no effect here:
        // the ring is answered as usual.
        if (m_device.m_daemon.answer == CFakeKdeConnect::Answer::WithErrors)
            sendErrorReply(QDBusError::Failed, QStringLiteral("the device refused"));
    }

private:
    CFakeKdeConnectDevice& m_device;
};

class CFakePing : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kdeconnect.device.ping")

public:
    explicit CFakePing(CFakeKdeConnectDevice& device) : m_device(device) {}

public slots:
    void sendPing(const QString& text)
    {
        m_device.m_daemon.Record(m_device.m_id, QStringLiteral("sendPing"), text);
        if (m_device.m_daemon.answer == CFakeKdeConnect::Answer::WithErrors)
            sendErrorReply(QDBusError::Failed, QStringLiteral("the device refused"));
    }

private:
    CFakeKdeConnectDevice& m_device;
};

CFakeKdeConnect::CFakeKdeConnect(const QString& address, std::vector<Device> devices)
    : m_bus(QDBusConnection::connectToBus(address, CONNECTION)), m_devices(std::move(devices))
{
    // m_onBus stays false, which is how a test learns of the failure through IsOnBus().
    if (!m_bus.isConnected())
        return;
    m_bus.registerObject(ROOT, this, QDBusConnection::ExportAllSlots);
    for (const Device& device : m_devices) {
        auto properties = std::make_unique<CFakeKdeConnectDevice>(*this, device.id, device.name);
        // For the id a1b2c3 the ping object is at /modules/kdeconnect/devices/a1b2c3/ping. An id
        // may hold only letters, digits and underscores, as D-Bus allows nothing else in a path
        // element.
        const QString path = ROOT + QStringLiteral("/devices/") + device.id;
        m_bus.registerObject(path, properties.get(), QDBusConnection::ExportAllProperties);
        auto ring = std::make_unique<CFakeFindMyPhone>(*properties);
        m_bus.registerObject(path + QStringLiteral("/findmyphone"), ring.get(),
                             QDBusConnection::ExportAllSlots);
        auto ping = std::make_unique<CFakePing>(*properties);
        m_bus.registerObject(path + QStringLiteral("/ping"), ping.get(),
                             QDBusConnection::ExportAllSlots);
        // Moving the pointers leaves the objects where they are, so the addresses registered above
        // and the references held by ring and ping stay valid.
        m_objects.push_back(std::move(properties));
        m_objects.push_back(std::move(ring));
        m_objects.push_back(std::move(ping));
    }
    // Claimed last, so that whoever sees the name appear finds the objects already there.
    m_onBus = m_bus.registerService(QStringLiteral("org.kde.kdeconnect"));
}

CFakeKdeConnect::~CFakeKdeConnect()
{
    m_bus.unregisterService(QStringLiteral("org.kde.kdeconnect"));
    m_objects.clear();
    // Qt keeps a connection open while a QDBusConnection still refers to it, so the member lets go
    // first. Otherwise the next fake, which uses the same connection name, could get the old
    // connection back.
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(CONNECTION);
}

void CFakeKdeConnect::Record(const QString& device, const QString& method, const QString& text)
{
    calls.push_back({device, method, text, MonotonicMs()});
}

QStringList CFakeKdeConnect::devices(bool onlyReachable, bool onlyPaired)
{
    Record(QString(), QStringLiteral("devices"),
           QStringLiteral("%1,%2").arg(onlyReachable).arg(onlyPaired));
    if (answer == Answer::Never) {
        // Tells Qt not to send the return value, so the empty list below never reaches the caller.
        setDelayedReply(true);
        m_held.push_back(message());
        return {};
    }
    QStringList ids;
    for (const Device& device : m_devices) {
        // A flag that is false lets every device pass its test. A paired device out of reach is
        // left out for (true, true) but listed for (false, true).
        if ((!onlyReachable || device.reachable) && (!onlyPaired || device.paired))
            ids << device.id;
    }
    return ids;
}

#include "FakeKdeConnect.moc"
