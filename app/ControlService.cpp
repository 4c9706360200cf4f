// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ControlService.h"

#include "settings/AlarmClock.h"
#include "settings/AlarmTime.h"

#include "app/ApplicationId.h"
#include "count/CountMode.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "panels/PanelBase.h"
#include "panels/PanelHost.h"
#include "platform/power/SessionBus.h"
#include "platform/resource/ResourceModule.h"
#include "platform/window/Window.h"
#include "settings/DisplayFormatList.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Holds the same string as ERROR_INVALID_ARGS in the header. Start and AddTime refuse with this
// constant and ParseAlarm with that one, so a change to either has to be made to both.
const QString INVALID_ARGS = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString LIMITS_EXCEEDED = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
// RequestName: fail rather than wait in the queue for a name another process holds.
constexpr uint NAME_FLAG_DO_NOT_QUEUE = 4;

}  // namespace

// QDBusConnection has no default constructor, so m_bus starts on a name with no open connection.
// isConnected is then false until Publish succeeds, which keeps OnDisplayShown silent before that.
CControlService::CControlService(IPanelHost& host, QObject* parent)
    : QObject(parent), m_host(host), m_bus(QString())
{
    RegisterAlarmBusTypes();
    // Admit measures every request against this clock, and an elapsed timer gives no valid reading
    // before it is started.
    m_clock.start();
}

CControlService::~CControlService()
{
    // Only a connection opened by address has a name kept here. The session bus connection is
    // shared by the whole process, so it is left open.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void CControlService::Publish(const QString& busAddress)
{
    // A second call once connected does nothing. After a failed connection the call can be
    // repeated.
    if (m_bus.isConnected())
        return;
    if (!busAddress.isEmpty()) {
        // connectToBus returns the existing connection when the name is already in use. The
        // object's address in hexadecimal keeps two services in one process apart.
        m_connectionName = QStringLiteral("tavrel-control-%1").arg(quintptr(this), 0, 16);
        m_bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    } else if (SessionBus::IsAvailable()) {
        m_bus = QDBusConnection::sessionBus();
    }
    if (!m_bus.isConnected())
        return;
    // Records the present state as already told, so the first OnDisplayShown reports only what has
    // changed since. This comes before the object is registered, when no caller can have read
    // anything yet.
    m_running = IsRunning();
    m_mode = Mode();
    m_value = Value();
    m_text = DisplayText();
    m_status = ComposeStatus(m_text, &m_statusClass);
    m_alerts = m_host.Count().Engine().GetAlertsPlayed();
    // Exports the members marked Q_SCRIPTABLE and the properties, so the private slot for name
    // changes stays off the bus. The object is registered before the name is requested: a client
    // that sees the name appear finds the object in place.
    m_bus.registerObject(OBJECT_PATH, this, QDBusConnection::ExportScriptableContents);
    // Asked without waiting: the name is ours once the bus daemon has read the request, and
    // nobody else can hold it while this process holds the single-instance lock.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    call << ApplicationId() << NAME_FLAG_DO_NOT_QUEUE;
    m_bus.send(call);
}

// Only stores the handler. It is not told of followers that are already there, so set it before
// the first one can arrive.
void CControlService::SetFollowedHandler(std::function<void(bool followed)> changed)
{
    m_followedChanged = std::move(changed);
}

void CControlService::AddFollower(const QString& busName)
{
    if (busName.isEmpty() || m_followers.contains(busName))
        return;
    m_followers.insert(busName);
    // A name already in the set has returned above, so a size of 1 here means the set has just
    // gone from empty to one.
    if (m_followers.size() == 1 && m_followedChanged)
        m_followedChanged(true);
}

void CControlService::RemoveFollower(const QString& busName)
{
    // OnNameOwnerChanged passes every name that leaves the bus, followers or not. Without this
    // return, each stranger leaving while nobody follows would tell the handler false again.
    if (!m_followers.remove(busName))
        return;
    if (m_followers.isEmpty() && m_followedChanged)
        m_followedChanged(false);
}

void CControlService::Follow()
{
    // The follower is known by the sender of the D-Bus message, so a call from inside the program
    // has nobody to add.
    if (!calledFromDBus() || !Admit())
        return;
    // One subscription serves all followers and stays for the life of the service. If connect
    // fails the flag stays false, and the next Follow tries again. The subscription is requested
    // before the question below is sent, so a caller that leaves is caught either by the signal or
    // by the answer.
    if (!m_watchingNames) {
        m_watchingNames = m_bus.connect(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
            SLOT(OnNameOwnerChanged(QString, QString, QString)));
    }
    const QString caller = message().service();
    // A repeated Follow ends here without another question to the bus daemon, though it has
    // already cost the caller one request.
    if (m_followers.contains(caller))
        return;
    AddFollower(caller);
    // A caller that left before the watch on names began is never told of by it: the bus
    // daemon is asked, without waiting for its answer here.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << caller;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    // With this as context, the lambda cannot run after the service is destroyed. The watcher is
    // also its child, so one still waiting is deleted with it.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, caller](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<bool> reply = *call;
                // Only a definite "no owner" removes the follower. An error reply says nothing
                // about the caller, so it stays until its name leaves the bus.
                if (reply.isValid() && !reply.value())
                    RemoveFollower(caller);
                // The watcher is still emitting finished at this point, so it may not be deleted
                // directly.
                call->deleteLater();
            });
}

void CControlService::OnNameOwnerChanged(const QString& name, const QString&,
                                         const QString& newOwner)
{
    // An empty new owner means the name has left the bus. Names that gain an owner or pass to
    // another one arrive here too and are ignored.
    if (newOwner.isEmpty()) {
        RemoveFollower(name);
        // The bus daemon does not hand out a unique name twice, so the budget kept for this one is
        // of no more use. Before the first Follow no names are watched, and old entries go only
        // through the pruning in Admit.
        m_callers.remove(name);
    }
}

void CControlService::CatchUp()
{
    CTimerEngine& engine = m_host.Count().Engine();
    // The tick goes through the owner's WM_TIMER handling, as one from the timer does, so display
    // and alerts follow the usual path. It is sent and not posted because the callers read the
    // state on the very next line.
    if (engine.IsUpdateDue() && engine.GetTickTimerId() != 0)
        ::SendMessage(engine.GetOwner(), WM_TIMER, engine.GetTickTimerId(), 0);
}

bool CControlService::IsRunning()
{
    CatchUp();
    return m_host.Count().IsCountBusy(Busy::Counting);
}

uint CControlService::Mode()
{
    CatchUp();
    return m_host.Count().GetMode();
}

uint CControlService::Value()
{
    CatchUp();
    // Milliseconds to whole seconds, rounded down: 59999 becomes 59.
    return m_host.Count().GetCountValue() / 1000;
}

QString CControlService::DisplayText()
{
    CatchUp();
    QString text;
    m_host.Formats().GetDisplayText(text);
    return text;
}

QString CControlService::StatusJson()
{
    CatchUp();
    QString text;
    m_host.Formats().GetDisplayText(text);
    return ComposeStatus(text);
}

// Reads the state without CatchUp because OnDisplayShown calls it too, and a catch-up there could
// tick the count from inside the handling of a tick. StatusJson does its catch-up before calling.
QString CControlService::ComposeStatus(const QString& text, QString* stateOut) const
{
    const CTimerCount& count = m_host.Count();
    const CTimerEngine& engine = count.Engine();
    const bool running = count.IsCountBusy(Busy::Counting);
    QString line = text;
    // The pair is replaced first, so that a CR LF becomes one space and not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));

    QString state;
    QString tooltip;
    // A value of -1 set below means "work it out from the time left" at the end; 0 stays for idle
    // and for an ordinary count up.
    int percentage = 0;
    // The engine keeps its points in time on a boot-based clock. They are converted to UTC, then
    // to local time, and written in the short form of the user's locale.
    const auto wallTime = [&engine](int64_t bootMs) {
        return QLocale().toString(
            QDateTime::fromMSecsSinceEpoch(engine.ToUtcMs(bootMs)).toLocalTime().time(),
            QLocale::ShortFormat);
    };
    // Tested first because an alert can play both while a count runs and after it has stopped.
    // Either would otherwise show as over, counting or idle.
    if (engine.IsOutputActive()) {
        state = QStringLiteral("ringing");
        tooltip = QStringLiteral("Tavrel rings");
        percentage = running && !count.IsPastEnd() ? -1 : 100;
    } else if (!running) {
        state = QStringLiteral("idle");
        tooltip = QStringLiteral("No count runs");
    } else if (count.IsPastEnd()) {
        state = QStringLiteral("over");
        tooltip = QStringLiteral("Over time since %1").arg(wallTime(engine.EndPointMs()));
        percentage = 100;
    } else {
        state = QStringLiteral("counting");
        if (engine.IsCountUp()) {
            tooltip = QStringLiteral("Counting up since %1").arg(wallTime(engine.GetReference()));
        } else {
            // The resource text marks its gap with %s, which QString::arg does not fill, hence the
            // replace.
            tooltip = LoadResString(IDS_COUNTING_ENDS_AT, QStringLiteral("Ends at %s"))
                          .replace(QStringLiteral("%s"), wallTime(engine.EndPointMs()));
            percentage = -1;
        }
    }
    // A check point's alert rings before the end point: the part that has run still shows.
    if (percentage < 0) {
        // At least 1, so that a duration of 0 does not divide by zero.
        const int64_t lengthS = std::max<int64_t>(engine.GetDuration(), 1);
        const int64_t leftS = count.GetCountValue() / 1000;
        // With 75 s left of 300 s, 100 - 7500 / 300 gives 75. When more time is left than the set
        // length, say 360 s of 300 s, the sum gives -20 and the clamp makes it 0.
        percentage = int(std::clamp<int64_t>(100 - leftS * 100 / lengthS, 0, 100));
    }
    if (stateOut)
        *stateOut = state;
    QJsonObject status;
    status.insert(QStringLiteral("text"), line);
    status.insert(QStringLiteral("tooltip"), tooltip);
    status.insert(QStringLiteral("class"), state);
    status.insert(QStringLiteral("percentage"), percentage);
    // The compact form has no line breaks, which keeps the object on one line for readers that
    // take one status per line.
    return QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact));
}

// The result is always false, so a method returning bool can return this call directly. Once the
// error reply is sent, Qt does not send the method's own return value to the bus caller; a caller
// inside the program sees only that value. One call may send one error only, so each method
// returns right after refusing.
bool CControlService::Refuse(const QString& name, const QString& text)
{
    if (calledFromDBus())
        sendErrorReply(name, text);
    return false;
}

bool CControlService::Admit()
{
    const int64_t now = m_clock.elapsed();
    const QString caller = calledFromDBus() ? message().service() : QString();
    // Pruning comes before the lookup below, since removing entries could invalidate the reference
    // taken there. It may drop the present caller's own entry, which is then made anew with a full
    // budget.
    if (m_callers.size() > CALLERS_KEPT) {
        // A caller idle long enough has its whole budget again, as a new one would.
        const int64_t refill = int64_t(REQUEST_BURST) * 1000 / REQUESTS_PER_SECOND;
        m_callers.removeIf(
            [now, refill](const auto& entry) { return now - entry.value().lastMs > refill; });
    }
    // An unknown caller gets an entry with a full budget here. Calls from inside the program share
    // the entry with the empty name.
    Caller& entry = m_callers[caller];
    // Set for refused requests as well, so a caller that keeps flooding never looks idle and
    // cannot regain its budget through the pruning.
    entry.lastMs = now;
    if (entry.limiter.Allow(now))
        return true;
    return Refuse(LIMITS_EXCEEDED, QStringLiteral("Too many requests; try again in a moment."));
}

// Checks the values first, then the state of the count, then what the panel offers. Admit comes
// last, just before the start, so a request refused earlier uses up none of the caller's budget.
void CControlService::Start(qlonglong seconds, uint mode, qlonglong snoozeSeconds)
{
    // Must come before the conversion to 32-bit milliseconds at the end: 4294967 s is 4294967000
    // ms and still fits below 2^32, while one second more would wrap to a very short count.
    if (seconds < 0 || seconds > MAX_DURATION_S) {
        Refuse(INVALID_ARGS, QStringLiteral("The duration must be 0 to %1 s (%2).")
                                 .arg(MAX_DURATION_S)
                                 .arg(FormatDuration(MAX_DURATION_S)));
        return;
    }
    if (mode > COUNT_MODE_LAST) {
        Refuse(INVALID_ARGS, QStringLiteral("The mode must be 0 Stop, 1 Continue, 2 Repeat, "
                                            "3 Count Up or 4 Snooze."));
        return;
    }
    if (seconds == 0 && mode != COUNT_MODE_COUNT_UP) {
        Refuse(INVALID_ARGS, QStringLiteral("Only Count Up starts from a duration of 0."));
        return;
    }
    // After this check a snooze interval other than 0 can only belong to the Snooze mode.
    if (mode != COUNT_MODE_SNOOZE && snoozeSeconds != 0) {
        Refuse(INVALID_ARGS, QStringLiteral("A snooze interval is given in the Snooze mode only."));
        return;
    }
    if (snoozeSeconds < 0 || snoozeSeconds > MAX_DURATION_S) {
        Refuse(INVALID_ARGS,
               QStringLiteral("The snooze interval must be 0 to %1 s.").arg(MAX_DURATION_S));
        return;
    }
    if (m_host.Count().IsCountBusy(Busy::CountingOrPlaying)) {
        Refuse(ERROR_BUSY, QStringLiteral("A count runs or an alert plays; stop it first."));
        return;
    }
    // An open dialog may be about to apply settings to the count, as its OK does only while
    // no count runs.
    if (QApplication::activeModalWidget()) {
        Refuse(ERROR_BUSY, QStringLiteral("A dialog is open in Tavrel; close it first."));
        return;
    }
    // Null when the current panel is of a kind that does not derive from CPanelBase, as well as
    // when there is none.
    auto* panel = dynamic_cast<CPanelBase*>(m_host.CurrentPanel());
    if (!panel) {
        Refuse(ERROR_NOT_COUNTING,
               QStringLiteral("The panel shown does not count; show the Simple or 10 Key panel."));
        return;
    }
    // Cannot wrap, as the range of snoozeSeconds was checked above. In the other modes the value
    // is 0.
    uint32_t snoozeMs = uint32_t(snoozeSeconds) * 1000;
    if (mode == COUNT_MODE_SNOOZE) {
        const std::vector<uint32_t> offered = panel->SnoozeIntervals();
        // Has to precede front() below, which is undefined on an empty list.
        if (offered.empty()) {
            Refuse(INVALID_ARGS, QStringLiteral("The After Countdown list offers no snooze."));
            return;
        }
        if (snoozeMs == 0)
            snoozeMs = offered.front();
        if (std::find(offered.begin(), offered.end(), snoozeMs) == offered.end()) {
            QStringList names;
            // The list is in milliseconds and FormatDuration takes seconds: 300000 is named
            // "5:00".
            for (const uint32_t interval : offered)
                names << FormatDuration(interval / 1000);
            Refuse(INVALID_ARGS,
                   QStringLiteral("The snooze interval must be one the After Countdown list "
                                  "offers: %1.")
                       .arg(names.join(QStringLiteral(", "))));
            return;
        }
    }
    if (!Admit())
        return;
    if (!panel->StartWith(uint32_t(seconds) * 1000, mode, snoozeMs))
        Refuse(ERROR_FAILED, QStringLiteral("The count did not start."));
}

bool CControlService::Stop()
{
    // With nothing to stop, the caller gets a plain false, with no error and no cost to its
    // budget. A false because of too many requests does come with an error.
    if (!m_host.Count().IsCountBusy(Busy::CountingOrPlaying) || !Admit())
        return false;
    // Goes through the panel when it is one that counts, so the panel handles the stop itself.
    // With another panel shown the count is stopped directly, and Stop works where Start and Clear
    // are refused.
    if (auto* panel = dynamic_cast<CPanelBase*>(m_host.CurrentPanel()))
        panel->OnCommand(ID_START_STOP);
    else
        m_host.Count().StopCount(AlertOnStop::End);
    return true;
}

qlonglong CControlService::AddTime(qlonglong seconds)
{
    if (seconds < -MAX_DURATION_S || seconds > MAX_DURATION_S) {
        Refuse(INVALID_ARGS, QStringLiteral("The time to add must be -%1 to %1 s (%2).")
                                 .arg(MAX_DURATION_S)
                                 .arg(FormatDuration(MAX_DURATION_S)));
        return -1;
    }
    CTimerCount& count = m_host.Count();
    // Comes before the checks, so that a count whose end point passed since the last tick is seen
    // as past it and not given more time.
    CatchUp();
    if (!count.IsCountBusy(Busy::Counting)) {
        Refuse(ERROR_NOT_COUNTING, QStringLiteral("No count runs; start one first."));
        return -1;
    }
    if (count.IsPastEnd()) {
        Refuse(ERROR_NOT_COUNTING,
               QStringLiteral("The count is past its end point; time can be added before it."));
        return -1;
    }
    if (count.GetMode() == COUNT_MODE_COUNT_UP || count.GetMode() == COUNT_MODE_REPEAT) {
        Refuse(ERROR_NOT_COUNTING,
               QStringLiteral("Time can be added to a count down in the Stop, Continue or "
                              "Snooze mode only."));
        return -1;
    }
    if (!Admit())
        return -1;
    const int64_t left = count.AddTime(seconds);
    // The count can still turn down the time after the checks above, which it tells by a negative
    // result. That becomes an error here, so a bus caller never takes it for seconds left.
    if (left < 0)
        Refuse(ERROR_NOT_COUNTING, QStringLiteral("The count has reached its end point."));
    return left;
}

void CControlService::Clear()
{
    if (m_host.Count().IsCountBusy(Busy::CountingOrPlaying)) {
        Refuse(ERROR_BUSY, QStringLiteral("A count runs or an alert plays; stop it first."));
        return;
    }
    auto* panel = dynamic_cast<CPanelBase*>(m_host.CurrentPanel());
    if (!panel) {
        Refuse(ERROR_NOT_COUNTING, QStringLiteral("The panel shown does not count."));
        return;
    }
    if (!Admit())
        return;
    panel->OnCommand(CPanelBase::IDC_CLEAR);
}

// Compares the state with what was told last, and either returns with the differences left
// standing or sends them all. It does not catch up, since it is called for a text that was just
// shown.
void CControlService::OnDisplayShown()
{
    if (!m_bus.isConnected())
        return;
    CTimerCount& count = m_host.Count();
    const bool running = count.IsCountBusy(Busy::Counting);
    const uint mode = count.GetMode();
    const uint value = count.GetCountValue() / 1000;
    QString text;
    m_host.Formats().GetDisplayText(text);
    const uint32_t alerts = count.Engine().GetAlertsPlayed();
    // Without a follower only what a listener cannot work out goes out; the rest waits for
    // the next signal, or is read when wanted.
    QString state;
    // Composed before the decision below because the class is part of it.
    const QString status = ComposeStatus(text, &state);
    // A bar shows an alert that begins or ends at once, whoever follows.
    const bool classChanged = state != m_statusClass;
    // Stored even when nothing is sent. The other remembered values stay as they are on the early
    // return, so their changes add up and go out with the next signal.
    m_statusClass = state;
    // The minute is compared with that of the value last told: from 125 to 120 both give 2 and
    // nothing goes out, and at 119 the result is 1 and a signal follows.
    if (!IsFollowed() && running == m_running && mode == m_mode && alerts == m_alerts &&
        value / 60 == m_value / 60 && !classChanged)
        return;
    // Not a property, so it is in no signal itself; a new count of alerts only lets the pending
    // changes out.
    m_alerts = alerts;
    QVariantMap changed;
    // Updates the remembered value and adds the property to the map only if the two differ, so the
    // signal carries nothing that listeners already have.
    const auto note = [&changed](const char* name, auto& told, auto now) {
        if (told != now) {
            told = now;
            changed.insert(QLatin1String(name), QVariant::fromValue(now));
        }
    };
    note("Running", m_running, running);
    note("Mode", m_mode, mode);
    note("Value", m_value, value);
    // Has to be taken before the next line, which overwrites m_text.
    const bool textChanged = text != m_text;
    note("DisplayText", m_text, text);
    if (!changed.isEmpty())
        EmitPropertiesChanged(changed);
    if (textChanged)
        emit DisplayTextChanged(text);
    // Separate from the text, since the class, tooltip or percentage can change while the text
    // stays the same.
    if (status != m_status) {
        m_status = status;
        emit StatusJsonChanged(status);
    }
}

// Qt D-Bus does not send PropertiesChanged for exported properties by itself, so the signal is
// built by hand.
void CControlService::EmitPropertiesChanged(const QVariantMap& changed)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(OBJECT_PATH, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments the standard signal expects: the interface, the changed values, and the names
    // of properties changed without a value, of which there are none. The first must match the
    // interface name in Q_CLASSINFO, or listeners will not relate the signal to this interface.
    signal << ApplicationId() << changed << QStringList();
    m_bus.send(signal);
}

// Null means the error has already been sent, so callers return without refusing again.
CAlarmClock* CControlService::AlarmsFor(bool change)
{
    CAlarmClock* alarms = m_host.Alarms();
    if (!alarms) {
        Refuse(ERROR_FAILED, QStringLiteral("Tavrel keeps no alarms yet; try again shortly."));
        return nullptr;
    }
    // Listing, snoozing and stopping pass false for change, so a ringing alarm can be answered
    // while a dialog is open.
    if (change && QApplication::activeModalWidget()) {
        Refuse(ERROR_BUSY, QStringLiteral("A dialog is open in Tavrel; close it first."));
        return nullptr;
    }
    return alarms;
}

// Fills the time, days and label and leaves the other fields of entry alone. On failure entry may
// be partly filled, so callers pass an object of their own and not the stored alarm.
bool CControlService::ParseAlarm(const QString& time, const QStringList& days,
                                 const QString& label, AlarmEntry& entry)
{
    QString why;
    if (!AlarmTime::ParseTime(time, &entry.hour, &entry.minute, &why))
        return Refuse(ERROR_INVALID_ARGS, why);
    // ParseDays takes one text, so the list is joined: "mon" and "fri" become "mon,fri".
    if (!AlarmTime::ParseDays(days.join(QLatin1Char(',')), &entry.days, &why))
        return Refuse(ERROR_INVALID_ARGS, why);
    entry.label = label;
    // An empty text from Check means the entry is accepted.
    why = CAlarmClock::Check(entry);
    if (!why.isEmpty())
        return Refuse(ERROR_INVALID_ARGS, why);
    return true;
}

qlonglong CControlService::NextAlarm()
{
    CAlarmClock* alarms = m_host.Alarms();
    const std::optional<CAlarmClock::Due> due = alarms ? alarms->NextDue() : std::nullopt;
    // The same -1 stands for no alarm due and for no alarm clock yet. A property read goes through
    // neither Admit nor AlarmsFor and sends no error.
    return due ? qlonglong(due->utc) : -1;
}

AlarmInfoList CControlService::ListAlarms()
{
    AlarmInfoList list;
    if (!Admit())
        return list;
    CAlarmClock* alarms = AlarmsFor(false);
    if (!alarms)
        return list;
    // The time goes out as seconds from midnight: 07:30 is 7 * 3600 + 30 * 60 = 27000.
    for (const AlarmEntry& entry : alarms->Alarms())
        list.append({entry.id, qlonglong(entry.hour) * 3600 + entry.minute * 60, entry.label,
                     entry.enabled, AlarmTime::DayNames(entry.days)});
    return list;
}

QString CControlService::AddAlarm(const QString& time, const QStringList& days,
                                  const QString& label)
{
    if (!Admit())
        return QString();
    CAlarmClock* alarms = AlarmsFor(true);
    AlarmEntry entry;
    // The order matters: without a clock the error has been sent, and ParseAlarm is skipped so
    // that it cannot send a second one for the same call.
    if (!alarms || !ParseAlarm(time, days, label, entry))
        return QString();
    QString why;
    const QString id = alarms->Add(entry, m_host.NewAlarmAction(), &why);
    // An empty id tells that the alarm was not added, with the reason in why.
    if (id.isEmpty()) {
        Refuse(ERROR_FAILED, why);
        return QString();
    }
    m_host.OnAlarmsChanged();
    return id;
}

void CControlService::UpdateAlarm(const QString& id, const QString& time, const QStringList& days,
                                  const QString& label, bool enabled)
{
    if (!Admit())
        return;
    CAlarmClock* alarms = AlarmsFor(true);
    if (!alarms)
        return;
    const AlarmEntry* stored = alarms->Find(id);
    if (!stored) {
        // Only the first 40 characters of the id are repeated, so a long argument does not make a
        // long error.
        Refuse(ERROR_NO_SUCH_ALARM, QStringLiteral("There is no alarm %1.").arg(id.left(40)));
        return;
    }
    // Works on a copy, so a bad time, day or label leaves the stored alarm as it was. The copy
    // also keeps the id and the fields this call does not carry.
    AlarmEntry entry = *stored;
    entry.enabled = enabled;
    if (!ParseAlarm(time, days, label, entry))
        return;
    QString why;
    if (!alarms->Update(entry, nullptr, &why)) {
        Refuse(ERROR_FAILED, why);
        return;
    }
    m_host.OnAlarmsChanged();
}

void CControlService::RemoveAlarm(const QString& id)
{
    if (!Admit())
        return;
    CAlarmClock* alarms = AlarmsFor(true);
    if (!alarms)
        return;
    if (!alarms->Find(id)) {
        Refuse(ERROR_NO_SUCH_ALARM, QStringLiteral("There is no alarm %1.").arg(id.left(40)));
        return;
    }
    // A ringing alarm is answered while it can still be found by its id, as it is gone after
    // Remove. If Remove then fails, the alarm stays in the list but has been stopped.
    if (alarms->IsRinging(id))
        m_host.AnswerAlarm(id, AlarmAnswer::Stop);
    if (!alarms->Remove(id)) {
        Refuse(ERROR_FAILED, QStringLiteral("The alarm could not be removed from the settings."));
        return;
    }
    m_host.OnAlarmsChanged();
}

bool CControlService::SnoozeAlarm(const QString& id)
{
    return AnswerRinging(id, AlarmAnswer::Snooze);
}

bool CControlService::StopAlarm(const QString& id)
{
    return AnswerRinging(id, AlarmAnswer::Stop);
}

bool CControlService::AnswerRinging(const QString& id, AlarmAnswer answer)
{
    if (!Admit())
        return false;
    CAlarmClock* alarms = AlarmsFor(false);
    if (!alarms)
        return false;
    // Read before the answer is given, because answering changes what rings. An empty id asks
    // whether anything rings at all, and is passed on as it is to answer every ringing alarm.
    const bool ringing = id.isEmpty() ? !alarms->Ringing().isEmpty() : alarms->IsRinging(id);
    if (ringing)
        m_host.AnswerAlarm(id, answer);
    return ringing;
}
