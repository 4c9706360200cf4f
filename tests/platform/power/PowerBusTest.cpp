// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power/IdleInhibitor.h"
#include "platform/power/WakeNotifier.h"
#include "platform/sync/NamedObjects.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The fake org.freedesktop.ScreenSaver: counts the calls.
class CFakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::atomic<int> inhibits{0};
    std::atomic<int> uninhibits{0};
    std::atomic<int> activity{0};
    std::atomic<uint> lastUninhibited{0};

public slots:
    uint Inhibit(const QString&, const QString&) { return 40 + ++inhibits; }
    void UnInhibit(uint cookie)
    {
        lastUninhibited = cookie;
        ++uninhibits;
    }
    void SimulateUserActivity() { ++activity; }
};

// The fake logind manager: hands out the read end of a pipe as the inhibitor lock and keeps
// the write end, which reports an error once every copy of the read end is closed.
class CFakeLogin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~CFakeLogin() override
    {
        for (int fd : writeEnds)
            ::close(fd);
    }

    std::atomic<int> inhibits{0};
    std::mutex mutex;
    std::vector<int> writeEnds;
    QString lastWhat;
    QString lastMode;

    // True while the lock handed out last is still held by someone.
    bool LastLockHeld()
    {
        std::lock_guard lock(mutex);
        if (writeEnds.empty())
            return false;
        pollfd fd{writeEnds.back(), 0, 0};
        ::poll(&fd, 1, 0);
        return (fd.revents & POLLERR) == 0;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&,
                                    const QString& mode)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return QDBusUnixFileDescriptor();
        {
            std::lock_guard lock(mutex);
            writeEnds.push_back(ends[1]);
            lastWhat = what;
            lastMode = mode;
        }
        QDBusUnixFileDescriptor handed(ends[0]);  // takes a copy
        ::close(ends[0]);
        ++inhibits;
        return handed;
    }
};

// A private bus daemon, serving as session and system bus, with the fakes on a connection
// of their own in a thread of their own (the program's calls block the main thread).
class PowerBusTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_daemon = new QProcess;
        s_daemon->start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1"),
                         QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
        ASSERT_TRUE(s_daemon->waitForStarted(10000));
        while (!s_daemon->canReadLine())
            ASSERT_TRUE(s_daemon->waitForReadyRead(10000));
        s_address = QString::fromUtf8(s_daemon->readLine()).trimmed();
        ASSERT_FALSE(s_address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", s_address.toUtf8());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", s_address.toUtf8());

        s_thread = new QThread;
        s_thread->start();
        s_screenSaver = new CFakeScreenSaver;
        s_login = new CFakeLogin;
        s_screenSaver->moveToThread(s_thread);
        s_login->moveToThread(s_thread);
        bool registered = false;
        QMetaObject::invokeMethod(
            s_screenSaver,
            [&registered] {
                QDBusConnection bus =
                    QDBusConnection::connectToBus(s_address, QStringLiteral("fake"));
                registered = bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                s_screenSaver, QDBusConnection::ExportAllSlots) &&
                             bus.registerObject(QStringLiteral("/org/freedesktop/login1"), s_login,
                                                QDBusConnection::ExportAllSlots) &&
                             bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
                             bus.registerService(QStringLiteral("org.freedesktop.login1"));
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
    }

    static void TearDownTestSuite()
    {
        s_thread->quit();
        s_thread->wait();
        delete s_screenSaver;
        delete s_login;
        delete s_thread;
        // SIGTERM, so that the daemon removes its socket from the temporary folder.
        s_daemon->terminate();
        if (!s_daemon->waitForFinished(5000)) {
            s_daemon->kill();
            s_daemon->waitForFinished();
        }
        delete s_daemon;
    }

    // Sends logind's signal from the fake's connection.
    static void EmitPrepareForSleep(bool goingToSleep)
    {
        QMetaObject::invokeMethod(
            s_login,
            [goingToSleep] {
                QDBusMessage signal =
                    QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                               QStringLiteral("org.freedesktop.login1.Manager"),
                                               QStringLiteral("PrepareForSleep"));
                signal << goingToSleep;
                QDBusConnection(QStringLiteral("fake")).send(signal);
            },
            Qt::BlockingQueuedConnection);
    }

    // Runs the main thread's event loop until the condition holds or ten seconds pass.
    template <typename Condition> static bool Eventually(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static inline QProcess* s_daemon = nullptr;
    static inline QString s_address;
    static inline QThread* s_thread = nullptr;
    static inline CFakeScreenSaver* s_screenSaver = nullptr;
    static inline CFakeLogin* s_login = nullptr;
};

TEST_F(PowerBusTest, InhibitorsAreHeldWhileResetsComeAndLetGoAfterTheHoldTime)
{
    CIdleInhibitor::Settings settings;
    settings.holdMs = 300;
    CIdleInhibitor inhibitor(settings);
    const int inhibitsBefore = s_screenSaver->inhibits;
    const int loginBefore = s_login->inhibits;

    // Resets coming faster than the hold time take each inhibitor once and keep it.
    for (int i = 0; i < 4; ++i) {
        inhibitor.ResetIdleTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(inhibitor.IsScreenSaverInhibited());
    EXPECT_TRUE(inhibitor.IsSleepLockHeld());
    EXPECT_EQ(s_screenSaver->inhibits - inhibitsBefore, 1);
    EXPECT_EQ(s_login->inhibits - loginBefore, 1);
    EXPECT_GE(s_screenSaver->activity.load(), 4);
    {
        std::lock_guard lock(s_login->mutex);
        EXPECT_EQ(s_login->lastWhat, QStringLiteral("idle:sleep"));
        EXPECT_EQ(s_login->lastMode, QStringLiteral("block"));
    }
    EXPECT_TRUE(s_login->LastLockHeld());

    // No reset for the hold time: both are let go.
    EXPECT_TRUE(Eventually([&] { return !inhibitor.IsScreenSaverInhibited(); }));
    EXPECT_FALSE(inhibitor.IsSleepLockHeld());
    EXPECT_EQ(s_screenSaver->lastUninhibited.load(), 40u + s_screenSaver->inhibits);
    EXPECT_TRUE(Eventually([] { return !s_login->LastLockHeld(); }));

    // The next reset takes them again; Release lets go at once.
    inhibitor.ResetIdleTimer();
    EXPECT_TRUE(inhibitor.IsSleepLockHeld());
    EXPECT_TRUE(s_login->LastLockHeld());
    inhibitor.Release();
    EXPECT_FALSE(inhibitor.IsScreenSaverInhibited());
    EXPECT_FALSE(inhibitor.IsSleepLockHeld());
    EXPECT_TRUE(Eventually([] { return !s_login->LastLockHeld(); }));
}

TEST_F(PowerBusTest, LogindWakeSignalSetsTheEvent)
{
    auto event = CNamedEvent::Open("POWER_BUS_TEST_WAKE");
    event->Reset();
    WakeNotifierSettings settings;
    settings.source = WakeSource::AUTO;
    CWakeNotifier notifier(settings);
    ASSERT_TRUE(notifier.Register("POWER_BUS_TEST_WAKE"));
    EXPECT_EQ(notifier.ActiveSource(), WakeSource::LOGIND);

    // Going to sleep is no wake-up; waking is.
    EmitPrepareForSleep(true);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(event->IsSet());
    EmitPrepareForSleep(false);
    EXPECT_TRUE(Eventually([&] { return event->IsSet(); }));

    // After unregistering, a wake-up no longer reaches the event.
    notifier.Unregister();
    event->Reset();
    EmitPrepareForSleep(false);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(event->IsSet());
}

}  // namespace

// The bus connections of Qt need an application object for the whole run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "PowerBusTest.moc"
