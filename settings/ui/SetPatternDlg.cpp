// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetPatternDlg.h"

#include "output/ActionRecord.h"
#include "output/LedPattern.h"
#include "output/NotificationDevices.h"
#include "platform/clock/SystemClock.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/store/Profile.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "settings/SettingNames.h"
#include "settings/ui/EditLEDPatternDlg.h"
#include "settings/ui/TemplateFit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>
#include <thread>

using Status = CPatternRows::Status;
using View = CPatternRows::View;

namespace {

// The settings section under which this dialog reads and writes each of its profile values.
QString Section()
{
    return QLatin1String(SettingNames::SETTINGS_SECTION);
}

// The room below the list, in pixels.
constexpr int LIST_MARGIN = 6;

}  // namespace

// The dialog edits one pattern slot at a time. m_values holds the stored numbers of each slot,
// m_rows the editable rows of the slot in m_slot, and the list widget only mirrors m_rows. A
// change goes to m_rows first, ShowRows redraws the list, and SaveList turns the rows back into
// numbers before anything reads m_values. Without a clock passed in, the try-out engine runs on
// the system clock.
CSetPatternDlg::CSetPatternDlg(CProfile& profile, CNotificationDevices& devices,
                               IEngineOutput* output, QWidget* parent, const IClock* clock)
    : CSetDialogBase(IDD_SET_PATTERN, parent), m_profile(profile), m_devices(devices),
      m_engine(clock ? *clock : CSystemClock::Instance(), output)
{
    // The try-out never wakes the machine, and its end comes back to this dialog.
    m_engine.SetWakeUps(WakeUps::Never);
    m_engine.SetOwner(GetSafeHwnd());
}

// Covers a dialog destroyed while a try-out still plays. After a normal close, done() has already
// called StopPlay.
CSetPatternDlg::~CSetPatternDlg()
{
    if (m_playing)
        StopPlay();
}

QComboBox* CSetPatternDlg::Names() const
{
    return Item<QComboBox>(IDC_PATTERN);
}

QTreeWidget* CSetPatternDlg::List() const
{
    return Item<QTreeWidget>(IDC_LIST);
}

QSpinBox* CSetPatternDlg::CellEditor() const
{
    return Item<QSpinBox>(IDC_CELL_EDIT);
}

QSlider* CSetPatternDlg::Unit() const
{
    return Item<QSlider>(IDC_UNIT);
}

// Order matters here: the texts and view mode are loaded before the list is filled, since FillList
// draws with both, and the modified flag is cleared near the end so that setting up does not count
// as a user's change.
bool CSetPatternDlg::OnInitDialog()
{
    CreateSoftKeyBar(IDR_MENUBAR_PATTERN);
    m_onText = LoadResString(IDS_ON, QStringLiteral("ON"));
    m_offText = LoadResString(IDS_OFF, QStringLiteral("OFF"));
    m_endText = LoadResString(IDS_END, QStringLiteral("END"));
    m_infiniteText = LoadResString(IDS_INFINITE, QStringLiteral("Infinite"));
    if (QWidget* entries = GetDlgItem(IDC_LIST))
        entries->setAccessibleName(
            LoadResString(IDS_ACC_PATTERN_LIST, QStringLiteral("Pattern entries")));

    // The one spin box serves as editor for whichever time cell is tapped, so it stays hidden
    // until StartCellEdit places it. The event filter sits on the box and on its inner text field,
    // so Enter, Escape and focus loss are seen whichever of the two receives them.
    if (QSpinBox* editor = CellEditor()) {
        editor->hide();
        editor->setRange(0, CPatternRows::MAX_TIME);
        editor->setSpecialValueText(QString());
        editor->installEventFilter(this);
        if (QLineEdit* field = editor->findChild<QLineEdit*>())
            field->installEventFilter(this);
    }
    if (QSlider* unit = Unit()) {
        unit->setRange(UNIT_MIN, UNIT_MAX);
        unit->setSingleStep(UNIT_STEP);
        unit->setPageStep(UNIT_STEP);
        // The slider also moves when FillList shows another slot. m_filling is set during that, so
        // only a move by the user marks the dialog as modified.
        connect(unit, &QSlider::valueChanged, this, [this] {
            UpdateUnitLabel();
            if (!m_filling)
                SetModified();
        });
    }

    // A stored 1 selects Past Time; any other number falls back to Time Interval. done() writes
    // the same 1 or 0 back.
    const int view =
        m_profile.GetProfileInt(Section(), QLatin1String(SettingNames::PATTERN_VIEW_MODE.name),
                                SettingNames::PATTERN_VIEW_MODE.defaultValue);
    m_rows.SetView(view == 1 ? View::PastTime : View::TimeInterval);
    // Only a stored 1 selects the vibrator. done() writes m_playTarget itself, so PLAY_VIBRATOR
    // has to keep the value 1 for the choice to survive a reopening.
    m_playTarget =
        m_profile.GetProfileInt(Section(), QLatin1String(SettingNames::PATTERN_PLAY_MODE.name),
                                SettingNames::PATTERN_PLAY_MODE.defaultValue) == 1
            ? PLAY_VIBRATOR
            : PLAY_LED;
    m_rows.SetAutoOnOff(m_profile.GetProfileInt(
                            Section(), QLatin1String(SettingNames::PATTERN_AUTO_ADJUST_ONOFF.name),
                            SettingNames::PATTERN_AUTO_ADJUST_ONOFF.defaultValue) != 0);

    QComboBox* names = Names();
    if (names) {
        names->setEditable(true);
        // The position of an item is its slot number, so pressing Enter in the field must not add
        // an item to the drop-down.
        names->setInsertPolicy(QComboBox::NoInsert);
        // The field names the slot shown: leaving it with another slot's name must not switch
        // to that slot, as the drop-down does by itself for a text that matches an item.
        names->setCompleter(nullptr);
        QObject::disconnect(names->lineEdit(), &QLineEdit::editingFinished, names, nullptr);
        // The drop-down holds the focus for its text field, so its focus loss is the field's.
        names->installEventFilter(this);
        names->view()->installEventFilter(this);
        // The activated signal comes from a user's pick only. The setCurrentIndex(0) further down
        // therefore does not run SwitchSlot, which would save rows that are not filled yet.
        connect(names, &QComboBox::activated, this, &CSetPatternDlg::SwitchSlot);
    }
    // Profile entries count from 1, while m_values and the drop-down count from 0: entry 1 lands
    // in m_values[0] and item 0. An empty stored name is replaced by the default name for that
    // number.
    for (int n = 1; n <= LedPattern::SLOT_COUNT; ++n) {
        QString name = m_profile.GetProfileString(Section(), SettingNames::LedPatternNameName(n));
        if (name.isEmpty())
            name = LedPattern::DefaultPatternName(n);
        m_values[size_t(n - 1)] = LedPattern::ParseNumbers(
            m_profile.GetProfileString(Section(), SettingNames::LedPatternDataName(n)));
        if (names)
            names->addItem(name);
    }
    if (QTreeWidget* list = List()) {
        list->setColumnCount(2);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
        list->setUniformRowHeights(true);
        list->header()->setStretchLastSection(false);
        list->header()->setSectionsMovable(false);
        // Lines between the rows and the columns, as a grid of entries.
        list->setStyleSheet(
            QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid);"
                           " border-bottom: 1px solid palette(mid); }"
                           " QTreeView::item:selected { background: palette(highlight);"
                           " color: palette(highlighted-text); }"));
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        connect(
            list, &QTreeWidget::itemClicked, this, [this, list](QTreeWidgetItem* item, int column) {
                // A click with Ctrl or Shift held only changes the selection. Without this return,
                // picking several rows would also flip their status or open the editor.
                if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                    return;
                TapCell(list->indexOfTopLevelItem(item), column);
            });
        // The cell editor is a child laid over the list and does not move with the rows. Scrolling
        // therefore commits and closes it, before it can cover a different row's cell.
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { CommitCellEdit(AfterEdit::KeepSelection); });
    }
    m_slot = 0;
    if (names)
        names->setCurrentIndex(0);
    SetColumnHeader();
    FillList();
    SetPlayKeyText(PlayKeyText());
    SetModified(false);
    if (names)
        names->setFocus();
    return true;
}

// EditPoint compares the text chosen in the pop-up with these same strings, so the texts shown
// there and here must come from the same members.
QString CSetPatternDlg::StatusText(Status status) const
{
    switch (status) {
    case Status::On:
        return m_onText;
    case Status::Off:
        return m_offText;
    case Status::End:
        return m_endText;
    }
    return m_offText;
}

// Returns the selected row numbers in ascending order. Qt does not promise an order for
// selectedItems, and with no list or no selection the result is empty, so callers check the size
// before they use front().
std::vector<int> CSetPatternDlg::SelectedRows() const
{
    std::vector<int> rows;
    if (QTreeWidget* list = List()) {
        for (QTreeWidgetItem* item : list->selectedItems())
            rows.push_back(list->indexOfTopLevelItem(item));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Row numbers with no item are skipped, so a selection taken before rows were removed can be
// passed in. The last row found becomes the current one and is scrolled into view.
void CSetPatternDlg::SelectOnly(const std::vector<int>& rows)
{
    QTreeWidget* list = List();
    if (!list)
        return;
    list->clearSelection();
    for (int row : rows) {
        if (QTreeWidgetItem* item = list->topLevelItem(row)) {
            item->setSelected(true);
            // NoUpdate moves the current item without touching the selection; the default
            // behaviour would drop the rows selected in earlier rounds of the loop.
            list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            list->scrollToItem(item);
        }
    }
}

// Rebuilds the whole list from m_rows and restores the selection by row number, not by content.
// Callers that change what a row number means have to clear the selection first, as FillList and
// DeletePoints do.
void CSetPatternDlg::ShowRows()
{
    QTreeWidget* list = List();
    if (!list)
        return;
    m_filling = true;
    // Has to be read before clear(), which deletes the items along with their selection.
    const std::vector<int> selected = SelectedRows();
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_rows.Count());
    for (const CPatternRows::Row& row : m_rows.Rows()) {
        const QString time =
            row.time == CPatternRows::INFINITE_TIME ? m_infiniteText : QString::number(row.time);
        auto* item = new QTreeWidgetItem(QStringList{StatusText(row.status), time});
        item->setData(0, Qt::UserRole, row.point);
        items << item;
    }
    list->addTopLevelItems(items);
    SelectOnly(selected);
    m_filling = false;
}

// Loads the slot in m_slot into the slider and the rows, replacing what m_rows held. Edits not yet
// passed to SaveList are lost, so SwitchSlot and SetView save first.
void CSetPatternDlg::FillList()
{
    const std::vector<uint16_t>& values = m_values[size_t(m_slot)];
    m_filling = true;
    // The first number of a stored pattern is its unit. A slot without numbers shows UNIT_EMPTY
    // instead.
    if (QSlider* unit = Unit())
        unit->setValue(values.empty() ? UNIT_EMPTY : int(values.front()));
    m_filling = false;
    UpdateUnitLabel();
    m_rows.Fill(values);
    // The selected rows belong to the former contents; ShowRows would otherwise select the same
    // row numbers in the new ones.
    if (QTreeWidget* list = List())
        list->clearSelection();
    ShowRows();
}

// Dragging can leave the slider between two steps, so the value is rounded down to a multiple of
// UNIT_STEP by integer division. With a step of 50, for example, 130 / 50 * 50 gives 100. The
// label and the saved pattern both use this number, so they agree.
int CSetPatternDlg::CurrentUnit() const
{
    const QSlider* unit = Unit();
    const int value = unit ? unit->value() : UNIT_EMPTY;
    return value / UNIT_STEP * UNIT_STEP;
}

void CSetPatternDlg::UpdateUnitLabel()
{
    SetDlgItemText(IDC_UNIT_LABEL,
                   CTextFormat::Format(LoadResString(IDS_UNIT, QStringLiteral("Unit: %d ms")),
                                       {CurrentUnit()}));
}

// Writes to memory only; the profile is not touched until OnApply.
void CSetPatternDlg::SaveList()
{
    m_values[size_t(m_slot)] = m_rows.Save(static_cast<uint16_t>(CurrentUnit()));
}

void CSetPatternDlg::SetColumnHeader()
{
    QTreeWidget* list = List();
    if (!list)
        return;
    const QString time = m_rows.GetView() == View::PastTime
                             ? LoadResString(IDS_PAST_TIME_HEADER, QStringLiteral("Elapse Time"))
                             : LoadResString(IDS_INTERVAL_HEADER, QStringLiteral("Interval"));
    list->setHeaderLabels({LoadResString(IDS_STATUS_HEADER, QStringLiteral("ON/OFF")), time});
    list->setColumnWidth(0, STATUS_COLUMN_WIDTH);
    list->setColumnWidth(1, std::max(0, list->width() - STATUS_COLUMN_WIDTH - 20));
}

// A name is good when it is not blank and no other slot has it, with outer spaces ignored on both
// sides: "Blink " clashes with "Blink". The slot's own item is left out of the search, or an
// unchanged name would clash with itself. Silent returns the answer without a message box.
bool CSetPatternDlg::CheckName(NameProblems problems)
{
    QComboBox* names = Names();
    if (!names)
        return true;
    const QString name = names->currentText().trimmed();
    unsigned problem = 0;
    if (name.isEmpty()) {
        problem = IDS_NAME_MISSING;
    } else {
        for (int i = 0; i < names->count(); ++i) {
            if (i != m_slot && names->itemText(i).trimmed() == name)
                problem = IDS_NAME_USED;
        }
    }
    if (problem != 0 && problems == NameProblems::Tell)
        ShowMessageBox(this, problem, MbIcon::Exclamation, MbButtons::Ok);
    return problem == 0;
}

// Copies the field's text to the item of the current slot. It does not check the name, so callers
// run CheckName first. An unchanged text returns early and leaves the modified flag alone.
void CSetPatternDlg::Rename()
{
    QComboBox* names = Names();
    if (!names || m_slot >= names->count())
        return;
    const QString name = names->currentText();
    if (names->itemText(m_slot) == name)
        return;
    names->setItemText(m_slot, name);
    SetModified();
}

// The message box in CheckName takes the focus itself and can bring another focus loss;
// m_checkingName stops that from opening a second box. Nothing is checked while the dialog is
// being cancelled or has been closed.
void CSetPatternDlg::NameFocusLost()
{
    if (m_cancelling || m_checkingName || m_destroyed)
        return;
    m_checkingName = true;
    if (CheckName(NameProblems::Tell)) {
        Rename();
    } else if (QComboBox* names = Names()) {
        // The focus goes back once the move that took it away is over.
        QMetaObject::invokeMethod(
            names, [names] { names->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    m_checkingName = false;
}

// The open edit and the rows are stored while m_slot still names the old slot. Were m_slot changed
// first, the old slot's rows would overwrite the new slot's numbers.
void CSetPatternDlg::SwitchSlot(int slot)
{
    if (slot < 0 || slot >= LedPattern::SLOT_COUNT)
        return;
    CommitCellEdit(AfterEdit::KeepSelection);
    SaveList();
    m_slot = slot;
    FillList();
}

// A tap on the status column changes the status at once; a tap on the time column opens the
// editor. An edit open on another cell is committed first in both cases. In Past Time view the
// first row's time cannot be edited, so the user gets a message instead.
void CSetPatternDlg::TapCell(int row, int column)
{
    if (!m_rows.IsRow(row))
        return;
    if (column == 0) {
        CommitCellEdit(AfterEdit::KeepSelection);
        m_rows.TapStatus(row);
        ShowRows();
        SetModified();
        return;
    }
    CommitCellEdit(AfterEdit::KeepSelection);
    if (m_rows.GetView() == View::PastTime && row == 0) {
        ShowMessageBox(this, IDS_FIRST_POINT_FIXED, MbIcon::Exclamation, MbButtons::Ok);
        return;
    }
    StartCellEdit(row);
}

void CSetPatternDlg::StartCellEdit(int row)
{
    QSpinBox* editor = CellEditor();
    QTreeWidget* list = List();
    QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr;
    if (!editor || !item)
        return;
    // Only the last row of the Time Interval view may be Infinite. A spin box shows its special
    // text at its minimum, so the range is lowered to INFINITE_TIME for that row and starts at 0
    // for the others, where the special text is cleared.
    const bool lastInterval = m_rows.GetView() == View::TimeInterval && row == m_rows.Count() - 1;
    // On the last Time Interval row the value below 0 stands for Infinite.
    editor->setRange(lastInterval ? CPatternRows::INFINITE_TIME : 0, CPatternRows::MAX_TIME);
    editor->setSpecialValueText(lastInterval ? m_infiniteText : QString());
    editor->setValue(m_rows.At(row).time);
    // Scroll first, measure afterwards: the cell's rectangle depends on the scroll position.
    // m_editRow is still -1 here, so the commit that scrolling triggers finds nothing to do.
    list->scrollToItem(item);
    QRect cell = list->visualItemRect(item);
    cell.setLeft(list->header()->sectionViewportPosition(1));
    cell.setWidth(list->header()->sectionSize(1));
    // The cell is measured in the viewport's coordinates, but the editor is placed in the
    // dialog's, hence the mapping. The editor may be taller than the row, so that its text is not
    // cut off.
    const QPoint topLeft = list->viewport()->mapTo(this, cell.topLeft());
    const int height = std::max(cell.height(), editor->sizeHint().height());
    editor->setGeometry(QRect(topLeft, QSize(cell.width(), height)));
    m_editRow = row;
    editor->raise();
    editor->show();
    editor->setFocus();
    editor->selectAll();
}

// Safe to call with no edit open, since a negative m_editRow returns at once. That is why the
// other commands can call it first without asking. KeepSelection leaves focus and selection to the
// caller, while SelectRow selects the list's current row and gives the list the focus.
void CSetPatternDlg::CommitCellEdit(AfterEdit after)
{
    QSpinBox* editor = CellEditor();
    if (m_editRow < 0 || !editor)
        return;
    const int row = m_editRow;
    // Cleared before anything else, because redrawing can scroll the list and hiding the editor
    // takes its focus away. Both lead back into this method, which then returns at the top.
    m_editRow = -1;
    if (m_rows.IsRow(row)) {
        const bool lastInterval =
            m_rows.GetView() == View::TimeInterval && row == m_rows.Count() - 1;
        int value = editor->value();
        // A negative value is kept only as INFINITE_TIME on the last Time Interval row; elsewhere
        // it becomes 0.
        if (value < 0 && !(lastInterval && value == CPatternRows::INFINITE_TIME))
            value = 0;
        // Leaving a cell with the same non-zero time changes nothing and does not mark the dialog
        // as modified. A 0 goes through SetRow even when the row already held 0.
        if (value != m_rows.At(row).time || value == 0) {
            m_rows.SetRow(row, m_rows.At(row).status, value);
            ShowRows();
            SetModified();
        }
    }
    editor->hide();
    if (QTreeWidget* list = List(); list && after == AfterEdit::SelectRow) {
        if (QTreeWidgetItem* current = list->currentItem())
            SelectOnly({list->indexOfTopLevelItem(current)});
        list->setFocus();
    }
}

void CSetPatternDlg::CancelCellEdit()
{
    // Reset before hiding, so that the focus loss caused by hide() does not commit the value being
    // thrown away.
    m_editRow = -1;
    if (QSpinBox* editor = CellEditor())
        editor->hide();
    if (QTreeWidget* list = List())
        list->setFocus();
}

// The place for the new row follows from the selection. When an Infinite last row would have to
// become a number, the user is asked first, with the proposed time in the question; any answer but
// Yes leaves the rows as they are.
void CSetPatternDlg::AddPoint()
{
    CommitCellEdit(AfterEdit::KeepSelection);
    const int place = m_rows.InsertPlace(SelectedRows());
    if (m_rows.AddNeedsFiniteLast(place) &&
        ShowMessageBox(this, IDS_INFINITE_TO_NUMBER, {m_rows.DefaultTime(place)}, MbIcon::Question,
                       MbButtons::YesNo) != IDYES)
        return;
    const int row = m_rows.Add(place);
    ShowRows();
    SelectOnly({row});
    SetModified();
}

// Works on exactly one selected row. The pop-up offers END only for the last row in Past Time
// view, locks the status of rows after the first while automatic ON/OFF is on, and locks the time
// of the first row in Past Time view.
void CSetPatternDlg::EditPoint()
{
    CommitCellEdit(AfterEdit::KeepSelection);
    const std::vector<int> selected = SelectedRows();
    if (selected.size() != 1)
        return;
    const int row = selected.front();
    const CPatternRows::Row entry = m_rows.At(row);
    const bool pastTime = m_rows.GetView() == View::PastTime;
    CEditLEDPatternDlg point(this);
    point.SetMode(pastTime ? 1 : 0);
    point.AddStatus(m_onText);
    point.AddStatus(m_offText);
    if (pastTime && row == m_rows.Count() - 1)
        point.AddStatus(m_endText);
    point.SelectStatus(StatusText(entry.status));
    if (m_rows.GetAutoOnOff() && row != 0)
        point.DisableStatus();
    if (pastTime && row == 0)
        point.DisableTime();
    const bool infinite = entry.time == CPatternRows::INFINITE_TIME;
    // An Infinite row opens with 0. Leaving the 0 stores Infinite again, while entering 300 stores
    // 300.
    point.SetValue(infinite ? 0 : entry.time);
    if (point.DoModal() != IDOK)
        return;
    const QString text = point.Status();
    const Status status = text == m_onText    ? Status::On
                          : text == m_endText ? Status::End
                                              : Status::Off;
    // The pop-up cannot show Infinite; an Infinite row whose time was left alone keeps it.
    const int time = infinite && point.Value() == 0 ? CPatternRows::INFINITE_TIME : point.Value();
    m_rows.SetRow(row, status, time);
    ShowRows();
    SetModified();
}

void CSetPatternDlg::DeletePoints()
{
    CommitCellEdit(AfterEdit::KeepSelection);
    const std::vector<int> selected = SelectedRows();
    if (selected.empty())
        return;
    if (ShowMessageBox(this, IDS_DELETE_POINTS, MbIcon::Question, MbButtons::YesNo) != IDYES)
        return;
    m_rows.Delete(selected);
    // Without this, deleting rows 1 and 2 of five would leave the rows that moved up into places 1
    // and 2 selected, and a second delete would take them.
    if (QTreeWidget* list = List())
        list->clearSelection();
    ShowRows();
    SetModified();
}

void CSetPatternDlg::TogglePoints()
{
    CommitCellEdit(AfterEdit::KeepSelection);
    m_rows.Toggle(SelectedRows());
    ShowRows();
    SetModified();
    SaveList();
}

// The rows are saved in the old view and filled again in the new one: the numbers in m_values are
// the common form both views are built from. Saving after m_rows.SetView would read the rows under
// the wrong view.
void CSetPatternDlg::SetView(View view)
{
    CommitCellEdit(AfterEdit::KeepSelection);
    SaveList();
    m_rows.SetView(view);
    SetColumnHeader();
    FillList();
}

// Turning the mode on adjusts the existing rows at once; turning it off leaves them as they stand.
void CSetPatternDlg::ToggleAutoOnOff()
{
    CommitCellEdit(AfterEdit::KeepSelection);
    m_rows.SetAutoOnOff(!m_rows.GetAutoOnOff());
    if (m_rows.GetAutoOnOff()) {
        m_rows.ApplyAutoOnOff();
        ShowRows();
    }
}

QString CSetPatternDlg::PlayKeyText() const
{
    return m_playTarget == PLAY_VIBRATOR
               ? LoadResString(IDS_PLAY_VIBRATION, QStringLiteral("Play Vibration"))
               : LoadResString(IDS_PLAY_LED, QStringLiteral("Play LED"));
}

void CSetPatternDlg::SetPlayKeyText(const QString& text)
{
    SoftKeyBar().SetButtonText(ID_PLAY, text);
}

// Plays the current slot as edited, without a need to press OK: the rows are saved to m_values and
// the record's steps are built from there. Without an engine output it stops after saving.
void CSetPatternDlg::Play()
{
    CommitCellEdit(AfterEdit::KeepSelection);
    SaveList();
    if (!m_engine.Output())
        return;
    CActionRecord record;
    record.m_soundType = CActionRecord::SOUND_NONE;
    if (m_playTarget == PLAY_VIBRATOR) {
        record.m_playMode = CActionRecord::PLAY_VIBRATION;
        record.m_vibrationAction = CActionRecord::ACTION_PATTERN;
        record.m_vibrationPattern = -1;
        record.m_vibrationCount = 1;
    } else {
        record.m_playMode = CActionRecord::PLAY_LED;
        record.m_ledAction = CActionRecord::ACTION_PATTERN;
        record.m_ledPattern = -1;
        record.m_ledCount = 1;
    }
    for (const PatternStep& step : LedPattern::StepsFromNumbers(m_values[size_t(m_slot)]))
        record.AppendStep(step.state, step.duration);
    SetPlayKeyText(LoadResString(IDS_PATTERN_STOP, QStringLiteral("STOP")));
    // Set before the start: an alert without workers reports its end before PlayAction returns.
    m_playing = true;
    // A non-zero result means no end message will restore the key, so it is done here. If the end
    // was already reported during the call, m_playing is false and the message handler has reset
    // the text.
    if (m_engine.PlayAction(record, false) != 0 && m_playing) {
        m_playing = false;
        SetPlayKeyText(PlayKeyText());
    }
}

// The engine reports its end as WM_ACTION_FINISHED to this dialog, and that message clears
// m_playing. The loop has to pump messages for it to arrive; sleeping alone would run through
// every try. The wait is limited to about STOP_TRIES times STOP_PAUSE_MS, and the LEDs are
// switched off in either case.
void CSetPatternDlg::StopPlay()
{
    m_engine.StopOutput();
    for (int i = 0; i < STOP_TRIES && m_playing; ++i) {
        PumpWaitingMessages();
        if (!m_playing)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(STOP_PAUSE_MS));
    }
    m_devices.AllLedsOff();
}

void CSetPatternDlg::OnControlCommand(int id)
{
    QLineEdit* name = Names() ? Names()->lineEdit() : nullptr;
    switch (id) {
    case ID_PLAY:
        if (m_playing)
            StopPlay();
        else
            Play();
        break;
    // Choosing a target also starts playing it. During a running try-out only the choice is
    // stored: the key keeps its STOP text, and the end message later gives it the text for the new
    // target.
    case ID_PLAY_LED:
    case ID_PLAY_VIBRATION:
        m_playTarget = id == ID_PLAY_LED ? PLAY_LED : PLAY_VIBRATOR;
        if (!m_playing) {
            SetPlayKeyText(PlayKeyText());
            Play();
        }
        break;
    // Also useful with nothing playing, since StopPlay then skips its wait and still turns the
    // LEDs off.
    case ID_RESET_DEVICES:
        StopPlay();
        break;
    case ID_ADD_POINT:
        AddPoint();
        break;
    case ID_EDIT_POINT:
        EditPoint();
        break;
    case ID_DELETE_POINT:
        DeletePoints();
        break;
    case ID_TOGGLE:
        TogglePoints();
        break;
    case ID_SHOW_PAST_TIME:
        SetView(View::PastTime);
        break;
    case ID_SHOW_TIME_INTERVAL:
        SetView(View::TimeInterval);
        break;
    case ID_AUTO_ON_OFF:
        ToggleAutoOnOff();
        break;
    case ID_EDIT_CUT:
        if (name)
            name->cut();
        break;
    case ID_EDIT_COPY:
        if (name)
            name->copy();
        break;
    case ID_EDIT_PASTE:
        if (name)
            name->paste();
        break;
    case ID_EDIT_UNDO:
        if (name)
            name->undo();
        break;
    default:
        break;
    }
}

void CSetPatternDlg::OnUpdateCommand(CCmdUI& cmdUI)
{
    QLineEdit* name = Names() ? Names()->lineEdit() : nullptr;
    // Cut, copy, paste and undo act on the name field, so they are enabled only while it has the
    // focus.
    const bool nameFocused = name && focusWidget() == name;
    const std::vector<int> selected = SelectedRows();
    switch (cmdUI.Id()) {
    case ID_SHOW_PAST_TIME:
        cmdUI.SetCheck(m_rows.GetView() == View::PastTime);
        break;
    case ID_SHOW_TIME_INTERVAL:
        cmdUI.SetCheck(m_rows.GetView() == View::TimeInterval);
        break;
    case ID_PLAY_LED:
        cmdUI.SetCheck(m_playTarget == PLAY_LED);
        break;
    case ID_PLAY_VIBRATION:
        cmdUI.SetCheck(m_playTarget == PLAY_VIBRATOR);
        break;
    case ID_AUTO_ON_OFF:
        cmdUI.SetCheck(m_rows.GetAutoOnOff());
        break;
    case ID_DELETE_POINT:
        cmdUI.Enable(!selected.empty());
        break;
    case ID_EDIT_POINT:
        cmdUI.Enable(selected.size() == 1);
        break;
    case ID_TOGGLE:
        // With automatic ON/OFF on, only the first row's status is free to change. Toggle is then
        // enabled for no selection or for row 0 alone: {0} enables it, {0, 2} and {3} do not. With
        // the mode off, having any rows is enough.
        cmdUI.Enable(m_rows.Count() > 0 && (!m_rows.GetAutoOnOff() || selected.empty() ||
                                            (selected.size() == 1 && selected.front() == 0)));
        break;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
        cmdUI.Enable(nameFocused && name->hasSelectedText());
        break;
    case ID_EDIT_PASTE: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        cmdUI.Enable(nameFocused && data && data->hasText());
        break;
    }
    case ID_EDIT_UNDO:
        cmdUI.Enable(nameFocused && name->isUndoAvailable());
        break;
    default:
        break;
    }
}

// A bad name returns false before anything is written and puts the focus in the name field.
// Otherwise the name, the open cell and the rows are gathered in first, because the loop writes
// from the drop-down's items and m_values, not from the controls being edited.
bool CSetPatternDlg::OnApply()
{
    if (!CheckName(NameProblems::Silent)) {
        if (QComboBox* names = Names())
            names->setFocus();
        return false;
    }
    Rename();
    CommitCellEdit(AfterEdit::KeepSelection);
    SaveList();
    QComboBox* names = Names();
    for (int n = 1; n <= LedPattern::SLOT_COUNT; ++n) {
        if (names)
            m_profile.WriteProfileString(Section(), SettingNames::LedPatternNameName(n),
                                         names->itemText(n - 1));
        m_profile.WriteProfileString(Section(), SettingNames::LedPatternDataName(n),
                                     LedPattern::FormatNumbers(m_values[size_t(n - 1)]));
    }
    return true;
}

void CSetPatternDlg::OnCancel()
{
    // Set before the base class runs, because closing or asking about changes moves the focus, and
    // a bad name must not bring up its message while the user is cancelling.
    m_cancelling = true;
    CSetDialogBase::OnCancel();
    // Still open: the user kept the changes, and the name is checked again from now on.
    if (isVisible())
        m_cancelling = false;
}

LRESULT CSetPatternDlg::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The end of a try-out arrives here, whether it ran out or StopPlay is waiting for it.
    // PlayKeyText is read now, so a target chosen during playback shows up on the key.
    case WM_ACTION_FINISHED:
        m_playing = false;
        SetPlayKeyText(PlayKeyText());
        return 0;
    case WM_SET_SOFTKEY_TEXT:
        // Sent from this thread only: the second parameter points at the text.
        if (lParam != 0)
            SetPlayKeyText(*reinterpret_cast<const QString*>(lParam));
        return 0;
    case WM_LIST_FOCUS_FIRST:
        if (QComboBox* names = Names())
            names->hidePopup();
        if (QTreeWidget* list = List())
            list->setFocus();
        return 0;
    case WM_LIST_FOCUS_SECOND:
        if (m_rows.IsRow(int(wParam))) {
            SelectOnly({int(wParam)});
            if (QTreeWidget* list = List())
                list->setFocus();
        }
        return 0;
    default:
        return CSetDialogBase::OnMessage(message, wParam, lParam);
    }
}

void CSetPatternDlg::OnSize(int width, int height)
{
    CSetDialogBase::OnSize(width, height);
    // A resize can come before the controls exist; there is nothing to lay out until then.
    if (!IsCreated())
        return;
    // The rows above the list take the screen's width and grow in height with it as far as
    // the screen's height allows, but never get lower than the template draws them, so a
    // landscape screen gives its little height to the list, which takes what is left.
    const QRect area = TemplateArea();
    FitTemplateToWidth(Template(), Controls(), area, 1.0);
    if (QTreeWidget* list = List()) {
        // Read after the template was fitted, which sets the list's top. With the area's bottom at
        // 300 and the top at 120, the height is 300 - 6 - 120 = 174; a list starting below the
        // area gets 0 rather than a negative height.
        const QRect place = list->geometry();
        list->setGeometry(place.left(), place.top(), place.width(),
                          std::max(0, area.bottom() - LIST_MARGIN - place.top()));
    }
    if (QSpinBox* editor = CellEditor(); editor && m_editRow < 0)
        editor->hide();
    SetColumnHeader();
}

void CSetPatternDlg::done(int result)
{
    // m_destroyed lets the closing work run once, even if done() is called again, and silences the
    // name check from here on. View mode, play target and automatic ON/OFF are written whatever
    // the result, so they are kept after Cancel too, unlike names and patterns.
    if (!m_destroyed) {
        m_destroyed = true;
        CommitCellEdit(AfterEdit::KeepSelection);
        StopPlay();
        m_profile.WriteProfileInt(Section(), QLatin1String(SettingNames::PATTERN_VIEW_MODE.name),
                                  m_rows.GetView() == View::PastTime ? 1 : 0);
        m_profile.WriteProfileInt(Section(), QLatin1String(SettingNames::PATTERN_PLAY_MODE.name),
                                  m_playTarget);
        m_profile.WriteProfileInt(Section(),
                                  QLatin1String(SettingNames::PATTERN_AUTO_ADJUST_ONOFF.name),
                                  m_rows.GetAutoOnOff() ? 1 : 0);
    }
    CSetDialogBase::done(result);
}

bool CSetPatternDlg::eventFilter(QObject* watched, QEvent* event)
{
    QComboBox* names = Names();
    QTreeWidget* list = List();
    QSpinBox* editor = CellEditor();
    const QEvent::Type type = event->type();

    if (names && watched == names && type == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the drop-down or leaving the window is no move to another control.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            NameFocusLost();
    }
    // Picking an item replaces the field's text, so a typed name would be lost if it were not
    // stored now. A bad name does not hold up the drop-down; the slot just keeps its former name.
    if (names && watched == names->view() && type == QEvent::Show && !m_cancelling) {
        // The list of names opens: a good name in the field becomes the slot's name first.
        if (CheckName(NameProblems::Silent))
            Rename();
    }
    // Enter and Escape end the cell edit and are swallowed here. Passed on, they would reach the
    // dialog, where Qt takes Enter for the default button and Escape for a cancel.
    if (editor && (watched == editor || watched == editor->findChild<QLineEdit*>())) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitCellEdit(AfterEdit::SelectRow);
                return true;
            }
            if (key == Qt::Key_Escape) {
                CancelCellEdit();
                return true;
            }
        }
        // Leaving the editor commits its value, except when its own context menu took the focus.
        // The check on m_editRow skips the focus loss that hiding the editor causes after a commit
        // or a cancel.
        if (type == QEvent::FocusOut && m_editRow >= 0 &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            !editor->hasFocus())
            CommitCellEdit(AfterEdit::SelectRow);
    }
    if (list && watched == list) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EditPoint();
                return true;
            }
        }
        // The release belongs to the Enter press handled above and is swallowed with it, so no one
        // else acts on half of the key stroke.
        if (type == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
    }
    // Mouse events of a tree widget go to its viewport, so the double click is caught there. It
    // adds a point only on empty space with nothing selected; on a row it takes its normal course.
    if (list && watched == list->viewport() && type == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!list->itemAt(mouse->position().toPoint()) && list->selectedItems().isEmpty()) {
            AddPoint();
            return true;
        }
    }
    return CSetDialogBase::eventFilter(watched, event);
}
