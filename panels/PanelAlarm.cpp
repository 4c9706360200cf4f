// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelAlarm.h"

#include "panels/PanelHost.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/MessageBox.h"
#include "settings/AlarmClock.h"
#include "settings/AlarmTime.h"
#include "settings/ui/FSDStatic.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeWidget>

#include <algorithm>

namespace {
// Shows the alarms of the host's alarm clock in a checkable list and turns the user's edits,
// switches and answers into calls on that clock or on the host. The list is only a copy: each row
// keeps its alarm's id under ID_ROLE, Refresh rebuilds the rows from the clock, and the handlers
// look the alarm up again by that id. The two time texts are renewed by RefreshTimes, which
// Refresh, showEvent and a self-arming single-shot timer call. Host().Alarms() can be null, so the
// methods that use it test it first.
constexpr int ID_ROLE = Qt::UserRole;
}  // namespace

// Gives a default-constructed record. AddAlarm hands it to the editor as the starting point, and
// UpdateAlarm passes it to the clock's Action beside the id.
CActionRecord IPanelHost::NewAlarmAction()
{
    return CActionRecord();
}

CPanelAlarm::CPanelAlarm(IPanelHost& host) : CPanelPlaceholder(host, MENU_BAR_ID)
{
    // Each wait is worked out anew from the clock in ArmMinuteTimer; a repeating 60-second timer
    // would keep whatever offset to the full minute it started with.
    m_minuteTimer.setSingleShot(true);
    // The chain ends by itself when the panel is hidden, since ArmMinuteTimer then starts nothing;
    // showEvent begins it again.
    connect(&m_minuteTimer, &QTimer::timeout, this, [this] {
        RefreshTimes();
        ArmMinuteTimer();
    });
}

bool CPanelAlarm::OnInitDialog()
{
    CPanelPlaceholder::OnInitDialog();
    if (QTreeWidget* list = List()) {
        list->setColumnCount(COLUMN_COUNT);
        list->setHeaderLabels({
            LoadResString(IDS_ALARM_COLUMN_TIME, QStringLiteral("Time")),
            LoadResString(IDS_ALARM_COLUMN_DAYS, QStringLiteral("Days")),
            LoadResString(IDS_ALARM_COLUMN_LABEL, QStringLiteral("Label")),
        });
        list->setHeaderHidden(false);
        list->setRootIsDecorated(false);
        list->header()->setStretchLastSection(true);
        // The label column gives way (its text is cut short) rather than a horizontal scroll
        // bar coming and going with the columns' widths, which kept the idle program waking.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The box before the time switches the alarm on and off.
        connect(list, &QTreeWidget::itemChanged, this, &CPanelAlarm::OnItemChanged);
        // UpdateAlarm works on the current item, so the activated one need not be passed on.
        connect(list, &QTreeWidget::itemActivated, this, [this] { UpdateAlarm(); });
    }
    Refresh();
    return true;
}

QTreeWidget* CPanelAlarm::List() const
{
    return Item<QTreeWidget>(IDC_LIST);
}

QString CPanelAlarm::RemainingText(int64_t nowUtc, int64_t dueUtc)
{
    // Adding 59 before the division rounds up: 60 seconds give 1 minute, 61 give (61 + 59) / 60 =
    // 2. A due time already past would give a negative number and is held at 0.
    const int64_t minutes = std::max<int64_t>(0, (dueUtc - nowUtc + 59) / 60);
    // For 1890 minutes the parts are 1890 / 1440 = 1 day, 31 % 24 = 7 hours and 1890 % 60 = 30
    // minutes. Days stop at 99 to keep the field at two digits; hours and minutes are not capped
    // with them.
    return CTextFormat::Format(
        LoadResString(IDS_ALARM_REMAINING, QStringLiteral("%02dDay %02dHr %02dMin")),
        {int(std::min<int64_t>(minutes / (24 * 60), 99)), int(minutes / 60 % 24),
         int(minutes % 60)});
}

// The named sets match on the exact mask and are tried before the single days; any other mix is
// spelled out day by day.
QString CPanelAlarm::DaysShown(uint32_t days)
{
    if (days == 0)
        return LoadResString(IDS_ALARM_ONCE, QStringLiteral("Once"));
    if (days == AlarmTime::ALL_DAYS)
        return LoadResString(IDS_ALARM_EVERY_DAY, QStringLiteral("Every day"));
    if (days == AlarmTime::WEEKDAYS)
        return LoadResString(IDS_ALARM_WEEKDAYS, QStringLiteral("Weekdays"));
    QStringList names;
    const QLocale locale;
    // QLocale numbers the days from 1 for Monday to 7 for Sunday whatever the locale's first day
    // of the week, so the names come Monday first.
    for (int day = 1; day <= 7; ++day) {
        if (days & AlarmTime::DayBit(day))
            names << locale.dayName(day, QLocale::ShortFormat);
    }
    return names.join(QLatin1Char(' '));
}

// RefreshTimes formats the panel's clock with the same MinuteFormat, so the rows, the full-screen
// text and the clock agree in style.
QString CPanelAlarm::TimeShown(int hour, int minute)
{
    return QLocale().toString(QTime(hour, minute), MinuteFormat());
}

QString CPanelAlarm::MinuteFormat()
{
    // The locale's short time without its seconds (the C locale's short form has them): an
    // alarm and the panel's clock go by the minute.
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // The separator before the seconds goes with them: "HH:mm:ss" becomes "HH:mm" and "h:mm:ss AP"
    // becomes "h:mm AP". A format without seconds passes unchanged.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    format.remove(seconds);
    return format;
}

// The order matters: the rows are filled and the selection put back first, because the Update and
// Delete buttons are then enabled by the current row.
void CPanelAlarm::Refresh()
{
    CAlarmClock* alarms = Host().Alarms();
    if (QTreeWidget* list = List(); list && alarms) {
        // Must be read before clear(), which deletes the rows and the current item with them.
        const QString selected = SelectedId();
        // While this is set OnItemChanged ignores the list's signals, so filling the rows cannot
        // write anything back to the clock.
        m_filling = true;
        list->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(alarms->Alarms().size()));
        for (const AlarmEntry& entry : alarms->Alarms()) {
            auto* item = new QTreeWidgetItem;
            item->setData(COLUMN_TIME, ID_ROLE, entry.id);
            item->setText(COLUMN_TIME, TimeShown(entry.hour, entry.minute));
            item->setText(COLUMN_DAYS, DaysShown(entry.days));
            item->setText(COLUMN_LABEL, entry.label);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(COLUMN_TIME, entry.enabled ? Qt::Checked : Qt::Unchecked);
            if (alarms->IsRinging(entry.id)) {
                QFont bold = list->font();
                bold.setBold(true);
                for (int column = 0; column < COLUMN_COUNT; ++column)
                    item->setFont(column, bold);
            }
            items << item;
        }
        // The tree owns the items from here on and deletes them at the next clear().
        list->addTopLevelItems(items);
        list->resizeColumnToContents(COLUMN_TIME);
        list->resizeColumnToContents(COLUMN_DAYS);
        m_filling = false;
        // When the former alarm is gone or nothing was selected, the first row is taken. Only an
        // empty list is left without a selection, which disables Update and Delete.
        if (!Select(selected) && !items.isEmpty())
            list->setCurrentItem(items.front());
    }
    const bool ringing = alarms && !alarms->Ringing().isEmpty();
    for (const int id : {IDC_STOP, IDC_NOTIFY_AGAIN, IDC_FULL_SCREEN}) {
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(ringing);
    }
    const bool chosen = !SelectedId().isEmpty();
    for (const int id : {IDC_UPDATE, IDC_DELETE}) {
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(chosen);
    }
    RefreshTimes();
    RefreshFullScreen();
}

// Builds the view at the first call and reuses it until RefreshFullScreen drops it. Does nothing
// while no alarm rings or there is no frame to cover.
void CPanelAlarm::ShowFullScreen()
{
    CAlarmClock* alarms = Host().Alarms();
    QWidget* frame = Host().Frame();
    if (!alarms || alarms->Ringing().isEmpty() || !frame)
        return;
    if (!m_fullScreen) {
        // The parent is the frame and not the panel, so the view can cover the whole window.
        m_fullScreen = new QWidget(frame);
        m_fullScreen->setObjectName(QStringLiteral("alarmFullScreen"));
        m_fullScreen->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(m_fullScreen);
        auto* text = new QLabel(m_fullScreen);
        text->setObjectName(QStringLiteral("alarmText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        // A label typed as "<b>Tea</b>" is shown as typed and not taken for markup.
        text->setTextFormat(Qt::PlainText);
        layout->addWidget(text, 1);
        auto* stop = new QPushButton(LoadResString(IDS_ACTION_STOP, QStringLiteral("Stop")),
                                     m_fullScreen);
        auto* snooze = new QPushButton(
            LoadResString(IDS_ACTION_SNOOZE, QStringLiteral("Snooze")), m_fullScreen);
        stop->setObjectName(QStringLiteral("alarmStop"));
        snooze->setObjectName(QStringLiteral("alarmSnooze"));
        for (QPushButton* button : {stop, snooze}) {
            button->setMinimumHeight(frame->height() / 8);
            layout->addWidget(button);
        }
        // The answer does not close the view; that happens when a later RefreshFullScreen finds
        // nothing ringing.
        connect(stop, &QPushButton::clicked, this, [this] { Host().AnswerAlarms(AlarmAnswer::Stop); });
        connect(snooze, &QPushButton::clicked, this,
                [this] { Host().AnswerAlarms(AlarmAnswer::Snooze); });
    }
    // Set before RefreshFullScreen, which derives the text size from the view's height.
    m_fullScreen->setGeometry(QRect(QPoint(0, 0), frame->size()));
    RefreshFullScreen();
    m_fullScreen->show();
    m_fullScreen->raise();
    if (QWidget* stop = m_fullScreen->findChild<QPushButton*>(QStringLiteral("alarmStop")))
        stop->setFocus();
}

void CPanelAlarm::RefreshFullScreen()
{
    if (!m_fullScreen)
        return;
    CAlarmClock* alarms = Host().Alarms();
    if (!alarms || alarms->Ringing().isEmpty()) {
        // Nothing rings any more: the view goes, and the panel is seen again.
        m_fullScreen->deleteLater();
        // Cleared at once although the widget itself is deleted later, from the event loop: one of
        // the view's own buttons may still be handling its click, and the next ring must build a
        // new view.
        m_fullScreen = nullptr;
        return;
    }
    QStringList lines;
    for (const QString& id : alarms->Ringing()) {
        // An id the clock no longer finds is passed over.
        if (const AlarmEntry* entry = alarms->Find(id))
            lines << TimeShown(entry->hour, entry->minute) + QLatin1Char('\n') + entry->label;
    }
    auto* text = m_fullScreen->findChild<QLabel*>(QStringLiteral("alarmText"));
    if (!text)
        return;
    text->setText(lines.join(QStringLiteral("\n\n")));
    QFont font = text->font();
    // A view 800 pixels high gets 100-pixel text; below 128 pixels the floor of 16 holds.
    font.setPixelSize(std::max(16, m_fullScreen->height() / 8));
    text->setFont(font);
}

void CPanelAlarm::RefreshTimes()
{
    CAlarmClock* alarms = Host().Alarms();
    if (!alarms)
        return;
    // One reading of the clock serves both texts, so the remaining time and the time of day cannot
    // straddle a minute.
    const int64_t now = alarms->Now();
    QString next = LoadResString(IDS_ALARM_NONE, QStringLiteral("No alarm"));
    if (const std::optional<CAlarmClock::Due> due = alarms->NextDue())
        next = RemainingText(now, due->utc);
    const QDateTime local = QDateTime::fromSecsSinceEpoch(now, alarms->Zone());
    const QLocale locale;
    const QString time = locale.dayName(local.date().dayOfWeek(), QLocale::ShortFormat) +
                         QLatin1Char(' ') + locale.toString(local.time(), MinuteFormat());
    for (const auto& [id, text] : {std::pair{int(IDC_ALARM_TIME), next}, std::pair{int(IDC_NOW), time}}) {
        if (auto* display = Item<CFSDStatic>(id)) {
            // An unchanged text costs no redraw and no new accessible description.
            if (display->GetText() != text) {
                display->SetText(text);
                display->setAccessibleDescription(text);
                display->Redraw();
            }
        }
    }
}

void CPanelAlarm::ArmMinuteTimer()
{
    CAlarmClock* alarms = Host().Alarms();
    if (!alarms || !isVisible())
        return;
    // At the start of the next minute of the wall clock, and not before: the texts show
    // whole minutes.
    const int64_t now = alarms->Now();
    // At 42 seconds past the minute the wait is 18 seconds, and exactly on the minute it is 60. It
    // lies between 1 and 60, so the timer cannot fire in a tight loop.
    const int64_t wait = 60 - now % 60;
    m_minuteTimer.start(int(wait * 1000));
}

void CPanelAlarm::showEvent(QShowEvent* event)
{
    CPanelPlaceholder::showEvent(event);
    // The texts stood still while the panel was hidden, so they are renewed before the next minute
    // is awaited.
    RefreshTimes();
    ArmMinuteTimer();
}

void CPanelAlarm::hideEvent(QHideEvent* event)
{
    m_minuteTimer.stop();
    CPanelPlaceholder::hideEvent(event);
}

QString CPanelAlarm::SelectedId() const
{
    const QTreeWidget* list = List();
    const QTreeWidgetItem* item = list ? list->currentItem() : nullptr;
    return item ? item->data(COLUMN_TIME, ID_ROLE).toString() : QString();
}

// An empty id is refused, which lets Refresh fall back to the first row. True means the row was
// found and made current.
bool CPanelAlarm::Select(const QString& id)
{
    QTreeWidget* list = List();
    if (!list || id.isEmpty())
        return false;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->data(COLUMN_TIME, ID_ROLE).toString() == id) {
            list->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

void CPanelAlarm::OnCommand(int id)
{
    switch (id) {
    case IDC_ADD:
        AddAlarm();
        return;
    case IDC_UPDATE:
        UpdateAlarm();
        return;
    case IDC_DELETE:
        DeleteAlarm();
        return;
    case IDC_STOP:
        Host().AnswerAlarms(AlarmAnswer::Stop);
        return;
    case IDC_NOTIFY_AGAIN:
        Host().AnswerAlarms(AlarmAnswer::Snooze);
        return;
    case IDC_FULL_SCREEN:
        // Full screen goes through the host like the other answers instead of calling
        // ShowFullScreen directly.
        Host().AnswerAlarms(AlarmAnswer::FullScreen);
        return;
    default:
        CPanelPlaceholder::OnCommand(id);
        return;
    }
}

void CPanelAlarm::AddAlarm()
{
    CAlarmClock* alarms = Host().Alarms();
    if (!alarms)
        return;
    AlarmEntry entry;
    // A new alarm starts at the next whole hour.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(alarms->Now(), alarms->Zone());
    // At 23:40 this gives 24 % 24 = 0, so the new alarm starts at midnight.
    entry.hour = (local.time().hour() + 1) % 24;
    entry.minute = 0;
    CActionRecord action = Host().NewAlarmAction();
    if (!Host().EditAlarm(entry, action))
        return;
    QString why;
    const QString id = alarms->Add(entry, action, &why);
    if (id.isEmpty()) {
        ShowMessageBox(this, IDS_ALARM_REFUSED, {why}, MbIcon::Exclamation, MbButtons::Ok);
        return;
    }
    Host().OnAlarmsChanged();
    // The new row can be found only if OnAlarmsChanged has already refilled the list. The Refresh
    // after it keeps the selection by id and sets the buttons to it.
    Select(id);
    Refresh();
}

void CPanelAlarm::UpdateAlarm()
{
    CAlarmClock* alarms = Host().Alarms();
    const QString id = SelectedId();
    const AlarmEntry* stored = alarms ? alarms->Find(id) : nullptr;
    if (!stored)
        return;
    // The editor works on a copy, so a cancelled or refused edit leaves the stored alarm as it
    // was.
    AlarmEntry entry = *stored;
    CActionRecord action = alarms->Action(id, Host().NewAlarmAction());
    if (!Host().EditAlarm(entry, action))
        return;
    QString why;
    if (!alarms->Update(entry, &action, &why)) {
        ShowMessageBox(this, IDS_ALARM_REFUSED, {why}, MbIcon::Exclamation, MbButtons::Ok);
        return;
    }
    Host().OnAlarmsChanged();
    Refresh();
}

void CPanelAlarm::DeleteAlarm()
{
    CAlarmClock* alarms = Host().Alarms();
    // Held as a string of its own, because the row and the stored entry may be gone before the
    // last use of the id.
    const QString id = SelectedId();
    const AlarmEntry* stored = alarms ? alarms->Find(id) : nullptr;
    if (!stored)
        return;
    if (ShowMessageBox(this, IDS_ALARM_DELETE_QUESTION, {TimeShown(stored->hour, stored->minute)},
                       MbIcon::Question, MbButtons::YesNo) != IDYES)
        return;
    // A ringing alarm that is deleted stops first.
    if (alarms->IsRinging(id))
        Host().AnswerAlarm(id, AlarmAnswer::Stop);
    alarms->Remove(id);
    Host().OnAlarmsChanged();
    Refresh();
}

// Writes the switch of one alarm to the clock. The closing Refresh waits for the event loop
// because it deletes the rows, among them the item whose signal is being handled.
void CPanelAlarm::OnItemChanged(QTreeWidgetItem* item, int column)
{
    CAlarmClock* alarms = Host().Alarms();
    if (m_filling || column != COLUMN_TIME || !alarms)
        return;
    const AlarmEntry* stored = alarms->Find(item->data(COLUMN_TIME, ID_ROLE).toString());
    if (!stored)
        return;
    const bool on = item->checkState(COLUMN_TIME) == Qt::Checked;
    // The signal also comes for changes other than the check box; with the switch as stored there
    // is nothing to write.
    if (on == stored->enabled)
        return;
    AlarmEntry entry = *stored;
    entry.enabled = on;
    QString why;
    if (alarms->Update(entry, nullptr, &why))
        Host().OnAlarmsChanged();
    // Shown again whatever came of it: a refused change shows the stored switch.
    QTimer::singleShot(0, this, [this] { Refresh(); });
}
