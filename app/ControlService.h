// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/AlarmBusTypes.h"
#include "app/RequestLimiter.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IPanelHost;
enum class AlarmAnswer;

// The running program's count as scripts and status bars reach it: an interface on the
// session bus under the application id, with Start, Stop, Clear and Follow, and the state as
// properties. Requests do what the user does on the panel shown, and are refused with a
// D-Bus error whenever the user could not do the same (a count runs, a dialog is open, a
// value the panel does not offer) or a caller floods them: each caller (by its unique bus
// name) has a budget of its own, so one flood holds up nobody else.
//
// The properties are computed when read, so a Get is exact at any moment. While at least one
// caller follows, PropertiesChanged and DisplayTextChanged go out at every change of the
// display; with none, only when a count starts, stops or ends, when an alert begins (an end
// point, a check point) and when the minute of the value changes, so that a count nobody
// watches wakes no listener every second.
//
// Nothing is on the bus until Publish, which asks for the name without waiting for the bus
// daemon's answer, and no method waits for a bus round trip. Used on the user-interface
// thread only. New methods admit their caller with Admit before they act.
class CControlService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tavrel.Tavrel")
    Q_PROPERTY(bool Running READ IsRunning)
    Q_PROPERTY(uint Mode READ Mode)
    Q_PROPERTY(uint Value READ Value)
    Q_PROPERTY(QString DisplayText READ DisplayText)
    // The state as status bars read it, a JSON object on one line: "text" (the display text),
    // "tooltip", "class" (idle, counting, over or ringing) and "percentage" (the part of the
    // count down's length that has run, 0 to 100).
    Q_PROPERTY(QString StatusJson READ StatusJson)
    // When the next alarm at a time of day rings, in s since 1970 (UTC); -1 for none.
    Q_PROPERTY(qlonglong NextAlarm READ NextAlarm)

public:
    static inline const QString OBJECT_PATH = QStringLiteral("/org/tavrel/Tavrel");
    static inline const QString ERROR_BUSY = QStringLiteral("org.tavrel.Tavrel.Error.Busy");
    static inline const QString ERROR_NOT_COUNTING =
        QStringLiteral("org.tavrel.Tavrel.Error.NotCounting");
    static inline const QString ERROR_FAILED = QStringLiteral("org.tavrel.Tavrel.Error.Failed");
    static inline const QString ERROR_NO_SUCH_ALARM =
        QStringLiteral("org.tavrel.Tavrel.Error.NoSuchAlarm");
    static inline const QString ERROR_INVALID_ARGS =
        QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    // The longest count the 32-bit millisecond value holds, in s.
    static constexpr int64_t MAX_DURATION_S = 4294967;
    // Requests of one caller: a burst of this many, then this many a second. A request
    // refused for its values or for the state of the count costs nothing.
    static constexpr int REQUEST_BURST = 10;
    static constexpr int REQUESTS_PER_SECOND = 5;
    // Callers whose budget is full again are forgotten once more than this many are known.
    static constexpr int CALLERS_KEPT = 64;

    explicit CControlService(IPanelHost& host, QObject* parent = nullptr);
    ~CControlService() override;

    // Puts the interface on the bus and asks for the name. busAddress names a bus for tests;
    // empty is the session bus, and without one nothing happens. Connecting waits for the
    // bus daemon, so the program calls this once its first panel is up.
    void Publish(const QString& busAddress = QString());
    bool IsPublished() const { return m_bus.isConnected(); }

    // A panel showed the display text: the changes since the last time go out as signals,
    // every one while somebody follows, else only those that matter without a watcher.
    void OnDisplayShown();

    // Whether anyone follows the display text (a status bar through `--status --follow`):
    // while one does, the text must change every second even when nobody sees the window.
    // changed is told when the first follower comes and when the last one leaves.
    bool IsFollowed() const { return !m_followers.isEmpty(); }
    void SetFollowedHandler(std::function<void(bool followed)> changed);
    // The bus names of followers; a follower leaves when its name leaves the bus.
    void AddFollower(const QString& busName);
    void RemoveFollower(const QString& busName);

    // The state at this moment: a second of the count that began since the last tick is
    // ticked first.
    bool IsRunning();
    uint Mode();
    uint Value();  // the count value, in s
    QString DisplayText();
    QString StatusJson();
    qlonglong NextAlarm();

    // "4:05" or "1:02:03". Inline, so that the command line's client formats as the
    // service does without linking the service and the widgets it needs.
    static QString FormatDuration(int64_t seconds);

public slots:
    // A count of seconds in the After Countdown mode (0 Stop, 1 Continue, 2 Repeat, 3 Count
    // Up, 4 Snooze); snoozeSeconds is 0 but in Snooze, where 0 takes the list's first interval.
    Q_SCRIPTABLE void Start(qlonglong seconds, uint mode, qlonglong snoozeSeconds);
    // What the panel's Stop does; false when no count ran and no alert played.
    Q_SCRIPTABLE bool Stop();
    // Adds seconds (negative: takes them off) to the time left of the count down that runs;
    // never below 0 s left, where the count reaches its end point at once. Returns the seconds
    // left. Refused while no count runs, past the end point (over time), while counting up
    // and in the Repeat mode, whose periods keep the set length.
    Q_SCRIPTABLE qlonglong AddTime(qlonglong seconds);
    // What the panel's Clear does; refused while a count runs.
    Q_SCRIPTABLE void Clear();
    // The caller follows the display text until it leaves the bus: while anyone follows,
    // every change goes out as it is shown, also while nobody sees the window. Each caller
    // counts once, however often it calls.
    Q_SCRIPTABLE void Follow();

    // The alarms at a time of day, sorted by time. The interface file describes this method
    // by hand (app/CMakeLists.txt): the build's writer knows no structures.
    Q_SCRIPTABLE AlarmInfoList ListAlarms();
    // Makes an alarm at time ("07:30", 24-hour clock) on the days given ("mon" ... "sun";
    // none: once) with the label, on, with the end-point action of the count; returns its
    // id. Bad values get InvalidArgs with what is wrong.
    Q_SCRIPTABLE QString AddAlarm(const QString& time, const QStringList& days,
                                  const QString& label);
    // Changes the alarm of id; NoSuchAlarm when there is none.
    Q_SCRIPTABLE void UpdateAlarm(const QString& id, const QString& time, const QStringList& days,
                                  const QString& label, bool enabled);
    Q_SCRIPTABLE void RemoveAlarm(const QString& id);
    // Notify Again and Stop for the alarm of id while it rings, or for every alarm that rings
    // when id is empty; false when none of them rings.
    Q_SCRIPTABLE bool SnoozeAlarm(const QString& id);
    Q_SCRIPTABLE bool StopAlarm(const QString& id);

signals:
    Q_SCRIPTABLE void DisplayTextChanged(const QString& text);
    // StatusJson changed; sent when DisplayTextChanged is, and when only the class changed.
    Q_SCRIPTABLE void StatusJsonChanged(const QString& status);

private slots:
    // The bus daemon's notice of a name that changed hands: a follower that left.
    void OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    // False, with the error sent, when the caller has used up its requests.
    bool Admit();
    // The alarms, or null with the error sent: none are kept, or a dialog is open (change
    // true: the user could change no alarm now either).
    class CAlarmClock* AlarmsFor(bool change);
    // Stop or Snooze for the alarm id (every ringing one when empty); false when none rings.
    bool AnswerRinging(const QString& id, AlarmAnswer answer);
    bool ParseAlarm(const QString& time, const QStringList& days, const QString& label,
                    struct AlarmEntry& entry);
    // Ticks the count when a second of it began since the last tick, so what is read next
    // is the state of this moment.
    void CatchUp();
    bool Refuse(const QString& name, const QString& text);
    void EmitPropertiesChanged(const QVariantMap& changed);
    // StatusJson of the state as it is, without a catch-up; stateOut, when given, is told its
    // class.
    QString ComposeStatus(const QString& text, QString* stateOut = nullptr) const;

    IPanelHost& m_host;
    QDBusConnection m_bus;
    QString m_connectionName;  // a private connection's name, for tests
    struct Caller
    {
        CRequestLimiter limiter{REQUEST_BURST, REQUESTS_PER_SECOND};
        int64_t lastMs = 0;
    };
    QHash<QString, Caller> m_callers;  // by unique bus name; empty: a call from this program
    QElapsedTimer m_clock;
    QSet<QString> m_followers;
    bool m_watchingNames = false;
    std::function<void(bool)> m_followedChanged;

    // What was told last.
    bool m_running = false;
    uint m_mode = 0;
    uint m_value = 0;
    QString m_text;
    QString m_status;
    QString m_statusClass;
    uint32_t m_alerts = 0;  // the engine's alerts played
};

inline QString CControlService::FormatDuration(int64_t seconds)
{
    const int64_t hours = seconds / 3600;
    const int minutes = int(seconds / 60 % 60);
    const int rest = int(seconds % 60);
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}
