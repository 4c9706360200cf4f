// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetDisplayFormat.h"

#include "platform/clock/SystemClock.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "settings/DisplayFormat.h"
#include "settings/DisplayFormatList.h"
#include "settings/SettingNames.h"
#include "settings/ui/FSDStatic.h"
#include "settings/ui/PanelAppearance.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidget>

#include <algorithm>

namespace {

QString Section()
{
    return QLatin1String(SettingNames::SETTINGS_SECTION);
}

// The repeat keywords offered after the 24 unit keywords.
const char* const REPEAT_KEYWORDS[] = {"%R%", "%R0%", "%0R%", "%0R0%", "%R1%", "%0R1%"};

// The keys that move the current row of the list. Left and Right are not among them and go on to
// the focus grid.
bool IsNavigationKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
           key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

}  // namespace

// A null clock means the system clock; a clock passed in is used by the preview in its place.
CSetDisplayFormat::CSetDisplayFormat(CProfile& profile, int currentIndex, int languageId,
                                     QWidget* parent, const IClock* clock)
    : CSetDialogBase(IDD_SET_DISPLAY_FORMAT, parent), m_profile(profile), m_languageId(languageId),
      m_preview(clock ? *clock : CSystemClock::Instance())
{
    // The preview is looked up as a CFSDStatic further down, so the control class has to be known
    // before the template's controls are built.
    CFSDStatic::RegisterControlClass();
    // No row is current until OnInitDialog has loaded the formats.
    m_formats.SetCurrent(-1);
    // The opener's index; a negative one counts as the first row.
    m_initialIndex = std::max(currentIndex, 0);
}

CSetDisplayFormat::~CSetDisplayFormat() = default;

// Edit, List and Keywords look their control up on each call and may give null, so callers test
// the result.
QLineEdit* CSetDisplayFormat::Edit() const
{
    return Item<QLineEdit>(IDC_FORMAT_EDIT);
}

QTreeWidget* CSetDisplayFormat::List() const
{
    return Item<QTreeWidget>(IDC_FORMATS);
}

QComboBox* CSetDisplayFormat::Keywords() const
{
    return Item<QComboBox>(IDC_KEYWORD);
}

// The order matters: the formats are loaded before the list is filled, the row is entered before
// the edit box is connected, and the modified flag is cleared after all of it.
bool CSetDisplayFormat::OnInitDialog()
{
    CreateSoftKeyBar(IDR_MENUBAR_DISPLAY_FORMAT);

    QTreeWidget* list = List();
    QLineEdit* edit = Edit();
    if (list) {
        list->setAccessibleName(LoadResString(IDS_ACC_FORMAT_LIST, QStringLiteral("Display formats")));
        list->setColumnCount(1);
        list->setHeaderLabels({QString()});
        list->header()->hide();
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
        list->setTextElideMode(Qt::ElideRight);
        // Mouse presses arrive at the viewport and not at the tree widget, so eventFilter has to
        // watch both. Installing the same filter again in SetupFocusGrid does not make it run
        // twice.
        list->viewport()->installEventFilter(this);
        // Fires for the user's moves and for the program's own; m_filling tells them apart. The
        // item is null when the list is emptied.
        connect(list, &QTreeWidget::currentItemChanged, this, [this, list](QTreeWidgetItem* item) {
            if (!m_filling && item)
                EnterRow(list->indexOfTopLevelItem(item));
        });
    }
    m_formats.Load(m_profile, m_languageId, m_initialIndex);
    FillList();
    if (m_formats.IsRow(m_formats.Current()))
        EnterRow(m_formats.Current());

    if (QComboBox* keywords = Keywords()) {
        QStringList items;
        for (int i = 0; i < GetFormatKeywordCount(); ++i) {
            QString keyword;
            if (GetFormatKeyword(i, keyword))
                items << keyword;
        }
        for (const char* keyword : REPEAT_KEYWORDS)
            items << QLatin1String(keyword);
        // Upper and lower case sort together, and the stable sort leaves keywords that differ only
        // in case in the order they were added.
        std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        keywords->addItems(items);
        keywords->setCurrentIndex(0);
    }
    if (edit) {
        edit->setMaxLength(CDisplayFormatList::MAX_FORMAT_LENGTH);
        edit->installEventFilter(this);
        // textChanged also fires when the program sets the text, which is why EnterRow raises
        // m_filling around its write.
        connect(edit, &QLineEdit::textChanged, this, &CSetDisplayFormat::OnEditChanged);
    }

    // Whether the keyword row is shown is remembered in the profile; done writes it back.
    m_optionsShown = m_profile.GetProfileInt(
                         Section(), QLatin1String(SettingNames::SHOW_PANEL_FORMAT_OPTION.name),
                         SettingNames::SHOW_PANEL_FORMAT_OPTION.defaultValue) != 0;
    LayoutKeywordOptions();

    SetupFocusGrid(3, {
                          IDC_FORMAT_EDIT, IDC_FORMAT_EDIT, IDC_OPTIONS,  //
                          IDC_KEYWORD, IDC_INSERT, IDC_HELP,              //
                          IDC_FORMATS, IDC_FORMATS, IDC_FORMATS,          //
                      });

    // From here on OnTimer refreshes the preview, until done stops it.
    m_preview.Start(GetSafeHwnd());

    if (auto* preview = qobject_cast<CFSDStatic*>(GetDlgItem(IDC_PREVIEW))) {
        COLORREF font = 0;
        COLORREF background = 0;
        int fit = 0;
        // The colours and the fit mode are applied only if the appearance could be loaded;
        // otherwise the preview keeps its own.
        if (LoadPanelAppearance(m_profile, preview, m_previewFont, font, background, fit)) {
            preview->SetTextColor(font);
            preview->SetBkColor(background);
            preview->SetFitMode(fit);
        }
    }
    SetModified(false);
    if (edit)
        edit->setFocus();
    return true;
}

// Puts the rows in the list in the order of m_formats. From here on, the index of a list item is
// the index of its format, and every method that changes one side has to change the other the same
// way.
void CSetDisplayFormat::FillList()
{
    QTreeWidget* list = List();
    if (!list)
        return;
    // clear and the insertion may change the current item; with the flag up, the handler does not
    // take that for a choice of the user.
    m_filling = true;
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_formats.Count());
    for (const QString& row : m_formats.Rows())
        items << new QTreeWidgetItem(QStringList{row});
    list->addTopLevelItems(items);
    m_filling = false;
}

// Moves only the list's selection. m_filling keeps the handler from calling EnterRow again.
void CSetDisplayFormat::SelectRow(int row)
{
    QTreeWidget* list = List();
    if (!list || !m_formats.IsRow(row))
        return;
    m_filling = true;
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->setCurrentItem(item);
    list->scrollToItem(item);
    m_filling = false;
}

// Makes a row the edited one: current in m_formats, selected in the list and shown in the edit
// box, with the edit state reset. It asks nothing, so where the user leaves a row by key or tap,
// eventFilter calls MayLeaveRow first.
void CSetDisplayFormat::EnterRow(int row)
{
    if (!m_formats.IsRow(row))
        return;
    m_formats.SetCurrent(row);
    SelectRow(row);
    // Raised again because SelectRow has lowered it; without it, OnEditChanged would count the new
    // text as an edit.
    m_filling = true;
    SetDlgItemText(IDC_FORMAT_EDIT, m_formats.Text(row));
    m_filling = false;
    m_editModified = false;
    // The remembered caret belonged to the previous row's text.
    m_savedStart = m_savedEnd = 0;
}

// True if the current row may be left: it was not edited, it has a unit keyword, or the user
// answers Yes. A format that lacked one before is not asked about until it is edited.
bool CSetDisplayFormat::MayLeaveRow()
{
    const int row = m_formats.Current();
    if (!m_editModified || !m_formats.IsRow(row) ||
        !CDisplayFormatEdit::LacksUnitKeyword(m_formats.Text(row)))
        return true;
    return ShowMessageBox(this, IDS_NO_KEYWORD, MbIcon::Question, MbButtons::YesNo) == IDYES;
}

// Each change goes straight into m_formats and the list, so there is no separate step that stores
// the row when it is left.
void CSetDisplayFormat::OnEditChanged(const QString& text)
{
    if (m_filling)
        return;
    m_editModified = true;
    const int row = m_formats.Current();
    // The list and the modified flag follow only if SetText reports success; m_editModified is set
    // either way.
    if (m_formats.SetText(row, text)) {
        if (QTreeWidget* list = List())
            list->topLevelItem(row)->setText(0, text);
        SetModified();
    }
    // The stored positions counted characters of the text before the change.
    m_savedStart = m_savedEnd = 0;
}

// Shows or hides the keyword row and gives the list the room down from the control above it. The
// list's bottom edge stays where it is, so showing and hiding in turn does not shift it.
void CSetDisplayFormat::LayoutKeywordOptions()
{
    for (int id : {IDC_KEYWORD_LABEL, IDC_KEYWORD, IDC_INSERT, IDC_HELP}) {
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(m_optionsShown);
    }
    SetDlgItemText(IDC_OPTIONS, m_optionsShown ? QStringLiteral("<<") : QStringLiteral(">>"));
    QWidget* list = List();
    // With the keyword row shown the list starts below its label, otherwise directly below the
    // edit box.
    QWidget* above = GetDlgItem(m_optionsShown ? IDC_KEYWORD_LABEL : IDC_FORMAT_EDIT);
    if (!list || !above)
        return;
    const QRect place = list->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a box at 10 with height
    // 20 has bottom() 29 and ends at 30. Likewise a list from 100 with height 80 ends at 180, and
    // with a new top of 60 it gets a height of 120.
    const int top = above->geometry().bottom() + 1 + LIST_GAP;
    list->setGeometry(place.left(), top, place.width(), std::max(0, place.bottom() + 1 - top));
}

void CSetDisplayFormat::ToggleKeywordOptions()
{
    m_optionsShown = !m_optionsShown;
    LayoutKeywordOptions();
}

// Puts the chosen keyword at the caret, or in place of the selection, and leaves it selected in
// the edit box.
void CSetDisplayFormat::InsertKeyword()
{
    QLineEdit* edit = Edit();
    QComboBox* keywords = Keywords();
    if (!edit || !keywords)
        return;
    const QString keyword = keywords->currentText();
    edit->setVisible(false);
    int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    // A caret at 0 without a selection may only mean that the box lost its place, so the position
    // stored by eventFilter is used if there is one.
    if (!edit->hasSelectedText() && start == 0 && (m_savedStart != 0 || m_savedEnd != 0)) {
        // The keyword box took the focus: the caret the user left in the edit box counts.
        const int length = std::max(0, m_savedEnd - m_savedStart);
        // With a length of 0 this selects nothing and only moves the caret.
        edit->setSelection(m_savedStart, length);
        start = m_savedStart;
    }
    // Replaces a selection if there is one. The change runs OnEditChanged, which resets the stored
    // positions; start was copied beforehand for that reason.
    edit->insert(keyword);
    const int caret = edit->cursorPosition();
    edit->setVisible(true);
    edit->setFocus();
    // Selects what was inserted: with start 3 and %R0% the caret is at 7, so 4 characters are
    // marked. If the maximum length cut the keyword short, only the part that went in is.
    edit->setSelection(start, caret - start);
    SetModified();
}

void CSetDisplayFormat::ShowHelpBrief()
{
    QComboBox* keywords = Keywords();
    if (!keywords)
        return;
    QString brief;
    BuildKeywordHelpBrief(keywords->currentText(), brief);
    ShowMessageBoxText(this, brief,
                       LoadResString(IDS_HELP_BRIEF_TITLE, QStringLiteral("Keyword: Help Brief")),
                       MbIcon::Information, MbButtons::Ok);
}

void CSetDisplayFormat::NewFormat()
{
    QTreeWidget* list = List();
    if (!list) {
        MessageBeep();
        return;
    }
    // m_formats decides where the new row goes, and the list gets an empty item at the same index.
    const int row = m_formats.InsertNew();
    m_filling = true;
    list->insertTopLevelItem(row, new QTreeWidgetItem(QStringList{QString()}));
    m_filling = false;
    // Comes after the item is in place, since it selects the list item at that index.
    EnterRow(row);
    if (QLineEdit* edit = Edit())
        edit->setFocus();
    SetModified();
}

// At least one format has to remain, so the last one is refused before any question is asked.
void CSetDisplayFormat::DeleteFormat()
{
    if (m_formats.Count() <= 1) {
        ShowMessageBox(this, IDS_LAST_ONE, MbIcon::Exclamation, MbButtons::Ok);
        return;
    }
    if (!m_formats.IsRow(m_formats.Current())) {
        MessageBeep();
        return;
    }
    // The question differs if the row has been edited since it was entered.
    const unsigned question = m_editModified ? IDS_DELETE_MODIFIED : IDS_DELETE_FORMAT;
    if (ShowMessageBox(this, question, MbIcon::Question, MbButtons::YesNo) != IDYES)
        return;
    // Read before Delete, which sets a new current row; the list still needs the old index.
    const int row = m_formats.Current();
    if (!m_formats.Delete())
        return;
    if (QTreeWidget* list = List()) {
        m_filling = true;
        // takeTopLevelItem hands the item to the caller, who has to delete it. Taking out the
        // current item makes the list choose another, and m_filling hides that from the handler.
        delete list->takeTopLevelItem(row);
        m_filling = false;
    }
    EnterRow(m_formats.Current());
    SetModified();
}

// Swaps the current format with its neighbour. The list items stay in place and only exchange
// their texts.
void CSetDisplayFormat::MoveFormat(bool up)
{
    if (!(up ? m_formats.MoveUp() : m_formats.MoveDown()))
        return;
    const int row = m_formats.Current();
    // The row the format came from: moved up from 4 it is now at 3, and the neighbour is at 4.
    const int other = up ? row + 1 : row - 1;
    if (QTreeWidget* list = List()) {
        list->topLevelItem(row)->setText(0, m_formats.Text(row));
        list->topLevelItem(other)->setText(0, m_formats.Text(other));
    }
    // The edited format moved with the selection; a reorder alone is nothing Cancel asks
    // about, so the modified flag stays as it was.
    const bool edited = m_editModified;
    // EnterRow clears m_editModified. It is put back so that a moved format without a unit keyword
    // is still asked about when it is left or on OK.
    EnterRow(row);
    m_editModified = edited;
    if (QTreeWidget* list = List())
        list->setFocus();
}

// Buttons and menu commands arrive here alike, those with the same effect in one case.
void CSetDisplayFormat::OnControlCommand(int id)
{
    switch (id) {
    case IDC_OPTIONS:
    case ID_KEYWORD_OPTIONS:
        ToggleKeywordOptions();
        break;
    case IDC_INSERT:
    case ID_KEYWORD_INSERT:
        // The command is ignored while the keyword row is hidden, in step with OnUpdateCommand,
        // which disables it then.
        if (m_optionsShown)
            InsertKeyword();
        break;
    case IDC_HELP:
    case ID_KEYWORD_HELP:
        if (m_optionsShown)
            ShowHelpBrief();
        break;
    case ID_FORMAT_NEW:
        NewFormat();
        break;
    case ID_FORMAT_DELETE:
        DeleteFormat();
        break;
    case ID_FORMAT_UP:
        MoveFormat(true);
        break;
    case ID_FORMAT_DOWN:
        MoveFormat(false);
        break;
    // The editing commands act on the edit box wherever the focus is. Cut, paste and undo change
    // its text and so reach m_formats through OnEditChanged.
    case ID_EDIT_CUT:
        if (QLineEdit* edit = Edit())
            edit->cut();
        break;
    case ID_EDIT_COPY:
        if (QLineEdit* edit = Edit())
            edit->copy();
        break;
    case ID_EDIT_PASTE:
        if (QLineEdit* edit = Edit())
            edit->paste();
        break;
    case ID_EDIT_UNDO:
        if (QLineEdit* edit = Edit())
            edit->undo();
        break;
    default:
        break;
    }
}

// The base sends OK and Cancel on to the settings dialog and every other id back to
// OnControlCommand.
void CSetDisplayFormat::OnCommand(int id)
{
    CSetDialogBase::OnCommand(id);
}

// Sets the enabled or checked state of one menu command from the dialog's present state.
// editFocused implies that the edit box exists, so the cases below may use it after that test.
void CSetDisplayFormat::OnUpdateCommand(CCmdUI& cmdUI)
{
    QLineEdit* edit = Edit();
    // The pop-up holds the keyboard while it is open; the edit box is the dialog's focus.
    const bool editFocused = edit && focusWidget() == edit;
    switch (cmdUI.Id()) {
    case ID_FORMAT_DELETE: {
        QTreeWidget* list = List();
        cmdUI.Enable(list && !list->selectedItems().isEmpty());
        break;
    }
    case ID_FORMAT_UP:
        cmdUI.Enable(m_formats.CanMoveUp());
        break;
    case ID_FORMAT_DOWN:
        cmdUI.Enable(m_formats.CanMoveDown());
        break;
    case ID_KEYWORD_OPTIONS:
        cmdUI.SetCheck(m_optionsShown);
        break;
    case ID_KEYWORD_INSERT:
    case ID_KEYWORD_HELP:
        cmdUI.Enable(m_optionsShown);
        break;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
        cmdUI.Enable(editFocused && edit->hasSelectedText());
        break;
    case ID_EDIT_PASTE: {
        // The clipboard may have no data object at all, hence the null test.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        cmdUI.Enable(editFocused && !edit->isReadOnly() && data && data->hasText());
        break;
    }
    case ID_EDIT_UNDO:
        cmdUI.Enable(editFocused && edit->isUndoAvailable());
        break;
    default:
        break;
    }
}

// Asks the same question as MayLeaveRow about the current row. On No the focus goes to the edit
// box and nothing is saved; otherwise all the formats are written at once.
bool CSetDisplayFormat::OnApply()
{
    const int row = m_formats.Current();
    // The message box stands last in the condition, so it appears only for an edited row without a
    // unit keyword.
    if (m_editModified && m_formats.IsRow(row) &&
        CDisplayFormatEdit::LacksUnitKeyword(m_formats.Text(row)) &&
        ShowMessageBox(this, IDS_NO_KEYWORD, MbIcon::Question, MbButtons::YesNo) != IDYES) {
        if (QLineEdit* edit = Edit())
            edit->setFocus();
        return false;
    }
    m_formats.Save(m_profile);
    return true;
}

void CSetDisplayFormat::OnTimer(uint32_t id)
{
    if (id == CFormatPreview::TIMER_ID)
        UpdatePreview();
}

// Takes the text from the edit box on each tick, so the preview follows the typing.
void CSetDisplayFormat::UpdatePreview()
{
    m_preview.Update(qobject_cast<CFSDStatic*>(GetDlgItem(IDC_PREVIEW)),
                     GetDlgItemText(IDC_FORMAT_EDIT));
}

// Replaces the base's placing of the controls with one of its own, in three steps: scale the
// template, give the spare height to the list, then adapt to the keyword row.
void CSetDisplayFormat::OnSize(int width, int height)
{
    CSetDialogBase::OnSize(width, height);
    if (!IsCreated())
        return;
    // The rows keep their proportions on a tall screen, but every control takes the whole
    // width: on a wide screen the keyword row and the list need the room more than height.
    const DialogTemplate& form = Template();
    const QRect area = TemplateArea();
    if (form.size.width() > 0 && form.size.height() > 0) {
        // A template of 200 x 100 in an area of 400 x 600 gets a height of 200, which leaves 400
        // over. In an area of 800 x 300 it would need 400 and is held to 300, with nothing left
        // over. The test above also prevents a division by zero.
        const int proportional = area.width() * form.size.height() / form.size.width();
        const QRect fitted(area.topLeft(),
                           QSize(area.width(), std::min(area.height(), proportional)));
        const BuiltControls& controls = Controls();
        // Template entries and built controls are matched by index, as far as both go.
        const int n = std::min<int>(form.controls.size(), controls.all.size());
        for (int i = 0; i < n; ++i)
            controls.all[i]->setGeometry(
                CDialogBuilder::ScaleRect(form.controls[i].rect, form.size, fitted, false));
        // The height left over below goes to the list, so more formats are in sight.
        const int extra = area.height() - fitted.height();
        QWidget* list = GetDlgItem(IDC_FORMATS);
        QWidget* preview = GetDlgItem(IDC_PREVIEW);
        if (extra > 0 && list && preview) {
            list->setGeometry(list->geometry().adjusted(0, 0, 0, extra));
            // The preview moves down by what the list grew, so the distance between them stays the
            // same.
            preview->move(preview->x(), preview->y() + extra);
        }
    }
    // Has to come last: the loop has put the list back to its place in the template, and this call
    // works from the list's new bottom edge.
    LayoutKeywordOptions();
}

// Runs for OK and Cancel alike, so the state of the keyword row is kept even when the formats are
// not. m_destroyed limits the write to the first call.
void CSetDisplayFormat::done(int result)
{
    m_preview.Stop();
    if (!m_destroyed) {
        m_destroyed = true;
        m_profile.WriteProfileInt(Section(),
                                  QLatin1String(SettingNames::SHOW_PANEL_FORMAT_OPTION.name),
                                  m_optionsShown ? 1 : 0);
    }
    CSetDialogBase::done(result);
}

// Runs before the control handles the event, and returning true keeps the event from it. It notes
// the caret of the edit box, guards the edited row against keys and taps in the list, and leaves
// the rest to the base.
bool CSetDisplayFormat::eventFilter(QObject* watched, QEvent* event)
{
    QLineEdit* edit = Edit();
    QTreeWidget* list = List();
    if (event->type() == QEvent::KeyPress && edit && watched == edit) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys can take the focus out of the box, so the caret is noted for InsertKeyword.
        // The event itself goes on as usual.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Left ||
            key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
            if (edit->hasSelectedText()) {
                m_savedStart = edit->selectionStart();
                // The end is exclusive: 4 characters selected from position 2 are stored as 2 and
                // 6.
                m_savedEnd = m_savedStart + int(edit->selectedText().size());
            } else {
                m_savedStart = m_savedEnd = edit->cursorPosition();
            }
        }
    }
    if (list && event->type() == QEvent::KeyPress && watched == list) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (IsNavigationKey(key)) {
            // The list moves its own selection; the direction pad leaves it only by Tab.
            const int row = m_formats.Current();
            // At the first or last row the key would move nothing, so no question is asked.
            const bool moves = (key == Qt::Key_Up || key == Qt::Key_Home || key == Qt::Key_PageUp)
                                   ? row > 0
                                   : row + 1 < m_formats.Count();
            if (moves && !MayLeaveRow())
                return true;
            // Passes over CSetDialogBase on purpose: its filter would turn Up and Down into a
            // focus move on the grid, and the list would never get them. Once the list has moved,
            // currentItemChanged calls EnterRow.
            return CSettingsDialog::eventFilter(watched, event);
        }
    }
    // The second press of a double click arrives as its own event type, so both are checked.
    if (list && watched == list->viewport() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The event came to the viewport, so its position is already in the coordinates itemAt
        // expects.
        QTreeWidgetItem* item = list->itemAt(mouse->position().toPoint());
        const int row = item ? list->indexOfTopLevelItem(item) : -1;
        // A tap on another row leaves the edited one; the question may keep it.
        if (row >= 0 && row != m_formats.Current() && !MayLeaveRow())
            return true;
        // A tap below the rows changes nothing, so the selection stays where it is.
        if (row < 0)
            return true;
    }
    return CSetDialogBase::eventFilter(watched, event);
}
