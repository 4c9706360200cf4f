// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/notify/DesktopNotifier.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeNotificationServer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills every field the tests look at except suppressSound, so that a test can also check that an
// unset flag sends no hint. Each call builds a fresh value, which lets a test compare what the
// server received against a second AlertNotice().
CDesktopNotifier::Notice AlertNotice()
{
    CDesktopNotifier::Notice notice;
    notice.summary = QStringLiteral("Tavrel");
    notice.body = QStringLiteral("00:00");
    notice.icon = QStringLiteral("org.tavrel.Tavrel");
    notice.desktopEntry = QStringLiteral("org.tavrel.Tavrel");
    notice.urgency = CDesktopNotifier::Urgency::Critical;
    notice.resident = true;
    // In the desktop notification protocol a timeout of 0 means the notice never expires by
    // itself, while -1 would leave the time to the server.
    notice.timeoutMs = 0;
    // A flat list of pairs, key first and label second: "default" is labelled Show and "stop" is
    // labelled Stop. Only the key comes back when an action is invoked, so the order matters.
    notice.actions = {QStringLiteral("default"), QStringLiteral("Show"), QStringLiteral("stop"),
                      QStringLiteral("Stop")};
    return notice;
}

// Gives each test a server of its own, so the indexes into its notified and closed lists start at
// 0. A notifier is a local of the test body and is therefore destroyed before the server it talks
// to.
class DesktopNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()) << server.Error().toStdString(); }

    CFakeNotificationServer server;
};

TEST_F(DesktopNotifierTest, TheNoticeCarriesItsHintsAndActionsAndReplacesTheOneBefore)
{
    CDesktopNotifier notifier(QStringLiteral("Tavrel"), server.Address());
    QSignalSpy ids(&notifier, &CDesktopNotifier::IdGiven);
    notifier.Show(AlertNotice());
    EXPECT_TRUE(notifier.IsShown()) << "shown already while the server has not answered";
    ASSERT_TRUE(ProcessUntil([&] { return server.notified.size() == 1; }));
    // Taken as a copy because its id is compared again further down, after the server's list has
    // grown.
    const CFakeNotificationServer::Notified first = server.notified[0];
    EXPECT_EQ(first.appName, QStringLiteral("Tavrel"));
    // Zero is the protocol's way of saying that no earlier notice is replaced.
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.icon, QStringLiteral("org.tavrel.Tavrel"));
    EXPECT_EQ(first.summary, QStringLiteral("Tavrel"));
    EXPECT_EQ(first.body, QStringLiteral("00:00"));
    EXPECT_EQ(first.actions, AlertNotice().actions);
    EXPECT_EQ(first.timeout, 0);
    // The urgency is a byte on the bus; a server reads no other type.
    EXPECT_EQ(first.hints.value(QStringLiteral("urgency")).metaType(),
              QMetaType::fromType<uchar>());
    EXPECT_EQ(first.hints.value(QStringLiteral("urgency")).toInt(), 2);
    EXPECT_TRUE(first.hints.value(QStringLiteral("resident")).toBool());
    EXPECT_EQ(first.hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("org.tavrel.Tavrel"));
    // An unset flag is expected to be left out of the hints altogether, not sent as false.
    EXPECT_FALSE(first.hints.contains(QStringLiteral("suppress-sound")));

    // The wait has to come before the next Show: only a notice whose id is known can be named as
    // the one to replace.
    ASSERT_TRUE(ProcessUntil([&] { return ids.size() == 1; }));  // the id comes back
    CDesktopNotifier::Notice quiet;
    quiet.summary = QStringLiteral("Tavrel");
    quiet.urgency = CDesktopNotifier::Urgency::Low;
    quiet.suppressSound = true;
    notifier.Show(quiet);
    ASSERT_TRUE(ProcessUntil([&] { return server.notified.size() == 2; }));
    // The second notice must name the first one's id, so the desktop updates one notice instead of
    // stacking two.
    EXPECT_EQ(server.notified[1].replacesId, first.id);
    EXPECT_EQ(server.notified[1].hints.value(QStringLiteral("urgency")).toInt(), 0);
    EXPECT_TRUE(server.notified[1].hints.value(QStringLiteral("suppress-sound")).toBool());
    EXPECT_FALSE(server.notified[1].hints.contains(QStringLiteral("resident")));

    ASSERT_TRUE(ProcessUntil([&] { return ids.size() == 2; }));
    notifier.Withdraw();
    EXPECT_FALSE(notifier.IsShown());
    ASSERT_TRUE(ProcessUntil([&] { return server.closed.size() == 1; }));
    // The replacement kept the id of the notice it replaced, so withdrawing it closes first.id.
    EXPECT_EQ(server.closed[0], first.id);
    notifier.Withdraw();  // nothing is shown: nothing is sent
    // A notice shown next goes over the same connection, so it comes after anything sent.
    notifier.Show(quiet);
    ASSERT_TRUE(ProcessUntil([&] { return server.notified.size() == 3; }));
    EXPECT_EQ(server.closed.size(), 1u);
}

// A withdrawal, or a second notice, that comes before the server's answer leaves nothing on
// the desktop that the program no longer knows of.
TEST_F(DesktopNotifierTest, ANoticeWithdrawnBeforeItsIdCameIsClosedWhenItComes)
{
    CDesktopNotifier notifier(QStringLiteral("Tavrel"), server.Address());
    QSignalSpy ids(&notifier, &CDesktopNotifier::IdGiven);
    // No event loop runs between these two calls, so the withdrawal finds no id to close by. The
    // close can only be sent once the server's answer has been processed.
    notifier.Show(AlertNotice());
    notifier.Withdraw();
    ASSERT_TRUE(ProcessUntil([&] { return server.closed.size() == 1; }));
    ASSERT_EQ(server.notified.size(), 1u);
    EXPECT_EQ(server.closed[0], server.notified[0].id);

    // The second Show comes while the first has no id yet, so it cannot replace it and goes out as
    // a notice of its own. With the withdrawn one that makes three: notified[1] is closed when its
    // id arrives and notified[2] stays.
    notifier.Show(AlertNotice());
    notifier.Show(AlertNotice());
    ASSERT_TRUE(ProcessUntil([&] { return server.closed.size() == 2; }));
    ASSERT_EQ(server.notified.size(), 3u);
    EXPECT_EQ(server.closed[1], server.notified[1].id);
    // The last one's id has come, and a notice shown next is sent after whatever that did.
    ASSERT_TRUE(ProcessUntil([&] { return ids.size() == 1; }));
    notifier.Show(AlertNotice());
    ASSERT_TRUE(ProcessUntil([&] { return server.notified.size() == 4; }));
    EXPECT_EQ(server.closed.size(), 2u) << "the notice shown last was closed";
}

TEST_F(DesktopNotifierTest, ActionsCarryTheActivationTokenAndOnlyTheUsersCloseIsADismissal)
{
    CDesktopNotifier notifier(QStringLiteral("Tavrel"), server.Address());
    QSignalSpy actions(&notifier, &CDesktopNotifier::ActionInvoked);
    QSignalSpy dismissed(&notifier, &CDesktopNotifier::Dismissed);
    QSignalSpy ids(&notifier, &CDesktopNotifier::IdGiven);
    notifier.Show(AlertNotice());
    ASSERT_TRUE(ProcessUntil([&] { return ids.size() == 1; }));
    const uint id = server.notified[0].id;

    // An action signal is broadcast on the bus, so the notifier has to compare the id and drop
    // those that are not its own.
    server.InvokeAction(id + 100, QStringLiteral("stop"));  // another program's notice
    server.InvokeAction(id, QStringLiteral("default"), QStringLiteral("token-7"));
    // The signals come in the order sent: one for the other notice would be here first.
    ASSERT_TRUE(ProcessUntil([&] { return actions.size() >= 1; }));
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0][0].toString(), QStringLiteral("default"));
    EXPECT_EQ(actions[0][1].toString(), QStringLiteral("token-7"));
    // Sent without a token, so a token-7 still remembered from the action before would show up
    // here.
    server.InvokeAction(id, QStringLiteral("stop"));
    ASSERT_TRUE(ProcessUntil([&] { return actions.size() == 2; }));
    EXPECT_EQ(actions[1][1].toString(), QString()) << "a token is used for one action only";

    // The second argument is the protocol's close reason: 1 for expired, 2 for dismissed by the
    // user. Both end IsShown, but only 2 may raise Dismissed.
    server.SendClosed(id, 1);  // expired
    ASSERT_TRUE(ProcessUntil([&] { return !notifier.IsShown(); }));
    EXPECT_EQ(dismissed.size(), 0);

    notifier.Show(AlertNotice());
    ASSERT_TRUE(ProcessUntil([&] { return ids.size() == 2; }));
    server.SendClosed(server.notified[1].id, 2);
    ASSERT_TRUE(ProcessUntil([&] { return dismissed.size() == 1; }));
    EXPECT_FALSE(notifier.IsShown());
}

// Without a server on the bus, or without a bus, every call returns and nothing is left
// waiting.
TEST(DesktopNotifierNoServerTest, NothingFailsWithoutAServerOrABus)
{
    CFakeNotificationServer busOnly;
    ASSERT_TRUE(busOnly.Start(false)) << busOnly.Error().toStdString();
    {
        CDesktopNotifier notifier(QStringLiteral("Tavrel"), busOnly.Address());
        notifier.Show(AlertNotice());
        // Show counts the notice as shown before any answer, so it takes the event loop to deliver
        // the error reply that takes this back.
        ASSERT_TRUE(ProcessUntil([&] { return !notifier.IsShown(); }))
            << "the error reply did not arrive";
        notifier.Withdraw();
        notifier.Show(AlertNotice());
        notifier.Withdraw();
        // Goes with its error reply still to come.
    }
    {
        CDesktopNotifier notifier(QStringLiteral("Tavrel"),
                                  QStringLiteral("unix:path=/nonexistent/bus"));
        // With no connection there is no reply to wait for, so IsShown must be false as soon as
        // Show returns, without the event loop running.
        notifier.Show(AlertNotice());
        EXPECT_FALSE(notifier.IsShown());
        notifier.Withdraw();
    }
    {
        // The session's bus, where the session has none: no address and no socket.
        QTemporaryDir runtime;
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Both variables have to change before the notifier is made: with no address set, the
        // D-Bus library may still look for a socket named bus in the runtime folder, and the
        // temporary folder has none.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        CDesktopNotifier notifier(QStringLiteral("Tavrel"));
        notifier.Show(AlertNotice());
        EXPECT_FALSE(notifier.IsShown());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }
}

}  // namespace

// The application object must exist before the tests run, as the D-Bus replies and signals they
// wait for are delivered through its event loop.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
