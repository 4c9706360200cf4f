// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// KDE Connect's daemon as the program sees it on the bus, for tests: org.kde.kdeconnect with
// the daemon's devices(onlyReachable, onlyPaired), and for each device its name, Find My
// Phone's ring() and the ping plugin's sendPing(text). It records every call, and can answer
// the device list with an error or not at all (a daemon that hangs). It lives on a connection
// of its own to the bus given, on the calling thread.
class CFakeKdeConnect : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kdeconnect.daemon")

public:
    struct Device
    {
        QString id;
        QString name;
        bool reachable = true;
        bool paired = true;
    };
    struct Call
    {
        QString device;   // empty for the daemon itself
        QString method;   // "devices", "ring", "sendPing"
        QString text;     // sendPing's text; "onlyReachable,onlyPaired" for devices
        qint64 atMs = 0;  // CLOCK_MONOTONIC when it arrived
    };
    enum class Answer
    {
        Normally,
        WithErrors,  // the devices' calls fail
        Never,       // devices() is never answered
    };

    explicit CFakeKdeConnect(const QString& address, std::vector<Device> devices);
    ~CFakeKdeConnect() override;
    bool IsOnBus() const { return m_onBus; }

    Answer answer = Answer::Normally;
    std::vector<Call> calls;

public slots:
    QStringList devices(bool onlyReachable, bool onlyPaired);

    // A call to the daemon or to one of its devices arrived.
    void Record(const QString& device, const QString& method, const QString& text);

private:
    QDBusConnection m_bus;
    std::vector<Device> m_devices;
    std::vector<std::unique_ptr<QObject>> m_objects;
    std::vector<QDBusMessage> m_held;  // calls never answered
    bool m_onBus = false;
};
