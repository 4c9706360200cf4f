// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AlertNotifications.h"

#include "app/ApplicationId.h"
#include "count/CountMode.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "panels/PanelBase.h"
#include "platform/clock/Clock.h"
#include "platform/resource/ResourceModule.h"
#include "settings/DisplayFormatList.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Turns the alert events of a count into desktop notices, and the buttons pressed on those notices
// back into commands for the count and its window. One notifier carries the alert, missed and
// counting notices. m_state tells whether an alert or a missed notice holds it, and the counting
// notice is refreshed only while that is None. Lines about phones or a failed sound are kept in
// members when they are reported and added when a notice is built, so they must arrive before the
// Ended event, which clears them. The handler hears a notice's id when it changes, and 0 once it
// is to be forgotten.
CAlertNotifications::CAlertNotifications(IPanelHost& host, const QString& busAddress)
    : m_host(host), m_notifier(QStringLiteral("Tavrel"), busAddress)
{
    connect(&m_notifier, &CDesktopNotifier::ActionInvoked, this,
            &CAlertNotifications::OnActionInvoked);
    // Closed by the user is answered: nothing is left behind for it.
    connect(&m_notifier, &CDesktopNotifier::Dismissed, this, [this] {
        // The signal does not say which kind of notice was closed, so the counting notice, the
        // state and the told id are all reset together.
        m_counting.OnDismissed();
        m_state = State::None;
        ForgetAlertNotice();
    });
    // A missed notice is told as 0, so its id is not kept for withdrawal at the next start.
    connect(&m_notifier, &CDesktopNotifier::IdGiven, this, [this](uint id) {
        TellNoticeId(m_state == State::Alerting || m_counting.IsShown() ? id : 0);
    });
    // The counting notice is for a window that is not the active one.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this] { RefreshCounting(); });
    // The bus is reached a while after the start: neither the first paint nor an end point
    // waits for the bus daemon's answer to the connection.
    QTimer::singleShot(PREPARE_DELAY_MS, this, [this] { m_notifier.Prepare(); });
}

// A counting notice is withdrawn as well, since its count ends with the program. State::Missed
// fails both tests, which is what leaves a missed notice standing.
CAlertNotifications::~CAlertNotifications()
{
    if (m_state == State::Alerting || m_counting.IsShown())
        m_notifier.Withdraw();
}

// The present id is not replayed to a new handler; it hears from the next change on.
void CAlertNotifications::SetAlertNoticeHandler(std::function<void(uint id)> handler)
{
    m_alertNoticeHandler = std::move(handler);
}

void CAlertNotifications::ForgetAlertNotice()
{
    TellNoticeId(0);
}

void CAlertNotifications::TellNoticeId(uint id)
{
    // A notice updated in place keeps its id: the store is written only when it changes.
    if (id == m_toldNoticeId)
        return;
    // Stored before the call, and even without a handler. Ids of 7, 7 and 0 in turn reach the
    // handler as 7 and 0.
    m_toldNoticeId = id;
    if (m_alertNoticeHandler)
        m_alertNoticeHandler(id);
}

void CAlertNotifications::SetCountingNoticeEnabled(bool enabled)
{
    m_counting.SetEnabled(enabled);
    RefreshCounting();
}

void CAlertNotifications::OnDisplayShown()
{
    RefreshCounting();
}

void CAlertNotifications::RefreshCounting()
{
    // While the notice of an alert is up, it stays.
    if (m_state != State::None)
        return;
    // The id is dropped only when the refresh reports true and leaves no counting notice up;
    // otherwise the stored id still belongs to a visible notice.
    if (m_counting.Refresh(IsWindowSeen()) && !m_counting.IsShown())
        ForgetAlertNotice();
}

void CAlertNotifications::WithdrawLeftOver(uint id)
{
    m_notifier.WithdrawId(id);
}

// Asked when the notice is built, to offer Snooze, and again when Snooze is pressed, because the
// count may have stopped or changed mode in between.
bool CAlertNotifications::IsSnoozing() const
{
    const CTimerCount& count = m_host.Count();
    return count.Engine().IsRunning() && count.GetMode() == COUNT_MODE_SNOOZE &&
           count.GetSnoozeInterval() > 0;
}

// A visible window without the focus counts as unseen, so an alert behind another window still
// gets its notice. A missing frame is unseen too.
bool CAlertNotifications::IsWindowSeen() const
{
    const QWidget* frame = m_host.Frame();
    return frame && frame->isVisible() && !frame->isMinimized() && frame->isActiveWindow();
}

void CAlertNotifications::OnAlertEvent(AlertEvent event)
{
    switch (event) {
    case AlertEvent::Started:
        // The window itself shows the alert, so an older alert's notice is taken down. A missed
        // notice stays, as it tells of a different alert.
        if (IsWindowSeen()) {
            if (m_state == State::Alerting) {
                m_notifier.Withdraw();
        ForgetAlertNotice();
                m_state = State::None;
            }
            return;
        }
        ShowAlert();
        return;
    case AlertEvent::StoppedByUser:
        m_phones.clear();
        m_replaced.clear();
        if (m_state == State::Alerting) {
            m_notifier.Withdraw();
        ForgetAlertNotice();
            m_state = State::None;
        }
        return;
    case AlertEvent::Ended:
        // The end of an alert that a newer one replaced arrives while the newer one plays.
        if (m_state == State::Alerting && !m_host.Count().Engine().IsOutputActive()) {
            // With a silent failure the state stays Alerting, so Stop on the renewed notice still
            // works.
            if (m_soundSilent && !m_soundFailure.isEmpty())
                ShowAlert(m_soundFailure);
            else
                ShowMissed();
        }
        // Cleared only after the notices above have read them, so that the next alert does not
        // inherit this one's lines.
        m_soundFailure.clear();
        m_soundSilent = false;
        m_phones.clear();
        m_replaced.clear();
        return;
    case AlertEvent::Missed:
        // Told whether or not the window is seen: nothing rang for it.
        ShowMissedEndPoint();
        return;
    }
}

void CAlertNotifications::OnPhonesReached(const QStringList& names, bool rung)
{
    // Names "A" and "B" that were rung give "Rang A, B" with the fallback text. The line is kept
    // even when no notice is up, and the next ShowAlert adds it.
    m_phones = LoadResString(rung ? IDS_PHONES_RUNG : IDS_PHONES_PINGED,
                             rung ? QStringLiteral("Rang %s") : QStringLiteral("Pinged %s"))
                   .replace(QStringLiteral("%s"), names.join(QStringLiteral(", ")));
    if (m_state == State::Alerting)
        ShowAlert(QString(), true);
}

void CAlertNotifications::OnSoundReplaced(const QString& text)
{
    m_replaced = text;
    if (m_state == State::Alerting)
        ShowAlert(QString(), true);
}

void CAlertNotifications::ShowAlert(const QString& failure, bool again)
{
    m_counting.Yield();
    QString text;
    m_host.Formats().GetDisplayText(text);
    if (!failure.isEmpty())
        text += QStringLiteral("\n") + failure;
    else if (!again)
        m_alertUtc = m_host.Count().Engine().Clock().NowUtcSeconds();
    // Left out when a failure is given, so the body holds at most one line about the sound.
    if (failure.isEmpty() && !m_replaced.isEmpty())
        text += QStringLiteral("\n") + m_replaced;
    if (!m_phones.isEmpty())
        text += QStringLiteral("\n") + m_phones;

    CDesktopNotifier::Notice notice;
    notice.summary = QStringLiteral("Tavrel");
    notice.body = text;
    notice.icon = ApplicationId();
    notice.desktopEntry = ApplicationId();
    notice.urgency = CDesktopNotifier::Urgency::Critical;
    // A resident notice outlives a press on its buttons, which is why OnActionInvoked withdraws it
    // itself. A timeout of 0 keeps it from expiring.
    notice.resident = true;
    notice.timeoutMs = 0;
    // A flat list of key and label pairs: keep the order, and append both halves together, as
    // Snooze does below.
    notice.actions = {ACTION_DEFAULT, LoadResString(IDS_ACTION_SHOW, QStringLiteral("Show")),
                      ACTION_STOP, LoadResString(IDS_ACTION_STOP, QStringLiteral("Stop"))};
    if (IsSnoozing())
        notice.actions << ACTION_SNOOZE
                       << LoadResString(IDS_ACTION_SNOOZE, QStringLiteral("Snooze"));
    m_notifier.Show(notice);
    m_state = State::Alerting;
}

void CAlertNotifications::ShowMissed()
{
    m_counting.Yield();
    // m_alertUtc is in seconds: 27000 reads as 07:30 where local time is UTC.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(m_alertUtc).toLocalTime();
    const QString time = QLocale().toString(at.time(), QLocale::ShortFormat);
    CDesktopNotifier::Notice notice;
    notice.summary = QStringLiteral("Tavrel");
    notice.body = LoadResString(IDS_MISSED, QStringLiteral("Missed alert at %s"))
                      .replace(QStringLiteral("%s"), time);
    if (!m_soundFailure.isEmpty())
        notice.body += QStringLiteral("\n") + m_soundFailure;
    notice.icon = ApplicationId();
    notice.desktopEntry = ApplicationId();
    notice.urgency = CDesktopNotifier::Urgency::Low;
    notice.suppressSound = true;
    notice.timeoutMs = 0;
    notice.actions = {ACTION_DEFAULT, LoadResString(IDS_ACTION_SHOW, QStringLiteral("Show"))};
    m_notifier.Show(notice);
    m_state = State::Missed;
}

void CAlertNotifications::ShowMissedEndPoint()
{
    m_counting.Yield();
    CDesktopNotifier::Notice notice;
    notice.summary = QStringLiteral("Tavrel");
    notice.body = m_host.Count().MissedText(m_host.Count().Engine().Clock().NowUtcMs());
    notice.icon = ApplicationId();
    notice.desktopEntry = ApplicationId();
    notice.urgency = CDesktopNotifier::Urgency::Low;
    notice.suppressSound = true;
    notice.timeoutMs = 0;
    notice.actions = {ACTION_DEFAULT, LoadResString(IDS_ACTION_SHOW, QStringLiteral("Show"))};
    m_notifier.Show(notice);
    m_state = State::Missed;
}

void CAlertNotifications::OnActionInvoked(const QString& key, const QString& token)
{
    // The counting notice shares this notifier, so its keys arrive here too and it gets the first
    // look at them.
    if (m_counting.OnAction(key))
        return;
    if (key == ACTION_STOP) {
        // What the panel's Stop does; the panel then tells of the stop, which withdraws the
        // notice.
        auto* panel = dynamic_cast<CPanelBase*>(m_host.CurrentPanel());
        // If the count has already gone idle, no command is sent and the notice is merely taken
        // down.
        if (m_host.Count().IsCountBusy(Busy::CountingOrPlaying)) {
            if (panel)
                panel->OnCommand(ID_START_STOP);
            else
                m_host.Count().StopCount(AlertOnStop::End);
        }
        // Still Alerting here means that no stop event has withdrawn the notice yet, as can happen
        // without a panel.
        if (m_state == State::Alerting) {
            m_notifier.Withdraw();
        ForgetAlertNotice();
            m_state = State::None;
        }
        return;
    }
    if (key == ACTION_SNOOZE) {
        // The count runs on to its next snooze alert, which is told again.
        if (IsSnoozing())
            m_host.Count().Engine().StopOutput();
        m_notifier.Withdraw();
        ForgetAlertNotice();
        m_state = State::None;
        return;
    }
    if (key == ACTION_DEFAULT) {
        // The compositor lets the window come forward with the token the server was given.
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        // Called after the token is in the environment, where it has to be when the window asks to
        // be activated.
        m_host.BringFrameToFront();
        m_counting.Yield();
        m_notifier.Withdraw();
        ForgetAlertNotice();
        m_state = State::None;
    }
}
