// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"
#include "panels/PanelHost.h"
#include "platform/clock/WallClockTimer.h"
#include "platform/notify/DesktopNotifier.h"
#include "platform/window/Window.h"
#include "settings/AlarmClock.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CRegistryStore;
class IClock;
class IEngineOutput;

// Rings the alarms at a time of day: one timer at the next due instant of all of them (on
// the wall clock, so that a sleep or a setting of the clock does not move it), and at that
// instant the alarm's action on the alert runner, the alarm panel at the front, and, while
// nobody sees the window, a resident notification with Stop and Snooze; an alarm found too
// late gives a quiet missed notice instead. An alert that ends with nobody answering ends
// the ring and leaves the missed notice, as a count's does; one that a newer alert (a count's
// end point) took the sound from rings on, shown, until it is answered. A change of the time
// zone (/etc/localtime) or of the clock asks for the next instant again.
class CAlarmRinger : public QObject, public IMessageTarget
{
    Q_OBJECT

public:
    struct Parts
    {
        CRegistryStore* store = nullptr;
        const IClock* clock = nullptr;
        IEngineOutput* output = nullptr;
        // The action a stored alarm plays where its own record lacks a value.
        std::function<CActionRecord()> defaults;
        // Brings the alarm panel to the front; shows the alarms again.
        std::function<void()> showPanel;
        std::function<void()> changed;
        // Whether somebody sees the program's window (then no notification is needed).
        std::function<bool()> windowSeen;
        // The next instant at which an alarm rings, -1 for none, each time it changes: the
        // machine's wake-up follows it.
        std::function<void(int64_t dueUtc)> nextDue;
        // The timer runs on the real wall clock; false where the clock is a test's.
        bool wallClock = true;
        QString busAddress;  // the notifications' bus for tests; empty: the session bus
    };

    explicit CAlarmRinger(Parts parts, CAlarmClock::ZoneSource zone = {});
    ~CAlarmRinger() override;

    CAlarmClock& Alarms() { return m_alarms; }
    // Reads the stored alarms (problems: those that cannot be used), rings or tells what is
    // due, and arms the timer.
    void Start(QStringList* problems = nullptr);
    // The alarms changed: the timer and the wake-up follow the next instant.
    void Rearm();
    // Rings and tells what is due now, then arms the timer again.
    void CheckNow();
    // Stop or Snooze for one alarm that rings, or for all when id is empty; false when none
    // of them rings.
    bool Answer(const QString& id, AlarmAnswer answer);
    // The instant the timer is armed for, -1 for none.
    int64_t ArmedUtc() const { return m_armedUtc; }

    // The notice's text of an alarm: "Alarm at 07:30: Bus".
    static QString NoticeText(const AlarmEntry& entry, unsigned stringId);

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool StartTimer(uint32_t, uint32_t) override { return false; }
    void StopTimer(uint32_t) override {}

signals:
    // The user answered the notice of an alarm (Stop or Snooze there).
    void Answered();

private:
    void Ring(const CAlarmClock::Event& event);
    void TellMissed(const CAlarmClock::Event& event);
    void OnAlertFinished();
    void OnNoticeAction(const QString& key, const QString& token);
    void ShowRingNotice(const AlarmEntry& entry);
    void WatchZone();

    Parts m_parts;
    CAlarmClock m_alarms;
    HWND m_hwnd = 0;
    CWallClockTimer m_wallTimer;
    QTimer m_testTimer;  // stands in for the wall-clock timer on a test's clock
    int64_t m_armedUtc = -1;
    QString m_playingId;
    uint64_t m_ownAlert = 0;  // the output's number of the alert the ring started last
    CDesktopNotifier m_notifier;
    bool m_ringNoticeShown = false;
    QString m_soundFailure;  // of the alert that is ending; empty: its sound rang
    QFileSystemWatcher m_zoneWatch;
};
