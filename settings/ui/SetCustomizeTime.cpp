// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetCustomizeTime.h"

#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/MessageBox.h"
#include "settings/CustomTime.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

// Edits a set of preset times in m_presets, a working copy loaded from the profile when the dialog
// opens and saved only by OnApply. The handlers write to the preset chosen in the target list,
// while ShowPreset goes the other way and fills the controls from one preset. The count box is the
// hub: the spin writes only to the box, and the box's handler stores the count, renews the
// automatic label and moves the spin along.
CSetCustomizeTime::CSetCustomizeTime(CProfile& profile, QWidget* parent)
    : CSetDialogBase(IDD_SET_CUSTOMIZE_TIME, parent), m_profile(profile)
{
}

bool CSetCustomizeTime::OnInitDialog()
{
    CreateSoftKeyBar();
    m_title = LoadResString(m_presets.IsButtons() ? IDS_TITLE_BUTTONS : IDS_TITLE_SNOOZE);
    SetDlgItemText(IDC_TITLE, m_title);
    PlaceRule();

    auto* spin = Item<QSpinBox>(IDC_SPIN);
    if (spin) {
        spin->setRange(COUNT_MIN, COUNT_MAX);
        spin->setWrapping(false);
        // The spin is the pair of arrows beside the count; the count box shows the number.
        if (auto* inner = spin->findChild<QLineEdit*>())
            inner->setVisible(false);
    }
    // The presets must be loaded before ShowPreset reads them and before the handlers connected
    // below can write to them.
    m_presets.Load(m_profile);

    if (auto* unit = Item<QComboBox>(IDC_UNIT)) {
        const struct
        {
            unsigned stringId;
            uint32_t unit;
        } units[] = {
            {IDS_UNIT_SECOND, CUSTOM_TIME_SECONDS},
            {IDS_UNIT_MINUTE, CUSTOM_TIME_MINUTES},
            {IDS_UNIT_HOUR, CUSTOM_TIME_HOURS},
        };
        // A unit whose name is missing from the language module is left out.
        for (const auto& entry : units) {
            if (const std::optional<QString> name = CResources::Current().String(entry.stringId))
                unit->addItem(*name, entry.unit);
        }
        connect(unit, &QComboBox::activated, this, [this] { OnUnitChanged(); });
    }
    if (auto* target = Item<QComboBox>(IDC_TARGET)) {
        for (int i = 0; i < CCustomTimeSet::PRESET_COUNT; ++i)
            target->addItem(CTextFormat::Format(QStringLiteral("%s %d"), {m_title, i + 1}), i);
        target->setCurrentIndex(0);
        // The entries share the long title; the open list keeps their numbers in sight.
        target->view()->setTextElideMode(Qt::ElideMiddle);
        // activated does not fire when code changes the selection, so such code has to call
        // ShowPreset itself, as OnApply does.
        connect(target, &QComboBox::activated, this, [this] { ShowPreset(SelectedTarget()); });
    }
    if (auto* count = Item<QLineEdit>(IDC_COUNT)) {
        // The box takes digits only, as a number-only edit does.
        count->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), count));
        // textChanged also fires for text set by code; the spin relies on this to have its number
        // stored.
        connect(count, &QLineEdit::textChanged, this, &CSetCustomizeTime::OnCountChanged);
    }
    if (spin)
        connect(spin, &QSpinBox::valueChanged, this, &CSetCustomizeTime::OnSpinChanged);
    if (auto* fixed = Item<QLineEdit>(IDC_FIXED_TEXT)) {
        connect(fixed, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_presets.SetLabel(SelectedTarget(), text); });
    }

    // Two columns to a row: only the count and the spin share one, and the other controls span
    // both cells.
    SetupFocusGrid(2, {
                          IDC_TARGET, IDC_TARGET,          //
                          IDC_COUNT, IDC_SPIN,             //
                          IDC_UNIT, IDC_UNIT,              //
                          IDC_AUTOMATIC, IDC_AUTOMATIC,    //
                          IDC_FIXED, IDC_FIXED,            //
                          IDC_FIXED_TEXT, IDC_FIXED_TEXT,  //
                      });
    // Runs after the signals are connected, so it passes through the handlers; the modified mark
    // is therefore cleared after it.
    ShowPreset(0);
    SetModified(false);
    return true;
}

// The preset's index is the data of the chosen entry, or -1 when the list is absent or has no
// selection.
int CSetCustomizeTime::SelectedTarget() const
{
    auto* target = Item<QComboBox>(IDC_TARGET);
    if (!target || target->currentIndex() < 0)
        return -1;
    return target->currentData().toInt();
}

void CSetCustomizeTime::ShowPreset(int index)
{
    if (index < 0)
        return;
    // This is a copy, because setting the texts below fires handlers that write to m_presets while
    // the preset is still being read.
    const CCustomTimeSet::Preset preset = m_presets.At(index);
    SetDlgItemText(IDC_COUNT, QString::number(CustomTimeCount(preset.value)));
    if (auto* unit = Item<QComboBox>(IDC_UNIT)) {
        const int found = unit->findData(CustomTimeUnitOf(preset.value));
        // A unit left out of the list shows the first entry instead, or none when the list is
        // empty. The preset keeps its own unit until the user picks one, since activated does not
        // fire here.
        unit->setCurrentIndex(found >= 0 ? found : (unit->count() > 0 ? 0 : -1));
    }
    if (auto* automatic = Item<QRadioButton>(IDC_AUTOMATIC))
        automatic->setChecked(preset.automatic);
    if (auto* fixed = Item<QRadioButton>(IDC_FIXED))
        fixed->setChecked(!preset.automatic);
    EnableLabelControls(preset.automatic);
    RefreshAutomaticText(index);
    SetDlgItemText(IDC_FIXED_TEXT, preset.label);
}

// The label is worked out from the stored preset, so a new count or unit must be in m_presets
// before this is called.
void CSetCustomizeTime::RefreshAutomaticText(int index)
{
    SetDlgItemText(IDC_AUTOMATIC_TEXT, m_presets.AutomaticLabel(index));
}

// Exactly one of the two label texts is enabled at a time: the fixed one for typing, or the
// automatic one.
void CSetCustomizeTime::EnableLabelControls(bool automatic)
{
    if (QWidget* fixed = GetDlgItem(IDC_FIXED_TEXT))
        fixed->setEnabled(!automatic);
    if (QWidget* shown = GetDlgItem(IDC_AUTOMATIC_TEXT))
        shown->setEnabled(automatic);
}

void CSetCustomizeTime::OnCountChanged(const QString& text)
{
    const int index = SelectedTarget();
    if (index < 0)
        return;
    // The set returns the count it kept, which can differ from the number typed.
    const uint32_t count = m_presets.SetCountText(index, text);
    // A number past the largest count is held to it, and the box shows the count kept.
    if (count == CCustomTimeSet::COUNT_MAX && text != QString::number(count)) {
        // Changing the box runs this handler again with the kept number, which then passes the
        // test above and renews the label and the spin. That is why this run ends here. A largest
        // count typed with leading zeros is rewritten in the same way.
        SetDlgItemText(IDC_COUNT, QString::number(count));
        return;
    }
    RefreshAutomaticText(index);
    // The spin steps on from the number shown, within its own range.
    if (auto* spin = Item<QSpinBox>(IDC_SPIN)) {
        // Without the block, a count that the clamp raises to COUNT_MIN would be written back into
        // the box while the user is still typing.
        const QSignalBlocker block(spin);
        spin->setValue(
            std::clamp(int(CustomTimeCount(m_presets.At(index).value)), COUNT_MIN, COUNT_MAX));
    }
}

// Nothing is stored here; the change of the box's text leads to OnCountChanged, which does it.
void CSetCustomizeTime::OnSpinChanged(int value)
{
    SetDlgItemText(IDC_COUNT, QString::number(value));
}

void CSetCustomizeTime::OnUnitChanged()
{
    const int index = SelectedTarget();
    if (index < 0)
        return;
    if (auto* unit = Item<QComboBox>(IDC_UNIT); unit && unit->currentIndex() >= 0) {
        m_presets.SetUnit(index, unit->currentData().toUInt());
        // The automatic label depends on the unit as well as the count.
        RefreshAutomaticText(index);
    }
    SetModified();
}

void CSetCustomizeTime::OnControlCommand(int id)
{
    const int index = SelectedTarget();
    if (id == IDC_AUTOMATIC || id == IDC_FIXED) {
        const bool automatic = id == IDC_AUTOMATIC;
        // The choice decides both which label text is enabled and which one the preset uses.
        EnableLabelControls(automatic);
        m_presets.SetAutomatic(index, automatic);
        SetModified();
    }
}

bool CSetCustomizeTime::OnApply()
{
    // A preset of no time is refused with the range, on the preset it is in.
    const int empty = m_presets.FirstWithoutCount();
    // A negative index means that every preset has a count. One without a count stops the saving
    // of all of them, so the profile never receives part of the set.
    if (empty >= 0) {
        if (auto* target = Item<QComboBox>(IDC_TARGET)) {
            const int item = target->findData(empty);
            // The controls are refilled only when the empty preset is not the one already shown.
            if (item >= 0 && item != target->currentIndex()) {
                target->setCurrentIndex(item);
                ShowPreset(empty);
            }
        }
        ShowMessageBox(this, IDS_COUNT_OUT_OF_RANGE, {COUNT_MIN, COUNT_MAX}, MbIcon::Exclamation,
                       MbButtons::Ok, QStringLiteral("The time must be a number from %d to %d."));
        if (QWidget* count = GetDlgItem(IDC_COUNT))
            count->setFocus();
        return false;
    }
    m_presets.Save(m_profile);
    return true;
}

void CSetCustomizeTime::OnSize(int width, int height)
{
    // The base class handles the new size first, and the rule is then placed from the geometry the
    // label has after that.
    CSetDialogBase::OnSize(width, height);
    PlaceRule();
}

void CSetCustomizeTime::PlaceRule()
{
    // The rule under the title is a line one pixel high along the bottom of its place.
    auto* rule = Item<QLabel>(IDC_RULE);
    if (!rule)
        return;
    rule->setText(QString());
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    // The label fills itself with its Window colour, so giving that the text colour draws the line
    // without any text.
    palette.setColor(QPalette::Window, palette.color(QPalette::WindowText));
    rule->setPalette(palette);
    const QRect place = rule->geometry();
    // A place from y 40 with height 20 has its bottom at 59, so the line lies at 59. Run again on
    // the line itself, the bottom is still 59, so repeated calls do not move it.
    rule->setGeometry(place.left(), place.bottom(), place.width(), 1);
}
