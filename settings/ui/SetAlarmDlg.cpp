// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetAlarmDlg.h"

#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

namespace {

// Picks the entry by its data, not its position. A value that is not in the list falls back to the
// first entry.
void Select(QComboBox* list, int data)
{
    if (!list)
        return;
    const int index = list->findData(data);
    list->setCurrentIndex(index >= 0 ? index : 0);
}

// Gives the data of the chosen entry, or fallback when the list is absent or has no selection, so
// a missing control leaves the stored value as it was.
int Selected(const QComboBox* list, int fallback)
{
    return list && list->currentIndex() >= 0 ? list->currentData().toInt() : fallback;
}

}  // namespace

CSetAlarmDlg::CSetAlarmDlg(const AlarmEntry& entry, const CActionRecord& action,
                           CSetEditActionDlg::Environment actionDialog, QWidget* parent)
    : CSetDialogBase(IDD_ALARM_EDIT, parent), m_entry(entry), m_action(action),
      m_actionDialog(std::move(actionDialog))
{
}

bool CSetAlarmDlg::UsesHalfDays()
{
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // The locale's short format marks the half day with an A in either case: "h:mm AP" has one,
    // "HH:mm" has none.
    return format.contains(QLatin1Char('A'), Qt::CaseInsensitive);
}

bool CSetAlarmDlg::OnInitDialog()
{
    CreateSoftKeyBar();
    m_halfDays = UsesHalfDays();
    const QLocale locale;
    if (auto* hour = Item<QComboBox>(IDC_HOUR)) {
        // On the 12-hour clock the list holds 12, 1, ... 11 and the half day says which.
        for (int h = 0; h < (m_halfDays ? 12 : 24); ++h) {
            // The entry's data stays 0 where 12 is shown, so the data can be added to the half day
            // without a special case.
            const int shown = m_halfDays && h == 0 ? 12 : h;
            hour->addItem(m_halfDays ? QString::number(shown)
                                     : QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')),
                          h);
        }
        // An hour of 15 selects 3 here, and the half-day list below supplies the other 12.
        Select(hour, m_halfDays ? m_entry.hour % 12 : m_entry.hour);
        // activated comes only from the user's choice, so the selection made above does not mark
        // the dialog as modified.
        connect(hour, &QComboBox::activated, this, [this] { SetModified(); });
    }
    if (auto* minute = Item<QComboBox>(IDC_MINUTE)) {
        for (int m = 0; m < 60; ++m)
            minute->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), m);
        Select(minute, m_entry.minute);
        connect(minute, &QComboBox::activated, this, [this] { SetModified(); });
    }
    // The data is the number of hours to add, 0 or 12. The list is filled on the 24-hour clock
    // too, but is then hidden and not read by OnApply.
    if (auto* halfDay = Item<QComboBox>(IDC_HALF_DAY)) {
        halfDay->addItem(locale.amText(), 0);
        halfDay->addItem(locale.pmText(), 12);
        Select(halfDay, m_entry.hour >= 12 ? 12 : 0);
        halfDay->setVisible(m_halfDays);
        connect(halfDay, &QComboBox::activated, this, [this] { SetModified(); });
    }
    for (int day = 1; day <= 7; ++day) {
        if (auto* box = Item<QAbstractButton>(IDC_MONDAY + day - 1)) {
            box->setText(locale.dayName(day, QLocale::ShortFormat));
            // Bit 0 is Monday and bit 6 Sunday, in step with the locale's day numbers 1 to 7:
            // Wednesday is day 3, so its bit is 1 << 2 = 4. The box is set before its signal is
            // connected, because toggled also fires on changes made by code.
            box->setChecked(m_entry.days & (1u << (day - 1)));
            connect(box, &QAbstractButton::toggled, this, [this] { SetModified(); });
        }
    }
    if (auto* label = Item<QLineEdit>(IDC_LABEL)) {
        label->setMaxLength(CAlarmClock::MAX_LABEL_CHARS);
        label->setText(m_entry.label.left(CAlarmClock::MAX_LABEL_CHARS));
        connect(label, &QLineEdit::textEdited, this, [this] { SetModified(); });
    }
    if (auto* snooze = Item<QComboBox>(IDC_SNOOZE)) {
        std::vector<uint32_t> choices(std::begin(SNOOZE_CHOICES), std::end(SNOOZE_CHOICES));
        // An interval outside the choices, such as 7, is sorted in between 5 and 10. Without it
        // Select would fall back to the first entry, and OK would silently change the alarm.
        if (std::find(choices.begin(), choices.end(), m_entry.snoozeMinutes) == choices.end()) {
            choices.push_back(m_entry.snoozeMinutes);
            std::sort(choices.begin(), choices.end());
        }
        const QString format = LoadResString(IDS_ALARM_MINUTES, QStringLiteral("%d min"));
        for (const uint32_t minutes : choices)
            snooze->addItem(CTextFormat::Format(format, {int(minutes)}), int(minutes));
        Select(snooze, int(m_entry.snoozeMinutes));
        connect(snooze, &QComboBox::activated, this, [this] { SetModified(); });
    }
    if (auto* enabled = Item<QAbstractButton>(IDC_ENABLED))
        enabled->setChecked(m_entry.enabled);

    // Four columns to a row; a control named in several cells spans them, as Sunday does at the
    // end of its row.
    SetupFocusGrid(4, {
                          IDC_HOUR, IDC_MINUTE, IDC_HALF_DAY, IDC_HALF_DAY,              //
                          IDC_MONDAY, IDC_MONDAY + 1, IDC_MONDAY + 2, IDC_MONDAY + 3,    //
                          IDC_MONDAY + 4, IDC_MONDAY + 5, IDC_MONDAY + 6, IDC_MONDAY + 6,  //
                          IDC_LABEL, IDC_LABEL, IDC_LABEL, IDC_LABEL,                    //
                          IDC_SNOOZE, IDC_SNOOZE, IDC_SNOOZE, IDC_SNOOZE,                //
                          IDC_ACTION, IDC_ACTION, IDC_ACTION, IDC_ACTION,                //
                          IDC_ENABLED, IDC_ENABLED, IDC_ENABLED, IDC_ENABLED,            //
                      });
    // Comes after all the filling, so the dialog opens as unmodified.
    SetModified(false);
    return true;
}

void CSetAlarmDlg::OnControlCommand(int id)
{
    if (id == IDC_ACTION)
        EditAction();
    else if (id == IDC_ENABLED)
        SetModified();
}

// Opens on m_action as it stands, so a second visit shows the changes of the first. The record is
// taken back only after OK.
void CSetAlarmDlg::EditAction()
{
    CSetEditActionDlg dialog(m_actionDialog, m_action, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_action.CopyAction(dialog.Record());
    SetModified();
}

bool CSetAlarmDlg::OnApply()
{
    // The choices are gathered in a copy, so a refused entry leaves m_entry unchanged. Fields
    // without a control keep their values.
    AlarmEntry entry = m_entry;
    entry.hour = Selected(Item<QComboBox>(IDC_HOUR), m_entry.hour);
    // 3 PM gives 3 + 12 = 15, 12 AM gives 0 + 0 = 0 and 12 PM gives 0 + 12 = 12. The remainder
    // matters when the hour list is absent and the fallback is a full hour such as 15.
    if (m_halfDays)
        entry.hour = entry.hour % 12 + Selected(Item<QComboBox>(IDC_HALF_DAY), 0);
    entry.minute = Selected(Item<QComboBox>(IDC_MINUTE), m_entry.minute);
    // The days are rebuilt from the boxes alone; a day whose box is absent ends up off.
    entry.days = 0;
    for (int day = 1; day <= 7; ++day) {
        if (auto* box = Item<QAbstractButton>(IDC_MONDAY + day - 1); box && box->isChecked())
            entry.days |= 1u << (day - 1);
    }
    if (auto* label = Item<QLineEdit>(IDC_LABEL))
        entry.label = label->text();
    entry.snoozeMinutes = uint32_t(Selected(Item<QComboBox>(IDC_SNOOZE), int(m_entry.snoozeMinutes)));
    if (auto* enabled = Item<QAbstractButton>(IDC_ENABLED))
        entry.enabled = enabled->isChecked();
    // An empty text means the entry is accepted; otherwise it is the reason shown to the user.
    const QString why = CAlarmClock::Check(entry);
    if (!why.isEmpty()) {
        ShowMessageBox(this, IDS_ALARM_REFUSED, {why}, MbIcon::Exclamation, MbButtons::Ok);
        return false;
    }
    m_entry = entry;
    return true;
}
