// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/PanelPlaceholder.h"
#include "res/ResourceIds.h"

#include <QString>
#include <QTimer>

class QTreeWidget;
class QTreeWidgetItem;
struct AlarmEntry;

// The Alarm Clock panel (template 202, menu bar 140): the alarms at a time of day in the list
// view, sorted by time, with Add, Update and Delete; "Alarm Time:" shows the time to the next
// alarm and "Now:" the time of day, both refreshed at each new minute while the panel is
// shown. Stop and Notify Again answer the alarms that ring, and Full Screen shows them over
// the whole window. The alarms and their rings are the program's (IPanelHost::Alarms); the
// panel shows them and hands the user's acts on. Its Start key, as on the Custom Alarm panel,
// has no task.
class CPanelAlarm : public CPanelPlaceholder
{
    Q_OBJECT

public:
    enum
    {
        IDC_ADD = 1020,
        IDC_STOP = 1027,
        IDC_NOTIFY_AGAIN = 1028,
        IDC_FULL_SCREEN = 1029,
        IDC_UPDATE = 1031,
        IDC_DELETE = 1032,
        IDC_ALARM_TIME = 1035,
        IDC_NOW = 1036,
        IDC_LIST = 1037,
    };
    // The list's columns.
    enum Column
    {
        COLUMN_TIME,
        COLUMN_DAYS,
        COLUMN_LABEL,
        COLUMN_COUNT,
    };

    static constexpr int MENU_BAR_ID = IDR_MENUBAR_ALARM_CLOCK;
    explicit CPanelAlarm(IPanelHost& host);

    void OnCommand(int id) override;
    // Shows the alarms, the next one and the time again, and enables Stop and Notify Again
    // while an alarm rings; the program calls it after every change of the alarms.
    void Refresh();
    // Shows the alarms that ring over the whole window, their time and label large, with
    // Stop and Notify Again; it goes when no alarm rings any more.
    void ShowFullScreen();
    QWidget* FullScreenView() const { return m_fullScreen; }
    // The id of the alarm selected in the list, empty for none.
    QString SelectedId() const;
    bool Select(const QString& id);

    // "00Day 07Hr 30Min": the whole minutes from nowUtc to dueUtc, rounded up, as the
    // template's display shows them.
    static QString RemainingText(int64_t nowUtc, int64_t dueUtc);
    // "Mon Tue", "Every day", "Weekdays" or "Once".
    static QString DaysShown(uint32_t days);
    // The time of day on the locale's clock, to the minute.
    static QString TimeShown(int hour, int minute);
    static QString MinuteFormat();

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void AddAlarm();
    void UpdateAlarm();
    void DeleteAlarm();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void RefreshTimes();
    void ArmMinuteTimer();
    QTreeWidget* List() const;

    void RefreshFullScreen();

    QWidget* m_fullScreen = nullptr;  // a child of the frame while it is shown
    QTimer m_minuteTimer;  // the next whole minute of the wall clock
    bool m_filling = false;
};
