// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/FakeEngineOutput.h"
#include "tests/support/RecordingWindow.h"

#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "output/ActionRecord.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"

#include <gtest/gtest.h>

#include <memory>

// A count with its engine on a manual clock, a recording output and a recording owner
// window, over a settings store in memory.
class CountFixture : public ::testing::Test
{
protected:
    static constexpr int64_t START_UTC_S = 1'700'000'000;

    // Where a tick in phase with the wall clock's seconds comes, as the engine keeps it.
    CManualClock clock{START_UTC_S, 5000, CTimerEngine::TICK_PHASE_MS};
    CFakeEngineOutput output{&clock};
    CTimerEngine engine{clock, &output};
    CActionRecord endAction;
    CTimeChangeWatch watch;
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CProfile profile{*store, QStringLiteral("Software\\OLVAN APP\\Tavrel")};
    CTimerCount count{engine, endAction, watch};
    CRecordingWindow window;
    int64_t startMs = 0;  // boot-time clock at the last Start, in ms

    CountFixture() { count.SetOptions(TestOptions()); }

    // The options as the application hands them in with nothing stored, with snooze presets
    // of 1, 3, 5 and 10 minutes.
    static CountOptions TestOptions()
    {
        CountOptions options;
        const uint32_t minutes[] = {1, 3, 5, 10};
        for (int i = 0; i < CountOptions::SNOOZE_PRESETS; ++i) {
            options.snoozePresets[i].label = QStringLiteral("Snooze %1").arg(minutes[i]);
            options.snoozePresets[i].durationMs = minutes[i] * 60000;
        }
        return options;
    }

    void Set(uint32_t ms) { count.AddPresetTime(ms, false); }

    int Start(uint32_t mode, uint32_t snoozeMs = 0)
    {
        startMs = clock.BootMs();
        return count.StartCount(window.Handle(), mode, snoozeMs);
    }

    // One tick 200 ms after the last; what the count returned.
    int Tick()
    {
        clock.AdvanceMs(200);
        return count.OnCountTick();
    }

    // Ticks for ms (or until the count stops); the time since the start, in ms, of the
    // tick that stopped the count, or -1.
    int64_t RunFor(int64_t ms)
    {
        const int64_t end = clock.BootMs() + ms;
        while (clock.BootMs() < end) {
            if (Tick() == 1)
                return clock.BootMs() - startMs;
        }
        return -1;
    }

    // The times of the alerts since the start, in ms.
    std::vector<int64_t> AlertTimes() const
    {
        std::vector<int64_t> times;
        for (const auto& play : output.plays)
            times.push_back(play.atBootMs - startMs);
        return times;
    }
};
