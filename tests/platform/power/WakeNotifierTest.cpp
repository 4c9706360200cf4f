// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power/WakeNotifier.h"
#include "platform/sync/NamedObjects.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Drives a notifier with a made-up suspension clock. A test adds nanoseconds to m_suspendedNs, the
// notifier reads them through the callback in its settings, and the result shows on a named event
// that both sides open by the same name. The callback captures the fixture, so a notifier must end
// before it.
class WakeNotifierTest : public ::testing::Test
{
protected:
    WakeNotifierTest()
    {
        m_settings.source = WakeSource::CLOCK_GAP;
        m_settings.pollMs = 5;
        m_settings.suspendedNs = [this] {
            ++m_looks;
            return m_suspendedNs.load();
        };
        m_event->Reset();
    }

    // Waits until the watch has looked at the clocks three times more.
    void LetItLook() const
    {
        // The counter rises before the value is returned, so a single further look might not have
        // been evaluated yet. Three make sure that earlier ones were.
        const int looks = m_looks + 3;
        EXPECT_TRUE(WaitFor([&] { return m_looks >= looks; }));
    }

    std::atomic<int> m_looks{0};

    // Atomic because the test raises it while the watch may be reading it.
    std::atomic<int64_t> m_suspendedNs{5'000'000'000};
    WakeNotifierSettings m_settings;
    std::shared_ptr<CNamedEvent> m_event = CNamedEvent::Open("WAKE_NOTIFIER_TEST_EVENT");
};

TEST_F(WakeNotifierTest, ClockGapSetsTheEventOnlyAfterASuspension)
{
    CWakeNotifier notifier(m_settings);
    ASSERT_TRUE(notifier.Register("WAKE_NOTIFIER_TEST_EVENT"));
    EXPECT_EQ(notifier.ActiveSource(), WakeSource::CLOCK_GAP);
    // Jitter below the threshold is no wake-up.
    m_suspendedNs += 200'000'000;
    LetItLook();
    EXPECT_FALSE(m_event->IsSet());

    m_suspendedNs += 4'000'000'000;
    EXPECT_TRUE(m_event->Wait(10000));

    notifier.Unregister();
    EXPECT_FALSE(notifier.IsRegistered());
    m_event->Reset();
    // Taken after Unregister has returned, so the later equality demands that no look is still
    // under way by then.
    const int looks = m_looks;
    m_suspendedNs += 4'000'000'000;
    // A watch that ended looks no more; the time a dozen looks would take shows it.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(m_looks, looks);
    EXPECT_FALSE(m_event->IsSet());
}

TEST_F(WakeNotifierTest, RegisteringAgainReactsToTheNextWake)
{
    CWakeNotifier notifier(m_settings);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(notifier.Register("WAKE_NOTIFIER_TEST_EVENT"));
        // Clears what the previous round set, as Wait could otherwise succeed without a new wake.
        // Register is called again here without an Unregister in between.
        m_event->Reset();
        m_suspendedNs += 2'000'000'000;
        EXPECT_TRUE(m_event->Wait(10000)) << round;
    }
}

TEST_F(WakeNotifierTest, LogindWithoutBusIsRefusedAndAutoFallsBack)
{
    // Needs an environment in which logind cannot be reached.
    m_settings.source = WakeSource::LOGIND;
    CWakeNotifier logind(m_settings);
    EXPECT_FALSE(logind.Register("WAKE_NOTIFIER_TEST_EVENT"));
    EXPECT_FALSE(logind.IsRegistered());

    m_settings.source = WakeSource::AUTO;
    CWakeNotifier automatic(m_settings);
    EXPECT_TRUE(automatic.Register("WAKE_NOTIFIER_TEST_EVENT"));
    EXPECT_EQ(automatic.ActiveSource(), WakeSource::CLOCK_GAP);
}

TEST(KernelClockGapTest, RealClocksGiveNoWakeWithoutSuspension)
{
    // The suspendedNs callback is left at its default here. At 5 ms a poll, the 100 ms below leave
    // time for about twenty looks.
    WakeNotifierSettings settings;
    settings.source = WakeSource::CLOCK_GAP;
    settings.pollMs = 5;
    auto event = CNamedEvent::Open("WAKE_NOTIFIER_REAL_CLOCKS");
    event->Reset();
    CWakeNotifier notifier(settings);
    ASSERT_TRUE(notifier.Register("WAKE_NOTIFIER_REAL_CLOCKS"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(event->IsSet());
}

}  // namespace
