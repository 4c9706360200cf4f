// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetGeneralDlg.h"

#include "platform/resource/ResourceModule.h"
#include "settings/ui/TickerLabel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>

namespace {

// Shows the general options in a dialog and writes them back to the profile on OK. The constructor
// loads the options, OnInitDialog fills the controls from them, and OnApply reads the check boxes
// and the minutes before saving. One table pairs check box ids with option members and drives both
// directions. The over-time mark goes into the options as soon as it is picked, but it too reaches
// the profile only through OnApply.
struct CheckBoxValue
{
    int id;
    int CGeneralOptions::*value;
};

// A new row here is enough to show and store an option. Asking about its change also needs a case
// in OnControlCommand, and keyboard focus needs an entry in the focus grid.
constexpr CheckBoxValue CHECK_BOXES[] = {
    {CSetGeneralDlg::IDC_NO_SUSPEND, &CGeneralOptions::playNoSuspend},
    {CSetGeneralDlg::IDC_BACK_LIGHT_OFF, &CGeneralOptions::playBackLightOff},
    {CSetGeneralDlg::IDC_FULL_SCREEN, &CGeneralOptions::playFullScreen},
    {CSetGeneralDlg::IDC_USE_OWN_VOLUME, &CGeneralOptions::playUseOwnVolume},
    {CSetGeneralDlg::IDC_RESTORE_START_TIME, &CGeneralOptions::restoreStartTime},
    {CSetGeneralDlg::IDC_RESET_UPCOUNT, &CGeneralOptions::resetUpcount},
    {CSetGeneralDlg::IDC_COUNTING_NOTICE, &CGeneralOptions::countingNotice},
};

}  // namespace

// Width plays no part: a height of 319 takes the compact template, 320 the full one.
int CSetGeneralDlg::TemplateFor(const QSize& screen)
{
    return screen.height() < COMPACT_BELOW_HEIGHT ? IDD_SET_GENERAL_COMPACT : IDD_SET_GENERAL;
}

// The base class needs the template id before any member exists, which is why TemplateFor is
// static.
CSetGeneralDlg::CSetGeneralDlg(CProfile& profile, QWidget* parent)
    : CSetDialogBase(TemplateFor(ScreenSize()), parent), m_profile(profile)
{
    CTickerLabel::RegisterControlClass();
    m_options.Load(m_profile);
}

bool CSetGeneralDlg::OnInitDialog()
{
    CreateSoftKeyBar();
    if (auto* list = Item<QComboBox>(IDC_MINUS_VALUE)) {
        for (const CGeneralOptions::MinusValue& entry : CGeneralOptions::MINUS_VALUES)
            list->addItem(CGeneralOptions::MinusValueText(entry), entry.value);
        // A stored mark of no entry leaves the list without a selection; OK writes it back.
        list->setCurrentIndex(CGeneralOptions::MinusValueIndex(m_options.countAfterFormat));
        connect(list, &QComboBox::activated, this, [this, list](int index) {
            if (index < 0)
                return;
            // The value comes from the item data, so the order of the list does not matter to what
            // is stored.
            m_options.countAfterFormat = list->itemData(index).toInt();
            SetModified();
        });
    }
    if (auto* note = qobject_cast<CTickerLabel*>(GetDlgItem(IDC_NOTE))) {
        const QString text = LoadResString(IDS_NOTE);
        note->SetRepeatingText(text);
        note->SetFinalText(text);
        note->SetPasses(NOTE_PASSES);
        note->StartTicker(NOTE_INTERVAL_MS);
    }
    for (const CheckBoxValue& box : CHECK_BOXES) {
        if (auto* button = Item<QAbstractButton>(box.id)) {
            button->setCheckable(true);
            // Any stored value other than 0 shows as checked; OnApply writes back plain 1 or 0.
            button->setChecked(m_options.*box.value != 0);
        }
    }
    if (auto* edit = Item<QLineEdit>(IDC_MISSED_AFTER)) {
        edit->setValidator(
            new QIntValidator(0, CGeneralOptions::MISSED_AFTER_MAX_MINUTES, edit));
        edit->setText(QString::number(m_options.missedAfterMinutes));
        // Connected after the text is set, and textEdited reports typing only, so filling the box
        // is no change.
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    }
    FitButtonTexts();
    SetupFocusGrid(1, {IDC_NO_SUSPEND, IDC_BACK_LIGHT_OFF, IDC_FULL_SCREEN, IDC_COUNTING_NOTICE,
                       IDC_USE_OWN_VOLUME, IDC_RESTORE_START_TIME, IDC_RESET_UPCOUNT,
                       IDC_MINUS_VALUE, IDC_MISSED_AFTER});
    // Filling the controls must not count as a change by the user, so the mark is cleared last.
    SetModified(false);
    return true;
}

bool CSetGeneralDlg::IsChecked(int id) const
{
    auto* button = Item<QAbstractButton>(id);
    return button && button->isChecked();
}

void CSetGeneralDlg::OnControlCommand(int id)
{
    // The end rules change their values without counting as a change to be asked about.
    switch (id) {
    case IDC_NO_SUSPEND:
    case IDC_BACK_LIGHT_OFF:
    case IDC_FULL_SCREEN:
    case IDC_USE_OWN_VOLUME:
    case IDC_COUNTING_NOTICE:
        SetModified();
        break;
    default:
        break;
    }
}

bool CSetGeneralDlg::OnApply()
{
    for (const CheckBoxValue& box : CHECK_BOXES)
        m_options.*box.value = IsChecked(box.id) ? 1 : 0;
    // The box takes digits only; an empty one, or one beyond the largest, keeps the limit
    // that was set.
    if (auto* edit = Item<QLineEdit>(IDC_MISSED_AFTER)) {
        bool ok = false;
        const int minutes = edit->text().toInt(&ok);
        if (ok && minutes >= 0 && minutes <= CGeneralOptions::MISSED_AFTER_MAX_MINUTES)
            m_options.missedAfterMinutes = minutes;
        // Puts the accepted or kept number back into the box, so that it shows what is saved.
        edit->setText(QString::number(m_options.missedAfterMinutes));
    }
    m_options.Save(m_profile);
    return true;
}
