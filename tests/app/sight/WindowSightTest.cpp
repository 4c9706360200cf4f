// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowSight.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeNotificationServer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

void AnnounceScreenSaver(const QString& address, const char* path, const char* interface,
                         bool active)
{
    // A separate connection sends the signal, so it reaches the watcher over the bus as one from
    // another program would.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("saver"));
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface),
                                                     QStringLiteral("ActiveChanged"));
    signal << active;
    ASSERT_TRUE(bus.send(signal));
}

}  // namespace

// Each way out of sight is told once, and each way back as well.
TEST(WindowSight, FollowsShowingMinimisingHidingAndTheScreenSaver)
{
    CFakeNotificationServer daemon;
    ASSERT_TRUE(daemon.Start(false)) << daemon.Error().toStdString();

    QWidget window;
    window.resize(240, 320);
    std::vector<bool> changes;
    CWindowSight sight(window, [&](bool seen) { changes.push_back(seen); });
    sight.ListenToScreenSaver(daemon.Address());
    EXPECT_FALSE(sight.IsSeen());
    EXPECT_TRUE(changes.empty()) << "a window never shown is no change";

    // A change told twice shows at the latest in the step after, which waits for one change
    // more and finds one too many.
    const auto expect = [&](const std::vector<bool>& want) {
        EXPECT_TRUE(ProcessUntil([&] { return changes.size() >= want.size(); }));
        EXPECT_EQ(changes, want);
    };

    window.show();
    expect({true});
    window.showMinimized();
    expect({true, false});
    window.showNormal();
    expect({true, false, true});
    window.hide();
    expect({true, false, true, false});
    window.show();
    expect({true, false, true, false, true});

    AnnounceScreenSaver(daemon.Address(), "/org/freedesktop/ScreenSaver",
                        "org.freedesktop.ScreenSaver", true);
    expect({true, false, true, false, true, false});
    EXPECT_FALSE(sight.IsSeen());
    AnnounceScreenSaver(daemon.Address(), "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", false);
    expect({true, false, true, false, true, false, true});
    EXPECT_TRUE(sight.IsSeen());
    // The last step's check: a signal sent after it by the same sender comes after it.
    AnnounceScreenSaver(daemon.Address(), "/org/freedesktop/ScreenSaver",
                        "org.freedesktop.ScreenSaver", true);
    expect({true, false, true, false, true, false, true, false});
}
