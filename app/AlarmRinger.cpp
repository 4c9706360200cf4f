// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AlarmRinger.h"

#include "app/ApplicationId.h"
#include "output/EngineOutput.h"
#include "output/SoundFailure.h"
#include "panels/SoundFailureNotice.h"
#include "panels/PanelAlarm.h"
#include "platform/clock/Clock.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "res/ResourceIds.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <ctime>

namespace {
const QString ACTION_STOP = QStringLiteral("stop");
const QString ACTION_SNOOZE = QStringLiteral("snooze");
const QString ACTION_DEFAULT = QStringLiteral("default");
// Where the system's time zone is set; a change there moves every alarm.
const QString LOCAL_TIME = QStringLiteral("/etc/localtime");
}  // namespace

CAlarmRinger::CAlarmRinger(Parts parts, CAlarmClock::ZoneSource zone)
    : m_parts(std::move(parts)), m_alarms(*m_parts.store, *m_parts.clock, std::move(zone)),
      m_notifier(QStringLiteral("Tavrel"), m_parts.busAddress)
{
    m_hwnd = RegisterWindow(this);
    connect(&m_wallTimer, &CWallClockTimer::Due, this, &CAlarmRinger::CheckNow);
    // A setting of the clock may bring an alarm due or move it: asked again either way.
    connect(&m_wallTimer, &CWallClockTimer::ClockSet, this, &CAlarmRinger::CheckNow);
    m_testTimer.setSingleShot(true);
    connect(&m_testTimer, &QTimer::timeout, this, &CAlarmRinger::CheckNow);
    connect(&m_notifier, &CDesktopNotifier::ActionInvoked, this, &CAlarmRinger::OnNoticeAction);
    connect(&m_notifier, &CDesktopNotifier::Dismissed, this, [this] { m_ringNoticeShown = false; });
    connect(&m_zoneWatch, &QFileSystemWatcher::fileChanged, this, [this] {
        // The zone is read again from the system; a file replaced by a new link is watched
        // anew.
        ::tzset();
        WatchZone();
        CheckNow();
    });
}

CAlarmRinger::~CAlarmRinger()
{
    // The notice of a ring has a Stop nobody would answer once the program has ended.
    if (m_ringNoticeShown)
        m_notifier.Withdraw();
    UnregisterWindow(m_hwnd);
}

void CAlarmRinger::WatchZone()
{
    if (m_parts.wallClock && QFileInfo::exists(LOCAL_TIME) &&
        !m_zoneWatch.files().contains(LOCAL_TIME))
        m_zoneWatch.addPath(LOCAL_TIME);
}

void CAlarmRinger::Start(QStringList* problems)
{
    m_alarms.Load(problems);
    WatchZone();
    CheckNow();
}

void CAlarmRinger::CheckNow()
{
    for (const CAlarmClock::Event& event : m_alarms.Poll()) {
        if (event.kind == CAlarmClock::Event::Kind::Ring)
            Ring(event);
        else
            TellMissed(event);
    }
    Rearm();
    if (m_parts.changed)
        m_parts.changed();
}

void CAlarmRinger::Rearm()
{
    const std::optional<CAlarmClock::Due> next = m_alarms.NextDue();
    const int64_t due = next ? next->utc : -1;
    const bool moved = due != m_armedUtc;
    m_armedUtc = due;
    if (moved && m_parts.nextDue)
        m_parts.nextDue(due);
    m_wallTimer.Stop();
    m_testTimer.stop();
    if (due < 0)
        return;
    if (m_parts.wallClock) {
        m_wallTimer.StartAt(due);
    } else {
        const int64_t waitMs = std::max<int64_t>(0, due - m_alarms.Now()) * 1000;
        m_testTimer.start(int(std::min<int64_t>(waitMs, INT32_MAX)));
    }
}

QString CAlarmRinger::NoticeText(const AlarmEntry& entry, unsigned stringId)
{
    const QString time = CPanelAlarm::TimeShown(entry.hour, entry.minute);
    const QString label = entry.label.isEmpty()
                              ? LoadResString(IDS_ALARM_DEFAULT_LABEL, QStringLiteral("Alarm"))
                              : entry.label;
    const QString fallback = stringId == IDS_ALARM_MISSED ? QStringLiteral("Missed alarm at %s: %s")
                                                          : QStringLiteral("Alarm at %s: %s");
    return CTextFormat::Format(LoadResString(stringId, fallback), {time, label});
}

void CAlarmRinger::Ring(const CAlarmClock::Event& event)
{
    const AlarmEntry* entry = m_alarms.Find(event.id);
    if (!entry)
        return;
    if (qEnvironmentVariableIsSet("TAVREL_DIAGNOSTICS"))
        QTextStream(stderr) << "tavrel: alarm " << entry->id << " rings\n";
    // The newer alert takes the sound: one playing (a count's, another alarm's) is stopped
    // first, and its end does not end the ring it belonged to (OnAlertFinished).
    const CActionRecord action =
        m_alarms.Action(entry->id, m_parts.defaults ? m_parts.defaults() : CActionRecord());
    m_playingId = entry->id;
    if (m_parts.output && m_parts.output->PlayAction(action, true, m_hwnd, true) != 0) {
        QTextStream(stderr) << "tavrel: the alarm " << entry->id << " could not be played\n";
        m_playingId.clear();
    } else if (m_parts.output) {
        m_ownAlert = m_parts.output->AlertNumber();
    }
    if (m_parts.showPanel)
        m_parts.showPanel();
    if (!m_parts.windowSeen || !m_parts.windowSeen())
        ShowRingNotice(*entry);
}

void CAlarmRinger::ShowRingNotice(const AlarmEntry& entry)
{
    CDesktopNotifier::Notice notice;
    notice.summary = QStringLiteral("Tavrel");
    notice.body = NoticeText(entry, IDS_ALARM_RINGS);
    notice.icon = ApplicationId();
    notice.desktopEntry = ApplicationId();
    notice.urgency = CDesktopNotifier::Urgency::Critical;
    notice.resident = true;
    notice.timeoutMs = 0;
    notice.actions = {ACTION_DEFAULT, LoadResString(IDS_ACTION_SHOW, QStringLiteral("Show")),
                      ACTION_STOP,    LoadResString(IDS_ACTION_STOP, QStringLiteral("Stop")),
                      ACTION_SNOOZE,  LoadResString(IDS_ACTION_SNOOZE, QStringLiteral("Snooze"))};
    m_notifier.Show(notice);
    m_ringNoticeShown = true;
}

void CAlarmRinger::TellMissed(const CAlarmClock::Event& event)
{
    const AlarmEntry* entry = m_alarms.Find(event.id);
    if (!entry)
        return;
    // Told whether or not the window is seen: nothing rang for it.
    QTextStream(stderr) << "tavrel: " << NoticeText(*entry, IDS_ALARM_MISSED) << "\n";
    CDesktopNotifier::Notice notice;
    notice.summary = QStringLiteral("Tavrel");
    notice.body = NoticeText(*entry, IDS_ALARM_MISSED);
    if (!m_soundFailure.isEmpty())
        notice.body += QStringLiteral("\n") + m_soundFailure;
    notice.icon = ApplicationId();
    notice.desktopEntry = ApplicationId();
    notice.urgency = CDesktopNotifier::Urgency::Low;
    notice.suppressSound = true;
    notice.timeoutMs = 0;
    notice.actions = {ACTION_DEFAULT, LoadResString(IDS_ACTION_SHOW, QStringLiteral("Show"))};
    m_notifier.Show(notice);
    m_ringNoticeShown = false;
}

bool CAlarmRinger::Answer(const QString& id, AlarmAnswer answer)
{
    const QStringList ringing = id.isEmpty() ? m_alarms.Ringing() : QStringList{id};
    bool any = false;
    for (const QString& one : ringing) {
        if (!m_alarms.IsRinging(one))
            continue;
        any = true;
        if (answer == AlarmAnswer::Snooze)
            m_alarms.Snooze(one);
        else
            m_alarms.Stop(one);
        // Only this ring's own sound is stopped: an alert of the count that took the sound
        // plays on.
        if (one == m_playingId) {
            m_playingId.clear();
            if (m_parts.output && m_parts.output->IsOutputActive() &&
                m_parts.output->AlertNumber() == m_ownAlert)
                m_parts.output->StopOutput();
        }
    }
    if (!any)
        return false;
    if (m_alarms.Ringing().isEmpty() && m_ringNoticeShown) {
        m_notifier.Withdraw();
        m_ringNoticeShown = false;
    }
    Rearm();
    if (m_parts.changed)
        m_parts.changed();
    return true;
}

LRESULT CAlarmRinger::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_ACTION_FINISHED)
        return 0;
    // An alarm whose chosen sound could not play (a file gone since) rang the built-in one
    // or nothing: the user learns which and why, on stderr and in the notice left behind.
    const auto* replacement = wParam == SOUND_FAILURE_REPLACED
                                  ? reinterpret_cast<const SoundReplacement*>(lParam)
                                  : nullptr;
    m_soundFailure = SoundFailureText(uint32_t(wParam), replacement);
    if (!m_soundFailure.isEmpty())
        QTextStream(stderr) << "tavrel: "
                            << QString(m_soundFailure).replace(QLatin1Char('\n'), QLatin1Char(' '))
                            << "\n";
    OnAlertFinished();
    m_soundFailure.clear();
    return 0;
}

void CAlarmRinger::OnAlertFinished()
{
    // The end of an alert that a newer one replaced arrives while the newer one plays: the
    // ring stays until it is answered.
    if (m_playingId.isEmpty() || (m_parts.output && m_parts.output->IsOutputActive()))
        return;
    m_playingId.clear();
    // Nobody answered: the rings end, and a notice shown for them turns into the missed one.
    const QStringList ringing = m_alarms.Ringing();
    const bool noticed = m_ringNoticeShown;
    for (const QString& id : ringing) {
        const AlarmEntry* entry = m_alarms.Find(id);
        m_alarms.Stop(id);
        if (noticed && entry)
            TellMissed({CAlarmClock::Event::Kind::Missed, id, 0});
    }
    Rearm();
    if (m_parts.changed)
        m_parts.changed();
}

void CAlarmRinger::OnNoticeAction(const QString& key, const QString& token)
{
    if (key == ACTION_STOP || key == ACTION_SNOOZE) {
        Answer(QString(), key == ACTION_SNOOZE ? AlarmAnswer::Snooze : AlarmAnswer::Stop);
        m_notifier.Withdraw();
        m_ringNoticeShown = false;
        emit Answered();
        return;
    }
    if (key == ACTION_DEFAULT) {
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        if (m_parts.showPanel)
            m_parts.showPanel();
        m_notifier.Withdraw();
        m_ringNoticeShown = false;
    }
}
