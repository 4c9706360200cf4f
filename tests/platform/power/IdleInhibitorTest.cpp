// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power/IdleInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include "tests/support/ThreadCount.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <thread>

namespace {

// The test runs with bus addresses that lead nowhere: the inhibitor does nothing, quietly,
// and never hangs the caller.
TEST(IdleInhibitorWithoutBusTest, NothingHappens)
{
    int argc = 1;
    char name[] = "idle";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    CIdleInhibitor::Settings settings;
    settings.holdMs = 20;
    CIdleInhibitor inhibitor(settings);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        inhibitor.ResetIdleTimer();
    EXPECT_FALSE(inhibitor.IsScreenSaverInhibited());
    EXPECT_FALSE(inhibitor.IsSleepLockHeld());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    inhibitor.Release();
    inhibitor.Release();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The expiry of a hold is waited for by a thread of its own, which exists only while a hold
// is on: an inhibitor that keeps nothing awake costs no thread.
TEST(IdleInhibitorWithoutBusTest, TheExpiryThreadLivesOnlyWhileAHoldIsOn)
{
    // The toolkit's bus thread starts at the first use of a bus and stays for the process;
    // the count is of the inhibitor's own thread.
    QDBusConnection::sessionBus();
    QDBusConnection::systemBus();
    const int before = ThreadCount();
    CIdleInhibitor::Settings settings;
    settings.holdMs = 30;
    CIdleInhibitor inhibitor(settings);
    EXPECT_EQ(ThreadCount(), before);

    for (int round = 0; round < 2; ++round) {
        inhibitor.ResetIdleTimer();
        inhibitor.ResetIdleTimer();
        EXPECT_EQ(ThreadCount(), before + 1) << round;
        // The hold runs out by itself, and the thread goes with it.
        EXPECT_TRUE(WaitFor([&] { return ThreadCount() == before; })) << round;
    }
    inhibitor.ResetIdleTimer();
    inhibitor.Release();
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() == before; }));
}

}  // namespace
