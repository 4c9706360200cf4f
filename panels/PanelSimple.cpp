// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelSimple.h"

#include "count/TimerCount.h"
#include "panels/PanelBeep.h"
#include "panels/PanelHost.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/store/Profile.h"
#include "res/ResourceIds.h"
#include "settings/CustomTime.h"
#include "settings/DisplayFormatList.h"
#include "settings/SpokenCount.h"

#include <QAbstractButton>
#include <QApplication>

#include <algorithm>
#include <cmath>

namespace {

using enum CPanelBase::ControlId;
using enum CPanelSimple::PresetButtonId;

// Key-navigation grids, rows from the top.
constexpr int32_t PORTRAIT_GRID[4 * 4] = {
    IDC_MODE_LIST,  IDC_MODE_LIST,  IDC_FULL_SCREEN, IDC_CHANGE_DISPLAY,  //
    IDC_ADD_3,      IDC_ADD_2,      IDC_ADD_1,       IDC_ADD_0,           //
    IDC_SUBTRACT_3, IDC_SUBTRACT_2, IDC_SUBTRACT_1,  IDC_SUBTRACT_0,      //
    IDC_START,      IDC_START,      IDC_START,       IDC_CLEAR,           //
};
// A control repeated in neighbouring cells spans them: Start fills the last column of two rows,
// the mode list two columns of one row. The table's shape must match the 5 and 3 given to Setup.
constexpr int32_t LANDSCAPE_GRID[5 * 3] = {
    IDC_MODE_LIST,  IDC_MODE_LIST,  IDC_FULL_SCREEN, IDC_CHANGE_DISPLAY, IDC_START,  //
    IDC_ADD_3,      IDC_ADD_2,      IDC_ADD_1,       IDC_ADD_0,          IDC_START,  //
    IDC_SUBTRACT_3, IDC_SUBTRACT_2, IDC_SUBTRACT_1,  IDC_SUBTRACT_0,     IDC_CLEAR,  //
};

// The preset buttons from left to right, add row then subtract row.
constexpr int ADD_ROW[4] = {IDC_ADD_3, IDC_ADD_2, IDC_ADD_1, IDC_ADD_0};
// Screen order is the reverse of the preset index: entry 0 here is preset 3. Use these rows for
// layout, and ADD_BUTTONS or SUBTRACT_BUTTONS wherever an index has to match m_presetMs.
constexpr int SUBTRACT_ROW[4] = {IDC_SUBTRACT_3, IDC_SUBTRACT_2, IDC_SUBTRACT_1, IDC_SUBTRACT_0};

}  // namespace

CPanelSimple::CPanelSimple(IPanelHost& host) : CPanelBase(host) {}

void CPanelSimple::ReloadButtons()
{
    for (int i = 0; i < PRESET_COUNT; ++i) {
        uint32_t value = 0;
        QString label;
        bool automatic = true;
        LoadCustomTime(Host().Profile(), i, true, value, label, automatic);
        m_presetMs[size_t(i)] = CustomTimeDuration(value);
        SetButtonText(ADD_BUTTONS[size_t(i)], CustomTimeShownLabel(true, value, label, automatic));
        // The captions are short ("10 Min", "-"); a screen reader says what a button does.
        const QString duration = SpokenCount::Duration(m_presetMs[size_t(i)]);
        if (QWidget* add = GetDlgItem(ADD_BUTTONS[size_t(i)]))
            add->setAccessibleName(CTextFormat::Format(
                LoadResString(IDS_ACC_ADD, QStringLiteral("Add %s")), {QVariant(duration)}));
        if (QWidget* subtract = GetDlgItem(SUBTRACT_BUTTONS[size_t(i)]))
            subtract->setAccessibleName(CTextFormat::Format(
                LoadResString(IDS_ACC_SUBTRACT, QStringLiteral("Subtract %s")),
                {QVariant(duration)}));
    }
    ApplyControlFonts();
}

uint32_t CPanelSimple::PresetDuration(int index) const
{
    // An index outside 0 to 3 gives 0, which adds no time.
    return index >= 0 && index < PRESET_COUNT ? m_presetMs[size_t(index)] : 0;
}

void CPanelSimple::EnableInput(bool enable)
{
    // While a count runs, one preset still adds time: more time for the tea is asked for
    // while it steeps, and restarting the count for it would lose the time run.
    for (int i = 0; i < PRESET_COUNT; ++i) {
        EnableControl(ADD_BUTTONS[size_t(i)], enable || i == RUNNING_PRESET);
        EnableControl(SUBTRACT_BUTTONS[size_t(i)], enable);
    }
    EnableControl(IDC_CLEAR, enable);
}

void CPanelSimple::OnCommand(int id)
{
    for (int i = 0; i < PRESET_COUNT; ++i) {
        if (id == ADD_BUTTONS[size_t(i)] || id == SUBTRACT_BUTTONS[size_t(i)]) {
            const bool subtract = id == SUBTRACT_BUTTONS[size_t(i)];
            Guarded([this, i, subtract] { OnPreset(i, subtract); });
            return;
        }
    }
    CPanelBase::OnCommand(id);
}

void CPanelSimple::OnPreset(int index, bool subtract)
{
    if (Count().IsCountBusy(Busy::CountingOrPlaying)) {
        // Past the end point, counting up and in Repeat there is no time left to add to.
        if (index != RUNNING_PRESET || subtract ||
            Count().AddTime(int64_t(m_presetMs[size_t(index)] / 1000)) < 0)
            PanelBeep::SoundBeep(PanelBeep::Beep::Error);
        Refresh(Repaint::IfChanged, RefreshTarget::Shown);
        return;
    }
    if (Count().AddPresetTime(m_presetMs[size_t(index)], subtract)) {
        uint32_t mode = 0;
        uint32_t interval = 0;
        ReadSelection(mode, interval);
        if (mode == COUNT_MODE_COUNT_UP) {
            SelectData(CTimerCount::DATA_STOP);
            ReadSelection(mode, interval);
            Count().SetCountMode(mode, interval);
        }
    }
    ApplyPlainColors();
    Host().SwitchLedsOff();
    Refresh(Repaint::IfChanged, RefreshTarget::Shown);
}

void CPanelSimple::OnClear()
{
    Count().ClearCount();
    Host().SwitchLedsOff();
    ApplyPlainColors();
    // Repaints even if the display text is the same as before, unlike a preset press, which
    // repaints on a change only.
    Refresh(Repaint::Always, RefreshTarget::Shown);
    RefillModeList(COUNT_MODE_STOP, false);
}

void CPanelSimple::SetupFocusGrid()
{
    const int landscape = IsLandscape() ? 1 : 0;
    // The grid already fits this orientation, so repeated layouts leave it and its current cell
    // alone.
    if (landscape == m_gridOrientation)
        return;
    // The focused control is noted before Setup replaces the grid. Focus outside this panel counts
    // as Start.
    QWidget* focus = QApplication::focusWidget();
    const int focusId = focus && isAncestorOf(focus) ? ControlIdOf(focus) : IDC_START;
    if (landscape)
        FocusGrid().Setup(5, 3, LANDSCAPE_GRID, CFocusGrid::Wrap::On, 4, 0, this);
    else
        FocusGrid().Setup(4, 4, PORTRAIT_GRID, CFocusGrid::Wrap::On, 0, 3, this);
    // Without a usable id the grid stays at the cell given to Setup, which is Start in both
    // tables: column 4, row 0 in landscape and column 0, row 3 in portrait.
    if (focusId > 0)
        FocusGrid().SyncTo(focusId);
    m_gridOrientation = landscape;
}

void CPanelSimple::LayoutPanel()
{
    // Portrait is the template's layout as it stands after the relayout of a resize.
    if (IsLandscape())
        LayoutLandscape();
    CPanelBase::LayoutPanel();
    // While the value is -1 no grid exists yet, and a layout does not create the first one; later
    // layouts swap it when the orientation has changed.
    if (m_gridOrientation != -1)
        SetupFocusGrid();
}

void CPanelSimple::LayoutLandscape()
{
    // The rows keep their order and grid: the count display across the top, the After
    // Countdown row under it, the two preset rows filling the rest of the height on the
    // left, and Start and Clear in a column on the right (LayoutButtons).
    const QRect p = TemplateArea();
    // One scale for both directions, taken from the tighter one and never below 0.5. An area of
    // 640 x 324 gives min(2.0, 1.5) = 1.5, so px(4) is 6.
    const double u = std::max(0.5, std::min(p.width() / 320.0, p.height() / 216.0));
    auto px = [u](double units) { return int(std::lround(units * u)); };
    const int margin = px(4);
    const int gap = px(4);
    // The right 24 % is kept for Start and Clear. At a width of 320 that is 77, so leftRight is
    // 243 and each column is (243 - 4 - 12) / 4 = 56 wide; the last one ends at 240, the division
    // having dropped the rest.
    const int leftRight = p.width() - int(std::lround(p.width() * 0.24));
    const int columnWidth = (leftRight - margin - 3 * gap) / 4;
    auto columnX = [&](int column) { return margin + column * (columnWidth + gap); };

    const int displayHeight = int(std::lround(p.height() * 0.30));
    SetRect(IDC_COUNT_DISPLAY, QRect(margin, margin, p.width() - margin - px(8), displayHeight));
    int y = margin + displayHeight + px(3);
    SetRect(IDC_MODE_LABEL, QRect(margin + px(2), y, px(150), px(16)));
    y += px(16) + px(2);
    const int optionHeight = px(30);
    SetRect(IDC_MODE_LIST, QRect(columnX(0), y, 2 * columnWidth + gap, optionHeight));
    SetRect(IDC_FULL_SCREEN, QRect(columnX(2), y, columnWidth, optionHeight));
    SetRect(IDC_CHANGE_DISPLAY, QRect(columnX(3), y, columnWidth, optionHeight));

    const QRect f = RectOf(IDC_FULL_SCREEN);
    const int fBottom = f.top() + f.height();
    const int r = p.height() - fBottom;
    // t shares out the height left under the option row. At 320 x 216 that row ends at 120, so r
    // is 96 and t is 39: the add row runs from 125 to 169 and the subtract row from 174 to 208.
    const int t = std::max(px(10), (r - px(18)) / 2);
    for (int i = 0; i < 4; ++i) {
        SetRect(ADD_ROW[i], QRect(columnX(i), fBottom + px(5), columnWidth, t + px(5)));
        SetRect(SUBTRACT_ROW[i],
                QRect(columnX(i), fBottom + px(15) + t, columnWidth, std::max(1, t - px(5))));
    }
}

void CPanelSimple::ApplyControlFonts()
{
    // The base class goes first, so that its sizes cannot replace the larger ones set below.
    CPanelBase::ApplyControlFonts();
    // The preset and Start buttons carry the panel's main actions: a larger, bold face, as
    // large as the labels allow.
    FitButtonFonts({IDC_ADD_3, IDC_ADD_2, IDC_ADD_1, IDC_ADD_0}, 1.35, true);
    FitButtonFonts({IDC_SUBTRACT_3, IDC_SUBTRACT_2, IDC_SUBTRACT_1, IDC_SUBTRACT_0}, 1.8, true);
    FitButtonFont(IDC_START, 1.5, true);
    FitButtonFont(IDC_CLEAR, 1.35, true);
}

void CPanelSimple::OnActivate()
{
    // The count belongs to the host and can have changed while another panel was shown, so the
    // options and the selection are synchronised on each activation.
    CPanelBase::OnActivate();
    SyncCountOptions();
    SyncModeSelection();
}

void CPanelSimple::focusInEvent(QFocusEvent* event)
{
    CPanelBase::focusInEvent(event);
    Guarded([this] { Refresh(Repaint::IfChanged, RefreshTarget::Shown); });
}
