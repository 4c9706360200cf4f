// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A whole application on the offscreen platform with a store of its own, a manual clock
// and an alarm output that plays until the test ends it, so the panels are driven through
// their real widgets and a count runs in no time.
#include "app/TimerApp.h"
#include "output/EngineOutput.h"
#include "panels/FullScreenPanel.h"
#include "panels/PanelBase.h"
#include "panels/PanelBeep.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/FakeDeviceTree.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// An alert that plays from PlayAction until Finish, which reports its end to the owner the
// way the alert waiter does.
class CPlayingOutput : public IEngineOutput
{
public:
    uint32_t PlayAction(const CActionRecord& record, bool, HWND owner, bool notifyOwner) override
    {
        if (throwOnPlay)
            throw std::bad_alloc();
        ++plays;
        active = true;
        Note(QStringLiteral("play %1 mode %2").arg(record.m_soundFilePath).arg(record.m_playMode));
        m_owner = notifyOwner ? owner : 0;
        return 0;
    }
    void StopOutput() override { active = false; }
    bool IsOutputActive() const override { return active; }
    uint64_t AlertNumber() const override { return static_cast<uint64_t>(plays); }
    bool WaitResourceMutex(uint32_t) override { return true; }
    void ReleaseResourceMutex() override {}
    uint32_t ScheduleWakeUp(uint32_t ms) override
    {
        Note(QStringLiteral("wake-up in %1 ms").arg(ms));
        return 1;
    }
    void CancelWakeUp() override { Note(QStringLiteral("wake-up cancelled")); }
    uint32_t ScheduleAlarmWakeUp(int64_t dueUtc, QString* unit) override
    {
        alarmWakeUps.push_back(dueUtc);
        *unit = dueUtc >= 0 ? QStringLiteral("unit-%1").arg(dueUtc) : QString();
        return 1;
    }
    void HoldBacklightOff() override {}
    void ReleaseBacklight() override { ++backlightReleases; }
    void ResetIdleTimer() override {}

    // The alert's workers have ended.
    void Finish()
    {
        active = false;
        if (m_owner)
            ::SendMessage(m_owner, WM_ACTION_FINISHED);
    }

    // What the alert output was asked to do, each with the clock's reading then, in ms after
    // origin.
    void Note(const QString& what)
    {
        events << QStringLiteral("%1: %2").arg(clock ? clock->BootMs() - origin : 0).arg(what);
    }
    const CManualClock* clock = nullptr;
    int64_t origin = 0;
    QStringList events;

    bool active = false;
    bool throwOnPlay = false;
    int plays = 0;
    int backlightReleases = 0;
    std::vector<int64_t> alarmWakeUps;  // the due times of the alarms' wake-ups, -1 none

private:
    HWND m_owner = 0;
};

class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application on a screen (the main window's client area) of that size.
    CTimerApp& Start(QSize screen = QSize(240, 320));
    // Ends the application as the program does at exit; the store stays.
    void Stop();

    void WriteInt(const char* name, int value);
    void WriteText(const char* name, const QString& value);
    void WriteWrongType(const char* name);
    std::optional<int> StoredInt(const char* name) const;

    CPanelBase& Panel() const;  // the counting panel shown
    void Click(int id);
    QString ButtonText(int id) const;
    bool IsEnabled(int id) const;
    QString DisplayText() const;
    // One 200 ms tick of the running count on the panel that owns it.
    void Tick(int count = 1);
    // The ten-key idle timer ends.
    void IdleTimerEnds();
    // Chooses the After Countdown entry with that item data as the user does.
    void ChooseMode(int64_t data);
    int64_t SelectedModeData() const;
    // A tap on the count display after ms of the tick count.
    void TapDisplay(uint32_t afterMs);
    void Resize(QSize screen);

    std::unique_ptr<CRegistryStore> m_store;
    // LEDs, vibrator and backlight of a tree of our own, so no test touches the machine's.
    CFakeDeviceTree m_devices;
    // The clock stands where a tick in phase with the wall clock's seconds comes, so the
    // ticks the tests send stay in phase and the engine never moves its timer.
    CManualClock m_clock{1'700'000'000, 1000, CTimerEngine::TICK_PHASE_MS};
    CPlayingOutput m_output;
    std::unique_ptr<CTimerApp> m_app;
    std::vector<unsigned> m_boxes;
    std::vector<PanelBeep::Beep> m_beeps;
};
