#include "platform/power/IdleInhibitor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
