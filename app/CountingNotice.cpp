// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CountingNotice.h"

#include "app/ApplicationId.h"
#include "app/ControlService.h"
#include "count/CountMode.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "panels/PanelHost.h"
#include "platform/resource/ResourceModule.h"
#include "res/ResourceIds.h"
#include "settings/DisplayFormatList.h"

#include <QDateTime>
#include <QLocale>

namespace {

// The step of the value: while counting down its minutes are told as they are reached (5:00,
// 4:00, ...) and the ten seconds of the last minute (0:50, 0:40, ...); counting up or past
// the end point, as each minute begins.
int64_t StepOf(int64_t valueS, bool countingDown)
{
    using N = CCountingNotice;
    // Whole minutes rounded down, so a new step starts as each minute begins: 0 to 59 s give 0,
    // and 60 s gives 1.
    if (!countingDown)
        return valueS / N::MINUTE_STEP_S;
    // Rounding up makes the step change exactly on the full minute: 301 s gives 6, 300 s gives 5.
    // From 60 s down the ten-second steps are negative, so they can't equal a minute's step: 60 s
    // gives -7, 50 s gives -6, 0 s gives -1.
    if (valueS > N::MINUTE_STEP_S)
        return (valueS + N::MINUTE_STEP_S - 1) / N::MINUTE_STEP_S;
    // Apart from the minutes, which are at least 2 here.
    return -1 - (valueS + N::LAST_MINUTE_STEP_S - 1) / N::LAST_MINUTE_STEP_S;
}

}  // namespace

CCountingNotice::CCountingNotice(IPanelHost& host, CDesktopNotifier& notifier)
    : m_host(host), m_notifier(notifier)
{
}

bool CCountingNotice::CanAddTime() const
{
    const CTimerCount& count = m_host.Count();
    return count.IsCountBusy(Busy::Counting) && !count.IsPastEnd() &&
           count.GetMode() != COUNT_MODE_COUNT_UP && count.GetMode() != COUNT_MODE_REPEAT;
}

// Takes a snapshot without storing it; Refresh compares it with m_told, and Show stores it once it
// has been told.
CCountingNotice::Told CCountingNotice::Now() const
{
    const CTimerCount& count = m_host.Count();
    const CTimerEngine& engine = count.Engine();
    Told told;
    told.pastEnd = count.IsPastEnd();
    told.mode = count.GetMode();
    const bool countingDown = !engine.IsCountUp() && !told.pastEnd;
    told.step = StepOf(count.GetCountValue() / 1000, countingDown);
    // In the Snooze mode there is still an alert to come after the end point has passed, so the
    // time is kept there too. In the other cases endPointMs stays 0 and Show leaves the line out.
    if (!engine.IsCountUp() && (countingDown || told.mode == COUNT_MODE_SNOOZE))
        told.endPointMs = engine.EndPointMs(count.GetSnoozeOffset());
    if (told.mode == COUNT_MODE_SNOOZE)
        told.snoozeMs = count.GetSnoozeInterval();
    told.canAdd = CanAddTime();
    return told;
}

bool CCountingNotice::Refresh(bool windowSeen)
{
    const CTimerCount& count = m_host.Count();
    const bool running = count.IsCountBusy(Busy::Counting);
    // A dismissal is forgotten only here, at a Refresh that finds no count running.
    if (!running)
        m_closedByUser = false;
    if (!m_enabled || !running || windowSeen || m_closedByUser) {
        // With nothing shown the notifier is left alone, since it may be holding an alert's
        // notice.
        if (!m_shown)
            return false;
        Withdraw();
        return true;
    }
    // The second of an end point belongs to the alert's notice, which follows at once.
    if (count.IsPastEnd() && count.GetCountValue() < 1000 && !count.Engine().IsCountUp())
        return false;
    const Told told = Now();
    // The display text is not part of the comparison, so a change in the text alone waits for the
    // next step.
    if (m_shown && told == m_told)
        return false;
    Show(told);
    return true;
}

void CCountingNotice::Show(const Told& told)
{
    QString text;
    m_host.Formats().GetDisplayText(text);
    QStringList lines{text};
    if (told.endPointMs != 0) {
        // The end point is on the boot-time clock and has to become UTC before it can be told as a
        // local time of day.
        const int64_t utcMs = m_host.Count().Engine().ToUtcMs(told.endPointMs);
        const QString time = QLocale().toString(
            QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().time(), QLocale::ShortFormat);
        lines << LoadResString(IDS_COUNTING_ENDS_AT, QStringLiteral("Ends at %s"))
                     .replace(QStringLiteral("%s"), time);
    }
    if (told.snoozeMs != 0)
        lines << LoadResString(IDS_COUNTING_SNOOZE, QStringLiteral("Snoozes every %s"))
                     .replace(QStringLiteral("%s"),
                              CControlService::FormatDuration(told.snoozeMs / 1000));

    CDesktopNotifier::Notice notice;
    notice.summary = QStringLiteral("Tavrel");
    notice.body = lines.join(QLatin1Char('\n'));
    notice.icon = ApplicationId();
    notice.desktopEntry = ApplicationId();
    notice.urgency = CDesktopNotifier::Urgency::Low;
    // A resident notification stays up after one of its actions is used, so "+1 min" can be
    // pressed repeatedly. The timeout of 0 below keeps it from expiring.
    notice.resident = true;
    notice.suppressSound = true;
    notice.timeoutMs = 0;
    // A flat list of key and label in turn; "default" is the key sent when the notification itself
    // is clicked.
    notice.actions = {
        QStringLiteral("default"), LoadResString(IDS_ACTION_SHOW, QStringLiteral("Show")),
        QStringLiteral("stop"), LoadResString(IDS_ACTION_STOP, QStringLiteral("Stop"))};
    if (told.canAdd)
        notice.actions << ACTION_ADD_MINUTE
                       << LoadResString(IDS_ACTION_ADD_MINUTE, QStringLiteral("+1 min"));
    m_notifier.Show(notice);
    m_shown = true;
    m_told = told;
}

void CCountingNotice::Withdraw()
{
    m_notifier.Withdraw();
    m_shown = false;
}

// Only the flag is cleared: calling Withdraw here would take down the notice that has just
// replaced this one. With m_shown false, a later Refresh shows the notice again even if nothing in
// it changed.
void CCountingNotice::Yield()
{
    m_shown = false;
}

void CCountingNotice::OnDismissed()
{
    // After Yield the notice on screen is another one, and closing that must not silence this one
    // for the rest of the count.
    if (m_shown)
        m_closedByUser = true;
    m_shown = false;
}

bool CCountingNotice::OnAction(const QString& key)
{
    // A known key counts as handled even when no time is added. CanAddTime is asked again because
    // the count may have moved on since the button was offered.
    if (key != ACTION_ADD_MINUTE)
        return false;
    // The count tells its change, which updates the notice with the new end point.
    if (m_shown && CanAddTime())
        m_host.Count().AddTime(ADD_MINUTE_S);
    return true;
}
