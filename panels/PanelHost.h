// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CommandTarget.h"
#include "settings/CountMoments.h"

#include <QSize>
#include <QString>

#include <cstdint>

class CActionRecord;
class CAlarmClock;
class CDialog;
class CDisplayFormatList;
class CProfile;
class CTimerCount;
class QWidget;
struct AlarmEntry;

// What a panel tells the program of an alert: an alert of an end point or a check point began
// on a tick, the user stopped the count (and its alert) with Stop, or an alert ended.
enum class AlertEvent
{
    Started,
    StoppedByUser,
    Ended,
    Missed,  // an end point found too late to ring was told instead
};

// What the user does with an alarm that rings.
enum class AlarmAnswer
{
    Stop,
    Snooze,      // Notify Again: it rings again after its snooze interval
    FullScreen,  // shows it over the whole window, with Stop and Snooze
};

// What the panels need from the program that shows them. The application implements it;
// tests give a small host of their own. As an ICommandTarget it takes the commands a panel
// does not handle itself.
class IPanelHost : public ICommandTarget
{
public:
    // The count and its display formats, and the clock's millisecond tick count (the double
    // taps are timed with it).
    virtual CTimerCount& Count() = 0;
    virtual CDisplayFormatList& Formats() = 0;
    virtual uint32_t TickCount() const = 0;

    // The frame: the parent of the panels and of their pop-ups, and the size of its client
    // area. Frame may be null before the frame exists.
    virtual QWidget* Frame() const = 0;
    // Shows the frame and brings it to the front, as an end point does.
    virtual void BringFrameToFront() = 0;
    virtual QSize ScreenSize() const = 0;
    bool IsSquareScreen() const
    {
        const QSize size = ScreenSize();
        return size.width() == size.height();
    }

    // Panel switching: the panel shown, the style of the panel chosen last (0 Simple,
    // 1 10 Key, 2 Custom Alarm, 3 Alarm Clock), and the 10 Key panel for the screen's shape.
    virtual CDialog* CurrentPanel() const = 0;
    virtual int PanelStyle() const = 0;
    virtual void ShowTenKeyPanel() = 0;

    // The play options.
    virtual bool PlayFullScreen() const = 0;    // PLAY_FULL_SCREEN
    virtual bool RestoreStartTime() const = 0;  // RESTORE_START_TIME
    virtual bool KeyNavigation() const = 0;     // the arrow keys move the focus
    virtual bool ShowCountOption() const = 0;   // the After Countdown controls are shown
    virtual void SetShowCountOption(bool show) = 0;

    // The devices: the backlight a count holds off (PLAY_BACK_LIGHT_OFF) is given back; on
    // input only while the light is actually off, so a tap after the system lit the screen
    // keeps the hold. The LEDs and the vibrator are switched off.
    virtual void RestoreBacklight() = 0;
    virtual void RestoreBacklightOnInput() = 0;
    virtual void SwitchLedsOff() = 0;
    virtual void SwitchVibratorOff() = 0;

    // The alerts, so the program can reach a user who does not see the window.
    virtual void OnAlertEvent(AlertEvent event) = 0;
    // The sound of the alert about to end could not be played; text says why (and which file,
    // when the built-in sound rang instead). silent: nothing rang at all. Told before that
    // alert's Ended.
    virtual void OnAlertSoundFailed(const QString& text, bool silent)
    {
        (void)text;
        (void)silent;
    }
    // The built-in sound rings in place of the chosen one in the alert running now; text
    // names the file and why, as soon as that is known.
    virtual void OnAlertSoundReplaced(const QString& text) { (void)text; }
    // A panel has just shown the count's display text (changed or not), so that those who
    // follow the count from outside the window hear of a change.
    virtual void OnDisplayShown() {}
    // The count came to a moment a listener wants to hear of (the spoken status): a start or
    // stop, a whole minute, one of the last seconds, a check point or the end point.
    virtual void OnCountMoment(CountMoment moment, const CountView& view)
    {
        Q_UNUSED(moment);
        Q_UNUSED(view);
    }

    // The settings store, for what the panels remember themselves (SNOOZE_MODE, appearance).
    virtual CProfile& Profile() = 0;

    // The alarms at a time of day, null where the program keeps none. The program rings
    // them; the alarm panel edits them through these and tells of each change.
    virtual CAlarmClock* Alarms() { return nullptr; }
    // The dialog of an alarm on copies of its values and its action; true after OK, with
    // both as the user chose.
    virtual bool EditAlarm(AlarmEntry& entry, CActionRecord& action)
    {
        Q_UNUSED(entry);
        Q_UNUSED(action);
        return false;
    }
    // The action a new alarm starts with.
    virtual CActionRecord NewAlarmAction();
    // The alarms were added to, changed or deleted: the next ring and its wake-up follow.
    virtual void OnAlarmsChanged() {}
    // The user's answer to every alarm that rings, or to one.
    virtual void AnswerAlarms(AlarmAnswer answer) { Q_UNUSED(answer); }
    virtual void AnswerAlarm(const QString& id, AlarmAnswer answer)
    {
        Q_UNUSED(id);
        Q_UNUSED(answer);
    }
    // Runs the Count End Point Action dialog over record (a defined timer's own action);
    // true after its OK. A host that has no such dialog answers false.
    virtual bool EditEndAction(QWidget* parent, CActionRecord& record)
    {
        Q_UNUSED(parent);
        Q_UNUSED(record);
        return false;
    }

protected:
    ~IPanelHost() override = default;
};
