// SPDX-License-Identifier: GPL-3.0-or-later
#include "count/TimerCount.h"

#include "count/TimeChangeWatch.h"
#include "count/TimerEngine.h"
#include "output/ActionRecord.h"
#include "platform/resource/ResourceModule.h"
#include "platform/window/Window.h"
#include "res/ResourceIds.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// Sums of milliseconds stay within the 32-bit field instead of wrapping to a short time.
uint32_t SaturatingAdd(uint32_t a, uint32_t b)
{
    const uint64_t sum = static_cast<uint64_t>(a) + b;
    return sum > CTimerEngine::MAX_VALUE_MS ? CTimerEngine::MAX_VALUE_MS
                                            : static_cast<uint32_t>(sum);
}

bool IsPastEndMode(uint32_t mode)
{
    return mode == COUNT_MODE_CONTINUE || mode == COUNT_MODE_SNOOZE;
}

}  // namespace

CTimerCount::CTimerCount(CTimerEngine& engine, CActionRecord& endAction, CTimeChangeWatch& watch)
    : m_engine(engine), m_endAction(endAction), m_watch(watch)
{
}

void CTimerCount::SetOptions(const CountOptions& options)
{
    m_playNoSuspend = options.playNoSuspend;
    m_playBackLightOff = options.playBackLightOff;
    m_countAfterFormat = options.countAfterFormat;
    m_resetUpCount = options.resetUpCount;
    m_missedAfterMs = options.missedAfterMs;
    m_snoozePresets = options.snoozePresets;
}

void CTimerCount::AddSnoozeEntries(ICountModeList& list) const
{
    for (const SnoozePreset& preset : m_snoozePresets) {
        const int item = list.AddString(preset.label);
        list.SetItemData(item, preset.durationMs);
    }
}

bool CTimerCount::IsTimeChanged() const
{
    return m_watch.IsTimeChanged();
}

void CTimerCount::RestoreBacklight()
{
    if (m_playBackLightOff)
        m_engine.ReleaseBacklight();
}

int CTimerCount::StartCount(HWND owner, uint32_t mode, uint32_t snoozeIntervalMs)
{
    // The panels pass only the five modes; anything else starts as Stop.
    if (mode > COUNT_MODE_LAST)
        mode = COUNT_MODE_STOP;

    bool countUp = false;
    bool plain = !m_pastEnd;
    if (m_pastEnd) {
        switch (mode) {
        case COUNT_MODE_STOP:
        case COUNT_MODE_REPEAT:
            snoozeIntervalMs = 0;
            plain = true;
            break;
        case COUNT_MODE_CONTINUE:
        case COUNT_MODE_SNOOZE:
            // Resuming past the end point: the alert of this end point has been given.
            m_endAction.m_alerted = 1;
            m_snoozeInterval = snoozeIntervalMs;
            break;
        case COUNT_MODE_COUNT_UP:
            m_endAction.m_alerted = 0;
            m_mode = COUNT_MODE_COUNT_UP;
            m_snoozeOffset = 0;
            m_snoozeInterval = 0;
            countUp = true;
            break;
        }
    }
    if (plain) {
        m_snoozeInterval = snoozeIntervalMs;
        m_mode = mode;
        m_snoozeOffset = 0;
        m_endAction.m_alerted = 0;
    }

    if (m_mode == COUNT_MODE_REPEAT)
        m_pastEnd = false;
    if (m_mode == COUNT_MODE_COUNT_UP)
        countUp = true;
    // A start from the full set time is a fresh start; anything else resumes the counters.
    if (m_mode == COUNT_MODE_STOP && m_countValue == m_setValue)
        m_engine.ClearCounters();
    // A resume goes on within the second it was paused in, so that a count paused and
    // started again ends when it would have without the pause; a value entered or changed
    // meanwhile starts whole.
    if (m_pause && m_pause->value == m_countValue && m_pause->pastEnd == m_pastEnd)
        m_engine.CarryIntoNextStart(m_pause->msIntoSecond);
    m_pause.reset();

    m_watch.ClearTimeChanged();
    m_holdActive = false;
    m_missedEndUtcMs = 0;
    m_missedLateMs = 0;
    const int id = m_engine.Start(owner, m_countValue, m_setValue,
                                  countUp ? CountDirection::Up : CountDirection::Down,
                                  m_pastEnd ? ValueSide::PastEnd : ValueSide::BeforeEnd,
                                  m_mode == COUNT_MODE_REPEAT ? Period::Repeat : Period::Once,
                                  CTimerEngine::TICK_INTERVAL_MS);
    // Only a count that runs holds the backlight off, or nothing would give it back.
    if (id >= 0 && m_playBackLightOff)
        m_engine.HoldBacklightOff();
    if (id >= 0)
        PrepareSoundWhenNear();
    if (id >= 0)
        Changed();
    return id;
}

int CTimerCount::ResumeCount(HWND owner, const CountSnapshot& snapshot)
{
    if (m_engine.IsRunning() || snapshot.mode > COUNT_MODE_LAST)
        return -1;
    m_mode = snapshot.mode;
    m_snoozeOffset = snapshot.snoozeOffset;
    m_snoozeInterval = snapshot.snoozeInterval;
    m_setValue = snapshot.setValue;
    m_countValue = snapshot.countValue;
    m_pastEnd = snapshot.pastEnd;
    m_valueSet = snapshot.valueSet;
    m_endAction.m_alerted = snapshot.alerted ? 1 : 0;
    m_watch.ClearTimeChanged();
    m_holdActive = false;
    const int id = m_engine.Resume(owner, snapshot.engine, CTimerEngine::TICK_INTERVAL_MS);
    if (id < 0)
        return id;
    if (m_playBackLightOff)
        m_engine.HoldBacklightOff();
    PrepareSoundWhenNear();

    // The machine is woken for the next alert still to come; one that is due already is
    // given on the first tick, which registers the one after it.
    const EngineState& e = snapshot.engine;
    const bool alertToCome = !e.countUp &&
                             !(m_mode == COUNT_MODE_CONTINUE && snapshot.alerted && m_pastEnd) &&
                             m_mode != COUNT_MODE_COUNT_UP;
    if (alertToCome) {
        const uint32_t offset = m_mode == COUNT_MODE_SNOOZE ? m_snoozeOffset : 0;
        const int64_t left = m_engine.EndPointMs(offset) - m_engine.Clock().BootMs();
        if (left > 0 && left <= CTimerEngine::MAX_VALUE_MS)
            m_engine.ScheduleWakeUp(static_cast<uint32_t>(left));
    }
    return id;
}

CountSnapshot CTimerCount::Snapshot() const
{
    CountSnapshot snapshot;
    snapshot.mode = m_mode;
    snapshot.snoozeOffset = m_snoozeOffset;
    snapshot.snoozeInterval = m_snoozeInterval;
    snapshot.setValue = m_setValue;
    snapshot.countValue = m_countValue;
    snapshot.pastEnd = m_pastEnd;
    snapshot.valueSet = m_valueSet;
    snapshot.alerted = m_endAction.m_alerted != 0;
    snapshot.engine = m_engine.State();
    return snapshot;
}

int64_t CTimerCount::AddTime(int64_t seconds)
{
    if (m_pastEnd)
        return -1;
    const int64_t left = m_engine.AddTime(seconds, m_mode == COUNT_MODE_REPEAT);
    if (left < 0)
        return -1;
    // The tick reads the new value, plays an end point now due and plans the next tick.
    if (m_engine.GetTickTimerId() != 0)
        ::SendMessage(m_engine.GetOwner(), WM_TIMER, m_engine.GetTickTimerId(), 0);
    Changed();
    return left;
}

void CTimerCount::Changed()
{
    if (m_onChange)
        m_onChange();
}

bool CTimerCount::EndActionPlaysSound() const
{
    const CActionRecord& action = PlayedEndAction();
    return (action.m_playMode & CActionRecord::PLAY_SOUND) &&
           action.m_soundType != CActionRecord::SOUND_NONE;
}

const CActionRecord& CTimerCount::PlayedEndAction() const
{
    return m_ownEndAction ? *m_ownEndAction : m_endAction;
}

void CTimerCount::SetOwnEndAction(const CActionRecord& action)
{
    m_ownEndAction = std::make_unique<CActionRecord>(action);
    ++m_ownEndActionChanges;
}

void CTimerCount::DropOwnEndAction()
{
    if (!m_ownEndAction)
        return;
    m_ownEndAction.reset();
    ++m_ownEndActionChanges;
}

void CTimerCount::PrepareSoundWhenNear()
{
    if (m_soundPrepared || !m_engine.IsRunning() || !EndActionPlaysSound() ||
        m_engine.State().countUp)
        return;
    // Continue has given its alert; nothing more sounds.
    if (m_mode == COUNT_MODE_CONTINUE && m_endAction.m_alerted)
        return;
    if (m_engine.EndPointMs(m_snoozeOffset) - m_engine.Clock().BootMs() > SOUND_LEAD_MS)
        return;
    m_engine.PrepareSound();
    m_soundPrepared = true;
}

void CTimerCount::ReleaseSound()
{
    m_engine.ReleaseSound();
    m_soundPrepared = false;
}

void CTimerCount::StopCount(AlertOnStop alert)
{
    StopClock(alert);
    ReleaseSound();
}

void CTimerCount::StopClock(AlertOnStop alert)
{
    const bool wasRunning = m_engine.IsRunning();
    m_engine.Update(m_countValue, m_pastEnd, m_snoozeOffset);
    const int64_t intoSecond = m_engine.MsIntoSecond();
    m_engine.Stop(alert);
    RestoreBacklight();
    m_holdActive = false;
    if (m_mode == COUNT_MODE_REPEAT && m_countValue == 0)
        m_countValue = m_setValue;
    else if (wasRunning)
        m_pause = Pause{m_countValue, m_pastEnd, intoSecond};
    if (wasRunning)
        Changed();
}

int CTimerCount::OnCountTick()
{
    const int stopped = RunTick();
    // The tick timer waits for what this tick left due next.
    m_engine.PlanNextTick(m_snoozeOffset);
    return stopped;
}

int CTimerCount::RunTick()
{
    // A tick still queued when the clock stopped changes nothing.
    if (!m_engine.IsRunning())
        return 0;

    if (m_playNoSuspend)
        m_engine.ResetIdleTimerIfDue();

    // A change of the wall clock moves nothing of a count measured on the boot-time clock;
    // the stored count is written again, so that a count carried across a reboot is placed
    // by the clock as it is set now.
    if (m_watch.IsTimeChanged()) {
        m_watch.ClearTimeChanged();
        Changed();
    }
    PrepareSoundWhenNear();

    const int reached = m_engine.Update(m_countValue, m_pastEnd, m_snoozeOffset);

    if (m_holdActive) {
        // The hold ends on the tick of the next second, which may come a little less than
        // DISPLAY_HOLD_MS after the tick that started it.
        const uint32_t held = m_engine.Clock().TickCountMs() - m_holdStartTick;
        if (held + CTimerEngine::TICK_PHASE_SLACK_MS < DISPLAY_HOLD_MS)
            m_countValue = 0;
        else
            m_holdActive = false;
    }

    if (!reached)
        return 0;

    switch (m_mode) {
    case COUNT_MODE_STOP:
        m_valueSet = false;
        // Lateness is measured before the clock stops.
        {
            const uint32_t offset = m_snoozeOffset;
            const bool late = IsLate(offset);
            StopClock(AlertOnStop::KeepPlaying);
            m_countValue = 0;
            if (late) {
                MarkMissed(offset);
                ReleaseSound();
                RestoreBacklight();
                return 1;
            }
        }
        // The display shows the end point, also when it was reached late (the program did
        // not run, or the machine slept through it).
        m_countValue = 0;
        m_engine.PlayAction(PlayedEndAction());
        // The alert has taken the sound device it plays on.
        ReleaseSound();
        RestoreBacklight();
        return 1;
    case COUNT_MODE_CONTINUE:
        if (!m_endAction.m_alerted) {
            PlayEndPoint(m_snoozeOffset);
            RestoreBacklight();
            m_endAction.m_alerted = 1;
            Changed();
        }
        return 0;
    case COUNT_MODE_REPEAT:
        // The display shows the end point for a second before the new period.
        m_holdActive = true;
        m_holdStartTick = m_engine.Clock().TickCountMs();
        m_countValue = 0;
        PlayEndPoint(m_snoozeOffset);
        RestoreBacklight();
        m_engine.IncrementRepeat(m_engine.RestartPeriod());
        Changed();
        return 0;
    case COUNT_MODE_SNOOZE:
        if (m_snoozeInterval == 0) {
            // A snooze entry of zero length would alert on every tick; it alerts once, as
            // Continue does.
            if (!m_endAction.m_alerted) {
                PlayEndPoint(m_snoozeOffset);
                RestoreBacklight();
                m_endAction.m_alerted = 1;
                Changed();
            }
            return 0;
        }
        PlayEndPoint(m_snoozeOffset);
        RestoreBacklight();
        // The next alert is the first still ahead: snoozes missed while the program did not
        // run, or the machine slept, are given by this one alert, not one per tick.
        // The time past the end point is the engine's (the value after a clock set back is
        // the distance to the reference, not that).
        {
            const int64_t pastMs = m_engine.Clock().BootMs() - m_engine.EndPointMs();
            const uint32_t past =
                pastMs <= 0 ? 0
                            : static_cast<uint32_t>(std::min<int64_t>(pastMs / 1000 * 1000,
                                                                      CTimerEngine::MAX_VALUE_MS));
            do {
                m_snoozeOffset = SaturatingAdd(m_snoozeOffset, m_snoozeInterval);
            } while (m_snoozeOffset <= past && m_snoozeOffset < CTimerEngine::MAX_VALUE_MS);
            const int64_t untilNext =
                m_engine.EndPointMs(m_snoozeOffset) - m_engine.Clock().BootMs();
            m_engine.RearmSnooze(untilNext > 0 ? static_cast<uint32_t>(std::min<int64_t>(
                                                     untilNext, CTimerEngine::MAX_VALUE_MS))
                                               : m_snoozeInterval);
        }
        m_endAction.m_alerted = 0;
        Changed();
        return 0;
    default:
        // Count Up has no end point.
        return reached;
    }
}

bool CTimerCount::IsLate(uint32_t snoozeOffsetMs) const
{
    return m_missedAfterMs > 0 &&
           m_engine.Clock().BootMs() - m_engine.EndPointMs(snoozeOffsetMs) > m_missedAfterMs;
}

void CTimerCount::MarkMissed(uint32_t snoozeOffsetMs)
{
    const int64_t end = m_engine.EndPointMs(snoozeOffsetMs);
    m_missedLateMs = m_engine.Clock().BootMs() - end;
    m_missedEndUtcMs = m_engine.ToUtcMs(end);
    ++m_missedCount;
}

bool CTimerCount::PlayEndPoint(uint32_t snoozeOffsetMs)
{
    if (IsLate(snoozeOffsetMs)) {
        MarkMissed(snoozeOffsetMs);
        return false;
    }
    m_engine.PlayAction(PlayedEndAction());
    return true;
}

QString CTimerCount::MissedText(int64_t nowUtcMs) const
{
    if (m_missedEndUtcMs == 0)
        return QString();
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(m_missedEndUtcMs).toLocalTime();
    const int64_t agoMin = std::max<int64_t>(0, (nowUtcMs - m_missedEndUtcMs) / 60000);
    QString ago;
    if (agoMin >= 60)
        ago = QStringLiteral("%1 h %2 min").arg(agoMin / 60).arg(agoMin % 60);
    else
        ago = QStringLiteral("%1 min").arg(agoMin);
    // The two conversions are filled in order, as a translation keeps them.
    QString text = LoadResString(IDS_MISSED_END_POINT, QStringLiteral("Missed: ended at %s, %s ago"));
    const QString parts[] = {QLocale().toString(end.time(), QLocale::ShortFormat), ago};
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
            text.replace(at, 2, part);
    }
    return text;
}

int CTimerCount::SetCountMode(uint32_t mode, uint32_t snoozeIntervalMs, uint32_t* nextAlertMs)
{
    if (nextAlertMs)
        *nextAlertMs = 0;
    if (mode > COUNT_MODE_LAST)
        return 0;

    if (!m_engine.IsRunning()) {
        m_setValue = m_countValue;
        ClearCounters();
    }

    const uint32_t n = snoozeIntervalMs;
    if (IsPastEndMode(m_mode)) {
        if (m_pastEnd) {
            if (IsPastEndMode(mode))
                m_endAction.m_alerted = mode == COUNT_MODE_CONTINUE ? 1 : 0;
            // The next alert keeps its distance from the last one given: with o the offset
            // of the next alert, s the old and n the new interval, the last alert lay at o - s.
            const uint32_t o = m_snoozeOffset;
            const uint32_t s = m_snoozeInterval;
            const uint32_t e = o < s ? n : SaturatingAdd(n, o - s);
            uint32_t next;
            if (m_countValue < e) {
                m_snoozeOffset = e;
                next = e - m_countValue;
            } else {
                m_snoozeOffset = SaturatingAdd(n, m_countValue);
                next = n;
            }
            // The wake-up moves to the next alert. A change that leaves none to come later
            // (Continue has given its alert, a zero interval alerts now, Count Up has no end)
            // withdraws it, or the machine would be woken for an alert that never comes; a
            // wake-up for now would only bring the program forward while the user is at it.
            if (m_engine.IsRunning()) {
                if (next > 0 && mode == COUNT_MODE_SNOOZE)
                    m_engine.ScheduleWakeUp(next);
                else
                    m_engine.CancelWakeUp();
            }
            m_snoozeInterval = n;
            m_mode = mode;
            if (nextAlertMs)
                *nextAlertMs = m_snoozeOffset;
            if (m_engine.IsRunning()) {
                m_engine.PlanNextTick(m_snoozeOffset);
                Changed();
            }
            return 1;
        }
        m_snoozeOffset = 0;
    }
    m_snoozeInterval = n;
    m_mode = mode;
    if (m_engine.IsRunning()) {
        m_engine.PlanNextTick(m_snoozeOffset);
        Changed();
    }
    return 1;
}

void CTimerCount::ClearCounters()
{
    m_engine.ClearCounters();
    m_pause.reset();
}

bool CTimerCount::EnterTime()
{
    const bool result = m_resetUpCount && m_mode == COUNT_MODE_COUNT_UP;
    DropOwnEndAction();
    m_valueSet = true;
    if (m_pastEnd) {
        m_pastEnd = false;
        m_countValue = 0;
    }
    return result;
}

bool CTimerCount::AddPresetTime(uint32_t ms, bool subtract)
{
    const bool result = EnterTime();
    if (!subtract) {
        m_countValue = SaturatingAdd(m_countValue, ms);
    } else if (ms < m_countValue) {
        m_countValue -= ms;
    } else {
        m_countValue = 0;
        m_valueSet = false;
    }
    m_setValue = m_countValue;
    ClearCounters();
    return result;
}

bool CTimerCount::PushTenKeyDigit(int digit)
{
    const bool result = EnterTime();
    const int length = m_tenKeyLength;
    for (int place = length - 1; place > 0; --place)
        m_tenKeyDigits[place] = m_tenKeyDigits[place - 1];
    // The remainder keeps the sign of the digit; taking its size avoids abs(INT_MIN).
    const int rest = digit % 10;
    m_tenKeyDigits[0] = rest < 0 ? -rest : rest;
    ClearCounters();
    return result;
}

void CTimerCount::ClearCount()
{
    m_countValue = 0;
    m_setValue = 0;
    m_pastEnd = false;
    m_valueSet = false;
    DropOwnEndAction();
    ClearCounters();
}

void CTimerCount::SetTenKeyEntry(bool on)
{
    if (on == m_tenKeyEntry)
        return;
    m_tenKeyEntry = on;
    int* d = m_tenKeyDigits;
    if (on) {
        const uint32_t v = m_countValue;
        d[0] = static_cast<int>((v / 1000u) % 10u);
        d[1] = static_cast<int>((v / 10000u) % 6u);
        d[2] = static_cast<int>((v / 60000u) % 10u);
        d[3] = static_cast<int>((v / 600000u) % 6u);
        d[4] = static_cast<int>((v / 3600000u) % 10u);
        d[5] = static_cast<int>((v / 36000000u) % 10u);
        if (m_tenKeyLength < 6)
            d[5] = 0;
        if (m_tenKeyLength < 5)
            d[4] = 0;
        return;
    }
    // The digits are taken as they stand: 9 tens of seconds are 90 seconds.
    const uint32_t seconds = static_cast<uint32_t>(d[0] + 10 * d[1] + 60 * d[2] + 600 * d[3] +
                                                   3600 * d[4] + 36000 * d[5]);
    m_countValue = seconds * 1000u;
    m_setValue = m_countValue;
    ClearCounters();
}

bool CTimerCount::SetTenKeyLength(int length)
{
    if (length < 4 || length > 6)
        return false;
    if (length < 6)
        m_tenKeyDigits[5] = 0;
    if (length < 5)
        m_tenKeyDigits[4] = 0;
    m_tenKeyLength = length;
    return true;
}

void CTimerCount::RestoreStartTime()
{
    m_pastEnd = false;
    m_countValue = m_setValue;
}

bool CTimerCount::IsCountBusy(Busy busy) const
{
    return m_engine.IsRunning() || (busy == Busy::CountingOrPlaying && m_engine.IsOutputActive());
}

bool CTimerCount::ReadCountModeData(int64_t data, uint32_t& mode, uint32_t& snoozeIntervalMs)
{
    snoozeIntervalMs = 0;
    switch (data) {
    case DATA_STOP:
        mode = COUNT_MODE_STOP;
        return true;
    case DATA_CONTINUE:
        mode = COUNT_MODE_CONTINUE;
        return true;
    case DATA_REPEAT:
        mode = COUNT_MODE_REPEAT;
        return true;
    case DATA_COUNT_UP:
        mode = COUNT_MODE_COUNT_UP;
        return true;
    default:
        if (data <= 0)
            return false;
        mode = COUNT_MODE_SNOOZE;
        snoozeIntervalMs = data >= CTimerEngine::MAX_VALUE_MS ? CTimerEngine::MAX_VALUE_MS
                                                              : static_cast<uint32_t>(data);
        return true;
    }
}

int CTimerCount::ResolveCountModeSelection(const ICountModeList& list, int selected, int previous)
{
    const int count = list.GetCount();
    if (selected < 0 || selected >= count || list.GetItemData(selected) != DATA_SEPARATOR)
        return selected;
    const int step = selected < previous ? -1 : 1;
    for (int direction : {step, -step}) {
        for (int i = selected + direction; i >= 0 && i < count; i += direction) {
            if (list.GetItemData(i) != DATA_SEPARATOR)
                return i;
        }
    }
    return selected;
}

void CTimerCount::FillCountModeList(ICountModeList& list, uint32_t mode, bool counting) const
{
    std::optional<int64_t> remembered;
    const int selected = list.GetCurSel();
    if (selected >= 0 && selected < list.GetCount())
        remembered = list.GetItemData(selected);
    if (mode == COUNT_MODE_COUNT_UP)
        remembered = DATA_COUNT_UP;
    list.ResetContent();

    auto add = [&list](const QString& text, int64_t data) {
        const int index = list.AddString(text);
        list.SetItemData(index, data);
    };

    if (mode == COUNT_MODE_COUNT_UP)
        add(LoadResString(IDS_MODE_COUNT_UP, QStringLiteral("Count Up")), DATA_COUNT_UP);
    if (!counting || !m_pastEnd) {
        add(LoadResString(IDS_MODE_STOP, QStringLiteral("Non")), DATA_STOP);
        add(LoadResString(IDS_MODE_CONTINUE, QStringLiteral("Continue")), DATA_CONTINUE);
        add(LoadResString(IDS_MODE_REPEAT, QStringLiteral("Repeat")), DATA_REPEAT);
    } else if (mode == COUNT_MODE_COUNT_UP) {
        add(LoadResString(IDS_MODE_COUNT_DOWN, QStringLiteral("Count Down")), DATA_CONTINUE);
    } else {
        add(LoadResString(IDS_MODE_CONTINUE, QStringLiteral("Continue")), DATA_CONTINUE);
    }
    if (list.GetCount() > 0)
        add(QStringLiteral("---------"), DATA_SEPARATOR);

    AddSnoozeEntries(list);

    int select = 0;
    if (remembered) {
        for (int i = 0; i < list.GetCount(); ++i) {
            if (list.GetItemData(i) == *remembered) {
                select = i;
                break;
            }
        }
    }
    list.SetCurSel(select);
}
