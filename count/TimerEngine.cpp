// SPDX-License-Identifier: GPL-3.0-or-later
#include "count/TimerEngine.h"

#include "output/EngineOutput.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

namespace {

// Tick timer ids are handed out program-wide, so two engines never share a timer id on one
// window.
std::atomic<uint32_t> g_nextTimerId{CTimerEngine::FIRST_TICK_TIMER_ID};

// The whole seconds of a millisecond value; the part below one second is dropped.
int64_t WholeSeconds(uint32_t ms)
{
    return static_cast<int64_t>(ms / 1000u);
}

// Seconds back to a count value in milliseconds, held within the 32-bit field.
uint32_t SecondsToValue(int64_t seconds)
{
    if (seconds <= 0)
        return 0;
    if (seconds >= CTimerEngine::MAX_VALUE_MS / 1000)
        return CTimerEngine::MAX_VALUE_MS;
    return static_cast<uint32_t>(seconds * 1000);
}

// Division that rounds towards minus infinity, for instants before a reference.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

CTimerEngine::CTimerEngine(const IClock& clock, IEngineOutput* output)
    : m_clock(clock), m_output(output)
{
}

CTimerEngine::~CTimerEngine()
{
    // The owner window outlives a stopped engine; leave no timer behind that would tick for
    // an engine that is gone.
    if (m_running && m_tickTimerId != 0)
        ::KillTimer(m_owner, m_tickTimerId);
}

int CTimerEngine::Start(HWND owner, uint32_t valueMs, uint32_t setValueMs, CountDirection direction,
                        ValueSide side, Period period, uint32_t intervalMs, uint32_t timerId)
{
    if (m_running)
        return -1;

    bool countUp = direction == CountDirection::Up;
    bool pastEnd = side == ValueSide::PastEnd;
    bool repeat = period == Period::Repeat;
    int64_t carried = std::exchange(m_carriedMs, 0);

    // A repeat with nothing to repeat counts up from 0 instead. This is decided before the
    // wake-up, so that such a count, which has no end point, schedules none.
    if (repeat && (pastEnd || setValueMs < valueMs || setValueMs == 0)) {
        countUp = true;
        valueMs = 0;
        pastEnd = false;
        repeat = false;
        carried = 0;
    }

    const bool wakeUp = !countUp && !pastEnd && m_wakeUps == WakeUps::Scheduled;
    if (wakeUp)
        ScheduleWakeUp(
            static_cast<uint32_t>(std::max<int64_t>(WholeSeconds(valueMs) * 1000 - carried, 0)));

    if (IsOutputActive()) {
        StopOutput();
        if (!m_output->WaitResourceMutex(OUTPUT_STOP_WAIT_MS)) {
            if (wakeUp)
                CancelWakeUp();
            return -1;
        }
        m_output->ReleaseResourceMutex();
    }

    // The count is measured from this very moment, not from a whole second of any clock, so
    // that it lasts exactly its whole seconds; a paused count from as far before it as it
    // had run into the second it stopped in.
    const int64_t now = m_clock.BootMs() - carried;
    m_countUp = countUp;
    m_startTime = now;
    m_reference = now;
    const int64_t value = WholeSeconds(valueMs);
    if (pastEnd) {
        // Go on from the time already past the end point.
        m_duration = 0;
        m_reference = countUp ? now + value * 1000 : now - value * 1000;
    } else if (repeat && !countUp) {
        // The period keeps its full length however far it had run.
        m_duration = WholeSeconds(setValueMs);
        m_reference = now - (WholeSeconds(setValueMs) - value) * 1000;
    } else {
        m_duration = value;
    }

    const uint32_t id = timerId == AUTO_TIMER_ID ? g_nextTimerId.fetch_add(1) : timerId;
    m_owner = owner;
    if (::SetTimer(owner, id, intervalMs) == 0) {
        // Without its timer the count would never tick while showing that it runs.
        if (wakeUp)
            CancelWakeUp();
        m_tickTimerId = 0;
        return -1;
    }
    m_tickTimerId = id;
    m_tickInterval = intervalMs;
    m_running = true;
    m_updated = false;
    PlanNextTick(0);
    return static_cast<int>(id);
}

int64_t CTimerEngine::SecondsSince(int64_t from) const
{
    return FloorDiv(m_clock.BootMs() - from, 1000);
}

int64_t CTimerEngine::NextSecondBoundary(int64_t bootMs) const
{
    return m_reference + (FloorDiv(bootMs - m_reference, 1000) + 1) * 1000;
}

int64_t CTimerEngine::EndPointMs(uint32_t snoozeOffsetMs) const
{
    return m_reference + (m_duration + WholeSeconds(snoozeOffsetMs)) * 1000;
}

int64_t CTimerEngine::ToUtcMs(int64_t bootMs) const
{
    return bootMs + (m_clock.NowUtcMs() - m_clock.BootMs());
}

bool CTimerEngine::IsUpdateDue() const
{
    if (!m_running)
        return false;
    return !m_updated || m_clock.BootMs() >= NextSecondBoundary(m_lastUpdate);
}

bool CTimerEngine::PlansTicks() const
{
    return m_running && m_tickTimerId != 0 && m_tickInterval != 0 && 1000 % m_tickInterval == 0;
}

void CTimerEngine::PlanNextTick(uint32_t snoozeOffsetMs)
{
    if (!PlansTicks())
        return;
    const int64_t now = m_clock.BootMs();
    // A tick has read the second it came in; the next one is wanted a few ms into the
    // second after it.
    const int64_t due =
        (m_unseen ? NextDueMs(snoozeOffsetMs) : NextSecondBoundary(now)) + TICK_PHASE_MS;
    const int64_t wait = std::clamp<int64_t>(due - now, 1, (UNSEEN_MAX_WAIT_S + 1) * 1000);
    ::SetTimer(m_owner, m_tickTimerId, static_cast<uint32_t>(wait));
}

void CTimerEngine::SetUnseen(bool unseen)
{
    if (unseen == m_unseen)
        return;
    m_unseen = unseen;
    // Going unseen, the tick in force runs on and plans the first wait.
    if (unseen || !m_running || m_tickTimerId == 0)
        return;
    // Seen again: a tick right now puts the display right, and plans the next one.
    ::SetTimer(m_owner, m_tickTimerId, 1);
}

int64_t CTimerEngine::NextDueMs(uint32_t snoozeOffsetMs) const
{
    const int64_t now = m_clock.BootMs();
    const int64_t t = m_reference;
    const int64_t d = m_duration;
    // The longest wait ends at the next second whose value is a whole multiple of
    // UNSEEN_MAX_WAIT_S (10:00, 9:50, ...), so whoever reads the value at a tick finds each
    // of its minutes, and each ten seconds, at the moment it begins: the count's notification
    // and the bus's listeners need no wake-up of their own. The value is d - x, x - d or
    // d + x after x whole seconds; a multiple of the step is at x = d, or x = -d counting up,
    // modulo the step.
    const int64_t first = NextSecondBoundary(now);
    const int64_t firstSeconds = (first - t) / 1000;
    const int64_t wanted = m_countUp ? -d : d;
    const int64_t steps =
        ((wanted - firstSeconds) % UNSEEN_MAX_WAIT_S + UNSEEN_MAX_WAIT_S) % UNSEEN_MAX_WAIT_S;
    int64_t due = first + steps * 1000;
    const auto consider = [&](int64_t moment) {
        if (moment > now && moment < due)
            due = moment;
    };
    if (!m_countUp)
        consider(EndPointMs(snoozeOffsetMs));
    else
        consider(t);  // a count up from past its end point turns here
    for (const CActionRecord& record : m_checkPoints) {
        if (record.m_alerted)
            continue;
        const int64_t alertS = WholeSeconds(record.m_alertTime);
        if (m_countUp) {
            // The value d + (now - t) reaches the point at its whole second rounded up.
            const int64_t up = (static_cast<int64_t>(record.m_alertTime) + 999) / 1000;
            consider(t + (up - d) * 1000);
        } else {
            consider(t + (d - alertS) * 1000);
        }
    }
    if (m_idleResetDone)
        consider(NextSecondBoundary(m_lastIdleReset + IDLE_RESET_PERIOD_S * 1000 -
                                    TICK_PHASE_SLACK_MS - 1));
    return due;
}

int CTimerEngine::Resume(HWND owner, const EngineState& state, uint32_t intervalMs)
{
    if (m_running)
        return -1;
    const uint32_t id = g_nextTimerId.fetch_add(1);
    if (::SetTimer(owner, id, intervalMs) == 0) {
        m_tickTimerId = 0;
        return -1;
    }
    m_countUp = state.countUp;
    m_reference = state.reference;
    m_duration = state.duration;
    m_startTime = state.startTime;
    m_accumulated = state.accumulated;
    m_repeatCount = state.repeatCount;
    m_owner = owner;
    m_tickTimerId = id;
    m_tickInterval = intervalMs;
    m_running = true;
    m_updated = false;
    PlanNextTick(0);
    return static_cast<int>(id);
}

EngineState CTimerEngine::State() const
{
    EngineState state;
    state.countUp = m_countUp;
    state.reference = m_reference;
    state.duration = m_duration;
    state.startTime = m_startTime;
    state.accumulated = m_accumulated;
    state.repeatCount = m_repeatCount;
    return state;
}

int CTimerEngine::Update(uint32_t& valueMs, bool& pastEnd, uint32_t snoozeOffsetMs)
{
    if (!m_running)
        return 0;

    const int64_t now = m_clock.BootMs();
    m_lastUpdate = now;
    m_updated = true;
    m_elapsed = ClampToInt32(SecondsSince(m_startTime) * 1000 + m_accumulated);

    // The count's whole seconds since its reference: negative while a count up from past
    // its end point has not reached it yet.
    const int64_t x = SecondsSince(m_reference);
    const int64_t d = m_duration;
    int reached = 0;
    if (m_countUp) {
        if (x >= -d) {
            if (x < 0) {
                pastEnd = true;
                valueMs = SecondsToValue(d - x);
            } else {
                pastEnd = false;
                valueMs = SecondsToValue(d + x);
            }
        } else {
            pastEnd = true;
            valueMs = SecondsToValue(-x - d);
        }
    } else if (x >= 0) {
        reached = now >= EndPointMs(snoozeOffsetMs) ? 1 : 0;
        if (x >= d) {
            pastEnd = true;
            valueMs = SecondsToValue(x - d);
        } else {
            // The value is the time left again (a new Repeat period).
            pastEnd = false;
            valueMs = SecondsToValue(d - x);
        }
    } else {
        // The boot-time clock never runs back, so a reference still to come is a count that
        // cannot be placed: it ends now, and from here goes on from this end point, or every
        // tick until the clock caught up would be an end point again.
        pastEnd = true;
        valueMs = SecondsToValue(-x);
        reached = 1;
        m_reference = now - d * 1000;
    }

    CheckPoints(valueMs);
    return reached;
}

void CTimerEngine::CheckPoints(uint32_t valueMs)
{
    CActionRecord* chosen = nullptr;
    for (CActionRecord& record : m_checkPoints) {
        if (record.m_alerted)
            continue;
        if (m_countUp ? valueMs >= record.m_alertTime : valueMs <= record.m_alertTime) {
            record.m_alerted = 1;
            // Of several points passed in one tick, only the one nearest the end alerts.
            if (!chosen || (m_countUp ? record.m_alertTime > chosen->m_alertTime
                                      : record.m_alertTime < chosen->m_alertTime))
                chosen = &record;
        }
    }
    if (chosen)
        PlayAction(*chosen);
}

void CTimerEngine::Stop(AlertOnStop alert)
{
    if (m_running) {
        ::KillTimer(m_owner, m_tickTimerId);
        m_tickTimerId = 0;
        m_accumulated =
            ClampToInt32(static_cast<int64_t>(m_accumulated) + SecondsSince(m_startTime) * 1000);
        if (!m_countUp)
            CancelWakeUp();
        m_running = false;
        // Nothing keeps the machine awake for a count that stands still; the next count
        // resets the idle timer on its first tick again.
        if (m_output)
            m_output->ReleaseIdleTimer();
        m_idleResetDone = false;
    }
    // The count's Stop ends the count's own alert, never an alarm's that took the sound.
    if (alert == AlertOnStop::End && OwnsPlayingAlert())
        StopOutput();
}

int64_t CTimerEngine::MsIntoSecond() const
{
    if (!m_running)
        return 0;
    const int64_t run = m_clock.BootMs() - m_reference;
    return run - FloorDiv(run, 1000) * 1000;
}

void CTimerEngine::CarryIntoNextStart(int64_t msIntoSecond)
{
    m_carriedMs = std::clamp<int64_t>(msIntoSecond, 0, 999);
}

int32_t CTimerEngine::RestartPeriod()
{
    const int64_t now = m_clock.BootMs();
    const int64_t period = m_duration * 1000;
    int64_t periods = 1;
    if (period > 0 && now - m_reference >= period) {
        periods = (now - m_reference) / period;
        m_reference += periods * period;
    } else {
        m_reference = now;
    }
    if (!m_countUp) {
        const int64_t left = std::clamp<int64_t>(m_reference + period - now, 0, MAX_VALUE_MS);
        ScheduleWakeUp(static_cast<uint32_t>(left));
    }
    return ClampToInt32(periods);
}

int64_t CTimerEngine::AddTime(int64_t seconds, bool repeat)
{
    if (!m_running || m_countUp || repeat)
        return -1;
    const int64_t x = SecondsSince(m_reference);
    const int64_t left = m_duration - x;
    if (x < 0 || left <= 0)
        return -1;
    // The value shown is the whole seconds left, so the new end point stays on a boundary of
    // the count's seconds and the display never skips or doubles a second.
    const int64_t newLeft = std::clamp<int64_t>(left + seconds, 0, MAX_VALUE_MS / 1000);
    m_duration = x + newLeft;
    // The next tick is planned anew: an end point moved nearer must not wait for a tick
    // planned for the old one.
    m_updated = false;
    if (m_wakeUps == WakeUps::Scheduled) {
        const int64_t untilEnd =
            std::clamp<int64_t>(EndPointMs() - m_clock.BootMs(), 0, MAX_VALUE_MS);
        // An end point now due is reached by the next tick, which comes at once.
        if (untilEnd > 0)
            ScheduleWakeUp(static_cast<uint32_t>(untilEnd));
        else
            CancelWakeUp();
    }
    return newLeft;
}

void CTimerEngine::RearmSnooze(uint32_t ms)
{
    ScheduleWakeUp(ms);
}

void CTimerEngine::ClearCounters()
{
    m_elapsed = 0;
    m_accumulated = 0;
    m_repeatCount = 0;
}

void CTimerEngine::IncrementRepeat(int32_t periods)
{
    m_repeatCount = ClampToInt32(static_cast<int64_t>(m_repeatCount) + std::max(periods, 0));
}

uint32_t CTimerEngine::PlayAction(const CActionRecord& record, bool force)
{
    ++m_alertsPlayed;
    if (!m_output)
        return 0;
    const uint32_t result = m_output->PlayAction(record, force, m_owner, m_notifyOwner);
    if (result == 0)
        m_ownAlert = m_output->AlertNumber();
    return result;
}

void CTimerEngine::StopOutput()
{
    if (m_output)
        m_output->StopOutput();
}

bool CTimerEngine::IsOutputActive() const
{
    return m_output && m_output->IsOutputActive();
}

bool CTimerEngine::OwnsPlayingAlert() const
{
    return IsOutputActive() && m_output->AlertNumber() == m_ownAlert;
}

uint32_t CTimerEngine::ScheduleWakeUp(uint32_t ms)
{
    if (m_wakeUps == WakeUps::Never || !m_output)
        return 0;
    return m_output->ScheduleWakeUp(ms);
}

void CTimerEngine::PrepareSound()
{
    if (m_wakeUps == WakeUps::Scheduled && m_output)
        m_output->PrepareSound();
}

void CTimerEngine::ReleaseSound()
{
    if (m_wakeUps == WakeUps::Scheduled && m_output)
        m_output->ReleaseSound();
}

void CTimerEngine::CancelWakeUp()
{
    if (m_wakeUps == WakeUps::Scheduled && m_output)
        m_output->CancelWakeUp();
}

void CTimerEngine::HoldBacklightOff()
{
    if (m_output)
        m_output->HoldBacklightOff();
}

void CTimerEngine::ReleaseBacklight()
{
    if (m_output)
        m_output->ReleaseBacklight();
}

void CTimerEngine::ResetIdleTimerIfDue()
{
    const int64_t now = m_clock.BootMs();
    if (m_idleResetDone && now - m_lastIdleReset < IDLE_RESET_PERIOD_S * 1000 - TICK_PHASE_SLACK_MS)
        return;
    if (m_output)
        m_output->ResetIdleTimer();
    m_idleResetDone = true;
    m_lastIdleReset = now;
}

CActionRecord& CTimerEngine::AddCheckPoint(uint32_t alertTimeMs)
{
    CActionRecord& record = m_checkPoints.emplace_back();
    record.m_alertTime = alertTimeMs;
    return record;
}
