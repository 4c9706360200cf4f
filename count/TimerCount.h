// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "count/CountMode.h"
#include "count/CountModeList.h"
#include "count/TimerEngine.h"
#include "platform/window/Window.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CActionRecord;
class CTimeChangeWatch;

// One snooze interval of the After Countdown list: the label it shows and its length in ms.
struct SnoozePreset
{
    QString label;
    uint32_t durationMs = 0;
};

// The options the count works with, read from the settings by the application and handed
// in whole, so the count itself never reads the store.
struct CountOptions
{
    static constexpr int SNOOZE_PRESETS = 4;

    bool playNoSuspend = false;     // PLAY_NO_SUSPEND: the machine is kept awake while counting
    bool playBackLightOff = false;  // PLAY_BACK_LIGHT_OFF: the backlight is held off
    uint32_t countAfterFormat = 0;  // COUNT_AFTER_FORMAT: the over-time mark of the display
    bool resetUpCount = true;       // RESET_UPCOUNT: entering a time leaves Count Up
    // MISSED_AFTER_MINUTES: an end point found later than this (the machine was off, the
    // session closed) is missed, told quietly instead of rung; 0 rings every end point.
    static constexpr int MISSED_AFTER_MAX_MIN = 71582;  // what a 32-bit ms value holds
    uint32_t missedAfterMs = 10 * 60000;
    std::array<SnoozePreset, SNOOZE_PRESETS> snoozePresets;
};

// A running count as a later run of the program needs it to go on: the count's side and the
// engine's. The end-point action itself is the stored action record; only whether it has
// been given is part of the count.
struct CountSnapshot
{
    uint32_t mode = 0;
    uint32_t snoozeOffset = 0;    // in ms
    uint32_t snoozeInterval = 0;  // in ms
    uint32_t setValue = 0;        // in ms
    uint32_t countValue = 0;      // in ms
    bool pastEnd = false;
    bool valueSet = false;
    bool alerted = false;  // the end point's alert was given (Continue, Snooze)
    EngineState engine;

    bool operator==(const CountSnapshot&) const = default;
};

// What IsCountBusy counts as busy: a running count only, or also an alert that still plays.
enum class Busy
{
    Counting,
    CountingOrPlaying,
};

// The count the user sets and runs: the value, the After Countdown mode, the past-end and
// value-set flags, the ten-key digits, and the operations the panels call on it. The
// application owns it together with the engine, the end-point action record and the
// time-change watch it works with, and hands it its options, so a count survives switching
// panels.
//
// Used on the user-interface thread only.
class CTimerCount
{
public:
    // Item data of the After Countdown list; a positive number is a snooze interval in ms.
    static constexpr int64_t DATA_STOP = -1;
    static constexpr int64_t DATA_CONTINUE = -2;
    static constexpr int64_t DATA_REPEAT = -3;
    static constexpr int64_t DATA_COUNT_UP = -4;
    static constexpr int64_t DATA_SEPARATOR = -5;
    static constexpr uint32_t DISPLAY_HOLD_MS = 1000;  // the end point shown after a Repeat
    // The sound device is made ready this long before the end point, not at the start: a
    // long count holds neither the audio libraries nor a server connection for hours. Every
    // tick of a count nobody sees comes at most UNSEEN_MAX_WAIT_S after the one before, so
    // at least two of them fall within the lead.
    static constexpr int64_t SOUND_LEAD_MS = 30000;
    static_assert(SOUND_LEAD_MS > 2 * (CTimerEngine::UNSEEN_MAX_WAIT_S + 1) * 1000);
    static constexpr int TENKEY_DIGITS = 6;

    CTimerCount(CTimerEngine& engine, CActionRecord& endAction, CTimeChangeWatch& watch);

    // Takes the options and the snooze presets; the next fill of the After Countdown list
    // shows the new presets.
    void SetOptions(const CountOptions& options);

    // Starts or resumes the count in the given mode; returns the engine's tick timer id, or
    // -1 when the clock did not start.
    int StartCount(HWND owner, uint32_t mode, uint32_t snoozeIntervalMs);
    // Goes on with a count that ran when an earlier run of the program ended, placed on this
    // boot's boot-time clock: the wake-up for its next alert is registered again, and an end point
    // that passed meanwhile is reached on the first tick (one alert, however many periods passed).
    // Returns the tick timer id, or -1.
    int ResumeCount(HWND owner, const CountSnapshot& snapshot);
    CountSnapshot Snapshot() const;
    // Called after every change a user's act or an end point makes to a running count, when
    // a count stops, and when the wall clock was set while it runs; never on a tick that only
    // moves the value.
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }
    // Stops the clock (also the pause); with AlertOnStop::End a playing alert is ended too.
    void StopCount(AlertOnStop alert);
    // Adds seconds (negative: takes them off) to the time left of a count down that runs
    // and has not reached its end point; never below 0 s left, where the count ends at its
    // next tick. The value, the end point, the wake-up and the stored count follow at once.
    // Returns the seconds left, or -1 when no such count runs (see CTimerEngine::AddTime).
    int64_t AddTime(int64_t seconds);
    // One tick of the tick timer; returns 1 when the count stopped on it (end point in the
    // Stop mode), else 0. A change of the system time stops nothing.
    int OnCountTick();
    // Changes the mode of a set or running count; returns 0 for a mode above 4 (nothing
    // changes), else 1. nextAlertMs, when given, receives the new snooze offset when the count
    // stood past its end point in Continue or Snooze, else 0.
    int SetCountMode(uint32_t mode, uint32_t snoozeIntervalMs, uint32_t* nextAlertMs = nullptr);
    // Both return true when RESET_UPCOUNT is on and the mode is Count Up: the panel then
    // switches its list to Stop.
    bool AddPresetTime(uint32_t ms, bool subtract);
    bool PushTenKeyDigit(int digit);
    void ClearCount();
    // Opens (splitting the value into digits) or closes (joining them) the ten-key entry.
    void SetTenKeyEntry(bool on);
    // Only 4, 5 and 6 digits are accepted.
    bool SetTenKeyLength(int length);
    void RestoreStartTime();
    bool IsCountBusy(Busy busy) const;
    // Fills the After Countdown list for the mode and whether a count runs, and selects the
    // entry that was selected before (or the first).
    void FillCountModeList(ICountModeList& list, uint32_t mode, bool counting) const;

    // Reads the item data of an entry: -1 Stop, -2 Continue, -3 Repeat, -4 Count Up, a
    // positive number Snooze with that interval. False for the separator and anything else.
    static bool ReadCountModeData(int64_t data, uint32_t& mode, uint32_t& snoozeIntervalMs);
    // Where a selection lands: a separator moves on in the direction the user moved (up when
    // it lies above the previous selection, else down), within the list.
    static int ResolveCountModeSelection(const ICountModeList& list, int selected, int previous);

    bool IsTenKeyEntry() const { return m_tenKeyEntry; }
    uint32_t GetMode() const { return m_mode; }
    uint32_t GetSnoozeOffset() const { return m_snoozeOffset; }
    uint32_t GetSnoozeInterval() const { return m_snoozeInterval; }
    uint32_t GetCountAfterFormat() const { return m_countAfterFormat; }
    void SetCountAfterFormat(uint32_t value) { m_countAfterFormat = value; }
    int GetTenKeyLength() const { return m_tenKeyLength; }
    bool IsPastEnd() const { return m_pastEnd; }
    bool IsValueSet() const { return m_valueSet; }
    uint32_t GetCountValue() const { return m_countValue; }
    uint32_t GetSetValue() const { return m_setValue; }
    // 0 seconds, 1 tens of seconds, 2 minutes, 3 tens of minutes, 4 hours, 5 tens of hours.
    int GetTenKeyDigit(int place) const
    {
        return place >= 0 && place < TENKEY_DIGITS ? m_tenKeyDigits[place] : 0;
    }
    bool IsTimeChanged() const;
    bool IsDisplayHeld() const { return m_holdActive; }
    // How many end points were missed (found later than the limit and not rung) since the
    // program began, so a caller of OnCountTick can tell that one was.
    uint32_t GetMissedCount() const { return m_missedCount; }
    // How late the last missed end point was found, in ms; 0 when none was missed since the
    // last start.
    int64_t GetMissedLateMs() const { return m_missedLateMs; }
    // "Missed: ended at 14:05, 2 h 10 min ago" for the last missed end point, as of
    // nowUtcMs; empty when none.
    QString MissedText(int64_t nowUtcMs) const;

    void SetPlayNoSuspend(bool on) { m_playNoSuspend = on; }
    bool GetPlayBackLightOff() const { return m_playBackLightOff; }
    void SetPlayBackLightOff(bool on) { m_playBackLightOff = on; }
    void SetResetUpCount(bool on) { m_resetUpCount = on; }

    CTimerEngine& Engine() const { return m_engine; }
    CActionRecord& EndAction() const { return m_endAction; }
    // An end-point action for this count only (a defined timer's own), played in place of
    // EndAction until a time is entered or the count is cleared. Whether the end point was
    // given stays EndAction's flag.
    void SetOwnEndAction(const CActionRecord& action);
    // The count's own end-point action, or null; and how often it was set or dropped, so
    // that whoever keeps it elsewhere sees a change.
    const CActionRecord* OwnEndAction() const { return m_ownEndAction.get(); }
    uint32_t OwnEndActionChanges() const { return m_ownEndActionChanges; }
    CTimeChangeWatch& Watch() const { return m_watch; }

private:
    // Stops the clock and keeps the sound device ready, for the end point's alert that
    // follows.
    void StopClock(AlertOnStop alert);
    // The end point's action plays a sound.
    bool EndActionPlaysSound() const;
    // The action the end point plays: the count's own, else EndAction.
    const CActionRecord& PlayedEndAction() const;
    // Makes the sound device ready once the end point that sounds is within SOUND_LEAD_MS,
    // and lets it go.
    void PrepareSoundWhenNear();
    void ReleaseSound();
    void RestoreBacklight();
    // Plays the end point's action, unless the end point was found later than the limit:
    // then it is counted as missed and told, not rung. True when it was rung.
    bool PlayEndPoint(uint32_t snoozeOffsetMs);
    bool IsLate(uint32_t snoozeOffsetMs) const;
    void MarkMissed(uint32_t snoozeOffsetMs);
    int RunTick();  // the tick itself, before the unseen wait is planned
    void AddSnoozeEntries(ICountModeList& list) const;
    bool EnterTime();  // what entering a time does first; returns the RESET_UPCOUNT answer
    // The engine's counters cleared for a new value, which no longer resumes a pause.
    void ClearCounters();
    void Changed();
    void DropOwnEndAction();

    std::function<void()> m_onChange;

    // The count state.
    bool m_tenKeyEntry = false;  // the digits, not the value, are shown
    uint32_t m_mode = COUNT_MODE_STOP;
    uint32_t m_snoozeOffset = 0;             // past the end point to the next Snooze alert, in ms
    uint32_t m_snoozeInterval = 0;           // of the selected Snooze entry (0 otherwise), in ms
    uint32_t m_countAfterFormat = 0;         // over-time mark option (COUNT_AFTER_FORMAT)
    int m_tenKeyLength = 4;                  // digits of the ten-key entry, 4 to 6
    bool m_pastEnd = false;                  // the value counts the time past the end point
    bool m_valueSet = false;                 // a time was entered since the last clear
    uint32_t m_countValue = 0;               // what the display shows, in ms
    uint32_t m_setValue = 0;                 // the time the count was last set to, in ms
    int m_tenKeyDigits[TENKEY_DIGITS] = {};  // seconds up to tens of hours

    // Options handed in by the application.
    bool m_playNoSuspend = false;
    bool m_playBackLightOff = false;
    bool m_resetUpCount = true;
    uint32_t m_missedAfterMs = 10 * 60000;
    std::array<SnoozePreset, CountOptions::SNOOZE_PRESETS> m_snoozePresets;

    // The last missed end point.
    uint32_t m_missedCount = 0;
    int64_t m_missedEndUtcMs = 0;
    int64_t m_missedLateMs = 0;

    // Where the last running count stopped, for a Start that resumes it.
    struct Pause
    {
        uint32_t value;
        bool pastEnd;
        int64_t msIntoSecond;
    };
    std::optional<Pause> m_pause;

    // The display hold after a Repeat restart.
    bool m_holdActive = false;
    bool m_soundPrepared = false;
    uint32_t m_holdStartTick = 0;  // tick count at the restart, in ms

    CTimerEngine& m_engine;
    CActionRecord& m_endAction;
    std::unique_ptr<CActionRecord> m_ownEndAction;
    uint32_t m_ownEndActionChanges = 0;
    CTimeChangeWatch& m_watch;
};
