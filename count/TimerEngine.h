// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <deque>

class IEngineOutput;

// How a count runs from the value CTimerEngine::Start is given.
enum class CountDirection
{
    Down,
    Up,
};
// Whether that value is the time left before the end point or the time already past it.
enum class ValueSide
{
    BeforeEnd,
    PastEnd,
};
// Whether the count ends at the end point or starts its period again there.
enum class Period
{
    Once,
    Repeat,
};

// What an engine needs to go on with a count in a later run of the program: the clock side
// of a running count, read with CTimerEngine::State and given back to CTimerEngine::Resume.
// Its instants are readings of the boot-time clock, which mean something only within the
// boot they were taken in; the running count's record carries the boot and the wall clock
// with them, so that a later boot can place them again.
struct EngineState
{
    bool countUp = false;
    int64_t reference = 0;    // the instant the count is measured from, in ms (boot-time clock)
    int64_t duration = 0;     // from the reference to the end point, in s
    int64_t startTime = 0;    // boot-time clock at the last start, in ms
    int32_t accumulated = 0;  // running time of the earlier runs, in ms
    int32_t repeatCount = 0;

    bool operator==(const EngineState&) const = default;
};

// What a stop does to an alert that plays: it goes on to its end, or it ends with the count.
enum class AlertOnStop
{
    KeepPlaying,
    End,
};

// Whether the engine schedules the machine's wake-ups for its end point and check points;
// the previews and try-outs of the dialogs never do.
enum class WakeUps
{
    Scheduled,
    Never,
};

// The clock of a count. It measures the count on the boot-time clock, which counts the time
// the machine sleeps and which no setting of the wall clock moves, so a count keeps its place
// through a suspend and keeps its length through any clock step: a count of N seconds ends N
// seconds after its start, and its value changes at the start plus each whole second. It
// drives the tick timer on the window that started it, and passes the alerts on to the alarm
// output. The output may be null (no output at all), and the previews of the display dialogs
// mark their engine so that it never schedules a wake-up.
//
// Used on the user-interface thread only.
class CTimerEngine
{
public:
    static constexpr uint32_t AUTO_TIMER_ID = 0;          // Start takes the next program-wide id
    static constexpr uint32_t FIRST_TICK_TIMER_ID = 256;  // the first id the counter hands out
    static constexpr uint32_t TICK_INTERVAL_MS = 200;
    static constexpr uint32_t OUTPUT_STOP_WAIT_MS = 20000;  // wait for a playing alert to end
    static constexpr int64_t IDLE_RESET_PERIOD_S = 50;      // between two idle resets
    // The largest count value a 32-bit millisecond field holds in whole seconds.
    static constexpr uint32_t MAX_VALUE_MS = 4294967u * 1000u;
    // A tick comes this long after the boundary of the count's second (the start plus a
    // whole number of seconds), in ms, and up to TICK_PHASE_SLACK_MS later counts as in phase.
    static constexpr int64_t TICK_PHASE_MS = 4;
    static constexpr int64_t TICK_PHASE_SLACK_MS = 16;
    // The longest wait of an unseen count, in s: the tick timer's clock stands still while the
    // machine sleeps, so a longer wait could carry an end point far past a resume.
    static constexpr int64_t UNSEEN_MAX_WAIT_S = 10;

    CTimerEngine(const IClock& clock, IEngineOutput* output);
    ~CTimerEngine();

    CTimerEngine(const CTimerEngine&) = delete;
    CTimerEngine& operator=(const CTimerEngine&) = delete;

    // Starts the clock: valueMs is the count value to run from, setValueMs the value the
    // count was set to. With ValueSide::PastEnd the value is the time already past the end
    // point; with Period::Repeat the period keeps the full length of setValueMs. A repeat
    // with nothing to repeat turns into a count up from 0. Returns the tick timer id, or -1
    // when the clock runs already, a playing alert did not end within OUTPUT_STOP_WAIT_MS,
    // or the tick timer could not be created on owner.
    int Start(HWND owner, uint32_t valueMs, uint32_t setValueMs, CountDirection direction,
              ValueSide side, Period period, uint32_t intervalMs = TICK_INTERVAL_MS,
              uint32_t timerId = AUTO_TIMER_ID);
    // Goes on with a count of an earlier run, as if it had never stopped: the state's
    // reference and start stay as they were (readings of this boot's boot-time clock).
    // Schedules no wake-up (the count knows its next alert). Returns the tick timer id, or -1
    // when the clock runs already or the tick timer could not be created.
    int Resume(HWND owner, const EngineState& state, uint32_t intervalMs = TICK_INTERVAL_MS);
    EngineState State() const;
    // Sets the tick timer for the next tick, called at the end of every tick. The value and
    // the elapsed time change only at the boundaries of the count's seconds, so a tick is
    // wanted only there (a few ms after, so that it reads the new second): while the window
    // is seen, at the next boundary; while nobody sees it, at the next moment something is
    // due (the end point with the snooze offset, a check point, the idle reset), at most
    // UNSEEN_MAX_WAIT_S away. A timer whose interval does not divide a second (a preview's)
    // keeps its interval.
    void PlanNextTick(uint32_t snoozeOffsetMs);
    // While nobody sees the window the display needs no tick: the timer then waits for the
    // next moment something is due. Seen again, the next tick comes at once.
    void SetUnseen(bool unseen);
    // The boot-time clock's next moment, after now, at which something is due while nobody
    // sees the count, or else the next second whose value is a multiple of
    // UNSEEN_MAX_WAIT_S (never further than that away), in ms; each such moment is a
    // boundary of the count's seconds.
    int64_t NextDueMs(uint32_t snoozeOffsetMs) const;
    // The first boundary of the count's seconds after the boot-time instant bootMs.
    int64_t NextSecondBoundary(int64_t bootMs) const;
    // Whether a second of the count may have begun since the last Update: a reader that wants
    // the value of this moment (a property read on the bus) needs a tick only then.
    bool IsUpdateDue() const;
    // The end point plus the whole seconds of snoozeOffsetMs, on the boot-time clock, in ms.
    int64_t EndPointMs(uint32_t snoozeOffsetMs = 0) const;
    // A boot-time instant as the wall clock reads it now, in ms since 1970.
    int64_t ToUtcMs(int64_t bootMs) const;
    // Reads the clock and writes the count value and the past-end flag; returns 1 when the
    // end point plus snoozeOffsetMs has been reached, else 0. Then plays the check point the
    // new value has passed, if any. A clock that does not run leaves everything as it is.
    int Update(uint32_t& valueMs, bool& pastEnd, uint32_t snoozeOffsetMs);
    // Stops the clock; the time run so far is kept in the accumulated time, so a later Start
    // resumes. With AlertOnStop::End a playing alert is asked to end too. The idle timer is
    // no longer held off.
    void Stop(AlertOnStop alert);
    // How far the running count is into its current second, in ms (0 while it stands).
    int64_t MsIntoSecond() const;
    // The next Start goes on msIntoSecond into the second it starts with, as a count paused
    // there does: its value changes, and it ends, that much sooner. A Start takes it once.
    void CarryIntoNextStart(int64_t msIntoSecond);
    // Repeat: the next period starts at the end point just reached, so the periods keep
    // the phase of the count's seconds; periods that passed while the program did not run (or
    // the machine slept) are skipped. Returns how many periods ended, at least 1.
    int32_t RestartPeriod();
    // Moves the end point of a count down that runs and has not reached it by seconds
    // (negative: earlier), no earlier than the current second and no further than the
    // 32-bit value holds; the wake-up follows. Returns the seconds left from now after the
    // move, or -1 when there is no such count (stopped, counting up, past the end point, or
    // a Repeat, whose periods all keep the set length).
    int64_t AddTime(int64_t seconds, bool repeat);
    // Snooze: the machine is woken again ms from now.
    void RearmSnooze(uint32_t ms);
    // Elapsed time, accumulated time and repeat count back to 0.
    void ClearCounters();
    void IncrementRepeat(int32_t periods = 1);

    // The alarm output (all do nothing without an output).
    uint32_t PlayAction(const CActionRecord& record, bool force = true);
    // How many alerts PlayAction has started (end points and check points alike), so a caller
    // of Update can tell that one began on it.
    uint32_t GetAlertsPlayed() const { return m_alertsPlayed; }
    void StopOutput();
    bool IsOutputActive() const;
    // Whether the alert that plays now is one this engine started: another caller of the
    // output (an alarm at a time of day) may have taken the sound since.
    bool OwnsPlayingAlert() const;
    uint32_t ScheduleWakeUp(uint32_t ms);  // unless marked no wake-up
    // The sound device made ready for a sound to come (unless marked no wake-up: a preview
    // connects when it plays), and let go.
    void PrepareSound();
    void ReleaseSound();
    void CancelWakeUp();
    void HoldBacklightOff();
    void ReleaseBacklight();
    // Resets the system's idle timer when IDLE_RESET_PERIOD_S have passed since the last
    // reset (a tick within TICK_PHASE_SLACK_MS of it counts, so that the reset rides on a
    // tick the display wants anyway); the first call, and the first after a Stop, resets at
    // once.
    void ResetIdleTimerIfDue();

    // Check points: timed actions compared with the count value on every update. Records
    // keep their place in memory while the list grows, so an alert may read its record.
    CActionRecord& AddCheckPoint(uint32_t alertTimeMs);

    bool IsCountUp() const { return m_countUp; }
    bool IsRunning() const { return m_running; }
    WakeUps GetWakeUps() const { return m_wakeUps; }
    void SetWakeUps(WakeUps wakeUps) { m_wakeUps = wakeUps; }
    uint32_t GetTickTimerId() const { return m_tickTimerId; }
    HWND GetOwner() const { return m_owner; }
    void SetOwner(HWND owner) { m_owner = owner; }
    void SetNotifyOwner(bool notify) { m_notifyOwner = notify; }
    int32_t GetElapsed() const { return m_elapsed; }
    int32_t GetAccumulated() const { return m_accumulated; }
    // Earlier running time, for a preview that shows an elapsed time from the first tick.
    void SetAccumulated(int32_t ms) { m_accumulated = ms; }
    int32_t GetRepeatCount() const { return m_repeatCount; }
    int64_t GetReference() const { return m_reference; }  // boot-time clock, in ms
    int64_t GetDuration() const { return m_duration; }
    const IClock& Clock() const { return m_clock; }
    IEngineOutput* Output() const { return m_output; }

private:
    void CheckPoints(uint32_t valueMs);
    // The tick timer is this engine's to plan: it runs, and its interval divides a second.
    bool PlansTicks() const;
    // Whole seconds of the count since the boot-time instant from, rounded down (also before
    // it, where they are negative).
    int64_t SecondsSince(int64_t from) const;

    bool m_countUp = false;  // counts up from the reference instead of down to an end
    bool m_running = false;  // the tick timer runs
    WakeUps m_wakeUps = WakeUps::Scheduled;      // Never for the previews
    uint32_t m_tickTimerId = 0;                  // 0 when no tick timer runs
    uint32_t m_tickInterval = TICK_INTERVAL_MS;  // of the running tick timer, in ms
    bool m_unseen = false;                       // the tick timer waits for the next due moment
    HWND m_owner = 0;           // the window of the tick timer and of the end-of-alert message
    bool m_notifyOwner = true;  // send WM_ACTION_FINISHED to the owner when an alert ends
    int64_t m_startTime = 0;    // boot-time clock at the last start, in ms
    int32_t m_elapsed = 0;      // running time since the last clear, in ms
    int32_t m_accumulated = 0;  // running time of the earlier runs since the last clear, in ms
    int32_t m_repeatCount = 0;  // Repeat restarts since the last clear
    int64_t m_reference = 0;    // the instant the count is measured from, in ms (boot time)
    int64_t m_duration = 0;     // from the reference to the end point, in s
    uint64_t m_ownAlert = 0;    // the output's number of the alert this engine started last
    int64_t m_carriedMs = 0;    // into its first second for the next Start, in ms
    int64_t m_lastUpdate = 0;   // boot-time clock at the last Update of a running count, in ms
    bool m_updated = false;     // Update has run since the last start
    std::deque<CActionRecord> m_checkPoints;

    const IClock& m_clock;
    IEngineOutput* m_output;
    uint32_t m_alertsPlayed = 0;   // alerts PlayAction started
    bool m_idleResetDone = false;  // the idle timer was reset at least once
    int64_t m_lastIdleReset = 0;   // boot-time clock at the last idle reset, in ms
};
