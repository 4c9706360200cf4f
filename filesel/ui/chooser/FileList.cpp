// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/chooser/FileList.h"

#include "filesel/chooser/FileSelectPreferences.h"
#include "filesel/chooser/OpenFileName.h"
#include "filesel/chooser/PathRules.h"
#include "filesel/ui/chooser/ChooserImages.h"
#include "filesel/ui/chooser/ChooserMessages.h"
#include "filesel/ui/chooser/FileListCommands.h"
#include "filesel/ui/controls/TapAndHold.h"
#include "platform/resource/ResourceModule.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QTreeView>

#include <chrono>

// Implements the chooser's file pane: a detail view and an icon view over one record model, of
// which one is shown at a time. Folder contents are read by FileListing into records, put into the
// model and sorted by the current key and direction. Taps, keys and the context menu meet in
// OnCommand, which changes the pane itself, calls the optional command object for file operations,
// or posts a message to the owner window. The folder has to be set before a refresh, because
// reading uses the stored path.
uint32_t ChooserTick()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

QAction* FindCommand(QMenu* menu, int id)
{
    // Searches depth first. An action that opens a pop-up is searched but not matched itself, and
    // separators are skipped because an action without data reads as id 0.
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = FindCommand(action->menu(), id))
                return found;
        } else if (action->data().toInt() == id && !action->isSeparator()) {
            return action;
        }
    }
    return nullptr;
}

void SetChecked(QMenu* menu, int id, bool checked)
{
    if (QAction* action = FindCommand(menu, id)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void SetEnabled(QMenu* menu, int id, bool enabled)
{
    if (QAction* action = FindCommand(menu, id))
        action->setEnabled(enabled);
}

void Remove(QMenu* menu, int id)
{
    // An id that is not in the menu is ignored, so callers can remove an item without knowing
    // whether the resource had it or an earlier step already took it out.
    if (QAction* action = FindCommand(menu, id)) {
        action->setParent(nullptr);
        if (QWidget* owner = qobject_cast<QWidget*>(menu))
            owner->removeAction(action);
        for (QAction* any : menu->actions()) {
            if (any->menu())
                any->menu()->removeAction(action);
        }
        delete action;
    }
}

// Removes OK, Cancel and the separator that then ends the menu.
void RemoveOkCancel(QMenu* menu)
{
    Remove(menu, 1);
    Remove(menu, 2);
    const QList<QAction*> actions = menu->actions();
    if (!actions.isEmpty() && actions.last()->isSeparator())
        menu->removeAction(actions.last());
}

}  // namespace

CFSDFileList::CFSDFileList(QWidget* parent) : QWidget(parent)
{
    m_model.SetImages(MakeListImages());
    m_model.SetHeaderTexts({LoadResString(IDS_NAME, QStringLiteral("Name")),
                            LoadResString(IDS_SIZE, QStringLiteral("Size")),
                            LoadResString(IDS_TIME, QStringLiteral("Time"))});
    auto* layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_detail = new QTreeView(this);
    m_detail->setAccessibleName(LoadResString(IDS_ACC_FILE_LIST, QStringLiteral("Files")));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setRootIsDecorated(false);
    m_detail->setItemsExpandable(false);
    m_detail->setUniformRowHeights(true);
    m_detail->setAllColumnsShowFocus(true);
    m_detail->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_detail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_detail->setTextElideMode(Qt::ElideRight);
    m_detail->setModel(&m_model);
    // Without the stretch the last column keeps the width that SetColumnWidths gives it.
    m_detail->header()->setStretchLastSection(false);
    m_detail->header()->setSectionsClickable(true);
    m_detail->header()->setSortIndicatorShown(false);
    m_detail->header()->resizeSection(CFileListModel::COLUMN_NAME, 120);
    m_detail->header()->resizeSection(CFileListModel::COLUMN_SIZE, 50);
    m_detail->header()->resizeSection(CFileListModel::COLUMN_TIME, 70);
    connect(m_detail->header(), &QHeaderView::sectionClicked, this, &CFSDFileList::HeaderClicked);

    m_icons = new QListView(this);
    m_icons->setAccessibleName(LoadResString(IDS_ACC_FILE_LIST, QStringLiteral("Files")));
    m_icons->setObjectName(QStringLiteral("icons"));
    m_icons->setModel(&m_model);
    // Both views work on one selection model, so selection and focused row carry over when the
    // style changes. setModel gives a view a selection model of its own, so this line must follow
    // it, and the detail view must have its model by then.
    m_icons->setSelectionModel(m_detail->selectionModel());
    m_icons->setUniformItemSizes(true);
    m_icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setLayoutMode(QListView::Batched);

    layout->addWidget(m_detail);
    layout->addWidget(m_icons);

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_detail), static_cast<QAbstractItemView*>(m_icons)}) {
        // Keys and focus changes arrive at the view itself, mouse presses at its viewport, so
        // eventFilter has to watch both.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        // Scrolling the list by either scroll bar first gives it the focus.
        for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
            connect(bar, &QScrollBar::actionTriggered, view, [view] { view->setFocus(); });
        // In multiple-selection mode a tap only toggles its row, so it is not reported to the
        // chooser.
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            if (!m_multipleSelection && onTap)
                onTap(index.row());
        });
        connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            if (!m_multipleSelection && onDoubleTap)
                onDoubleTap(index.row());
        });
    }
    // The keys move the focused row as a tap does, and the chooser follows it alike; a row
    // that changes because the list was filled again is no choice of the user's.
    connect(m_detail->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && onFocusedRow && !m_multipleSelection && View()->hasFocus())
                    onFocusedRow(current.row());
            });
    // The hold reports a point of the viewport, while ShowContextMenu expects one of this widget.
    m_detailHold = new CTapAndHold(m_detail->viewport(), [this](QPoint at) {
        ShowContextMenu(m_detail->viewport()->mapTo(this, at));
    });
    m_iconsHold = new CTapAndHold(m_icons->viewport(), [this](QPoint at) {
        ShowContextMenu(m_icons->viewport()->mapTo(this, at));
    });
    setFocusProxy(m_detail);
}

CFSDFileList::~CFSDFileList() = default;

void CFSDFileList::Initialise(int viewStyle, uint32_t mode, bool populate, bool singleSelection,
                              bool resolveShortcuts)
{
    // Sets up the pane without reading the folder; the list stays as it is until Refresh or
    // ListPattern. The selection mode is derived from m_singleSelection, so it is applied after
    // that is stored. A view style out of range leaves the present one.
    SetMode(mode);
    m_populate = populate;
    m_singleSelection = singleSelection;
    m_resolveShortcuts = resolveShortcuts;
    ApplySelectionMode();
    SetViewStyle(viewStyle);
}

void CFSDFileList::SetMode(uint32_t mode)
{
    // Stores the flags and passes on the hold delay. The list is not read again here, so a changed
    // folder or extension flag shows only after the next Refresh.
    m_mode = mode;
    const bool longDelay = (mode & FSDM_LONG_HOLD) != 0;
    m_detailHold->SetLongDelay(longDelay);
    m_iconsHold->SetLongDelay(longDelay);
}

bool CFSDFileList::ShowsFolders() const
{
    return (m_mode & FSDM_SHOW_FOLDERS) != 0;
}

void CFSDFileList::SetSortKey(int key)
{
    // Only remembers the key, for the next Populate; a key out of range is ignored. Sort also
    // reorders the rows at once.
    if (key >= FileListRules::SORT_NAME && key <= FileListRules::SORT_TYPE)
        m_sortKey = key;
}

void CFSDFileList::Sort(int key, bool toggle)
{
    if (key < FileListRules::SORT_NAME || key > FileListRules::SORT_TYPE)
        return;
    // With toggle, naming the present key again reverses the direction; otherwise the direction is
    // kept, even when the key changes.
    if (toggle && key == m_sortKey)
        m_ascending = !m_ascending;
    m_sortKey = key;
    m_model.Sort(m_sortKey, m_ascending);
}

void CFSDFileList::HeaderClicked(int section)
{
    if (section < 0 || section > FileListRules::SORT_TIME)
        return;
    // A click on the present sort column reverses it, and a click on another column starts
    // ascending. Sorted by name ascending, a click on Name gives descending, and a click on Size
    // after that gives ascending. The section number serves directly as the sort key, so the
    // columns must keep the order of the first sort keys.
    m_ascending = !(section == m_sortKey && m_ascending);
    m_sortKey = section;
    m_model.Sort(m_sortKey, m_ascending);
}

void CFSDFileList::RegisterTypeExtension(const QString& extension, TypeClass typeClass)
{
    // Spaces and leading dots are dropped, so " .jpg" is stored as "jpg", and nothing is stored if
    // no text is left.
    QString clean = extension;
    clean.remove(QLatin1Char(' '));
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    if (clean.isEmpty())
        return;
    // A class other than text, picture or web goes to the sound list.
    QStringList* list = typeClass == CLASS_TEXT      ? &m_classes.text
                        : typeClass == CLASS_PICTURE ? &m_classes.picture
                        : typeClass == CLASS_WEB     ? &m_classes.web
                                                     : &m_classes.sound;
    if (!list->contains(clean, Qt::CaseInsensitive))
        *list << clean;
}

bool CFSDFileList::SetFolder(const QString& path)
{
    if (!PathRules::IsFolder(path))
        return false;
    // The stored folder ends in a slash; code that appends a record name to it or chops its last
    // character depends on that. A path that is no folder returned earlier and left the old one in
    // place. The rows still show the earlier folder until the next refresh.
    m_folder = PathRules::WithSlash(path);
    LeaveMultipleSelection();
    return true;
}

FileListing::Options CFSDFileList::ListingOptions() const
{
    // Built anew for each read, so a changed mode flag, filter or shared preference takes effect
    // with the next listing.
    FileListing::Options options;
    options.showFolders = ShowsFolders();
    options.resolveShortcuts = m_resolveShortcuts;
    options.hideExtensions = (m_mode & FSDM_HIDE_EXTENSIONS) != 0;
    options.noTypeIcons = (m_mode & FSDM_NO_TYPE_ICONS) != 0;
    options.showHidden = CFileSelectPreferences::Common().m_showHidden;
    options.filter = m_filter;
    options.classes = m_classes;
    return options;
}

void CFSDFileList::Populate(std::vector<CFileRecord>&& records)
{
    // The records arrive in the order they were read, so the sort must follow the reset.
    m_model.Reset(std::move(records), QDateTime::currentDateTime());
    m_model.Sort(m_sortKey, m_ascending);
}

uint32_t CFSDFileList::Refresh()
{
    if (!m_populate)
        return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The rows are about to be replaced, so toggling them one by one ends here.
    LeaveMultipleSelection();
    uint32_t status = 0;
    std::vector<CFileRecord> records;
    try {
        FileListing::ReadFolder(m_folder, ListingOptions(), records);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported to the caller, but whatever the vector holds by then
        // is still shown, and the wait cursor is taken down as usual.
        status = STATUS_NO_RECORD;
    }
    Populate(std::move(records));
    QApplication::restoreOverrideCursor();
    return status;
}

uint32_t CFSDFileList::ListPattern(const QString& patternPath)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LeaveMultipleSelection();
    uint32_t status = 0;
    std::vector<CFileRecord> records;
    try {
        // Lists what matches the pattern in place of the whole folder. Unlike Refresh this runs
        // even when m_populate is off, and m_folder stays the current folder.
        FileListing::ReadPattern(patternPath, m_folder, ListingOptions(), records);
    } catch (const std::bad_alloc&) {
        status = STATUS_NO_RECORD;
    }
    Populate(std::move(records));
    QApplication::restoreOverrideCursor();
    return status;
}

void CFSDFileList::SyncWithDisk()
{
    if (!m_populate)
        return;
    // Brings the rows in line with the folder without resetting the model. Rows are compared by
    // name only: vanished names are removed, new ones added, and a name found on both sides keeps
    // its row untouched. If memory runs out, the list stays as it was.
    std::vector<CFileRecord> records;
    try {
        FileListing::ReadFolder(m_folder, ListingOptions(), records);
    } catch (const std::bad_alloc&) {
        return;
    }
    QSet<QString> onDisk;
    for (const CFileRecord& record : records)
        onDisk.insert(record.name);
    // Walks from the end so that removing a row does not shift the ones still to be checked.
    for (int row = m_model.Count() - 1; row >= 0; --row) {
        if (!onDisk.contains(m_model.Record(row).name))
            m_model.Remove(row);
    }
    for (CFileRecord& record : records) {
        if (m_model.FindName(record.name) < 0)
            m_model.Put(-1, std::move(record));
    }
}

void CFSDFileList::AddOrUpdate(const QString& name)
{
    CFileRecord record;
    if (!FileListing::ReadOne(m_folder, name, ListingOptions(), record))
        return;
    // FindName gives -1 for a name not yet listed, so the same call either replaces the row or
    // adds one. Put returns the row where the record ended up, and that row is selected. A list
    // with multiple selection adds it to the selection without moving the focus.
    const int row = m_model.Put(m_model.FindName(name), std::move(record));
    SelectRow(row, m_singleSelection);
}

void CFSDFileList::SetColumnWidths()
{
    QHeaderView* header = m_detail->header();
    // The list's own width: the view inside follows it only at the next layout pass.
    const int width = this->width();
    // 140 is the 50 and 70 of the other two columns plus 20 left free: a width of 240 gives Name
    // 100, and the three columns take 220. From 219 down Name takes nearly the whole width, 180 of
    // 200, and the other columns are reached by scrolling.
    header->resizeSection(CFileListModel::COLUMN_NAME, width > 219 ? width - 140 : width - 20);
    header->resizeSection(CFileListModel::COLUMN_SIZE, 50);
    header->resizeSection(CFileListModel::COLUMN_TIME, 70);
}

void CFSDFileList::SetViewStyle(int style)
{
    if (style < STYLE_DETAIL || style > STYLE_LIST)
        return;
    // Has to be read before the switch: hiding the current view takes the focus away from it, and
    // the new view would not get it back.
    const bool hadFocus = HasFocusInside();
    m_viewStyle = style;
    auto* layout = static_cast<QStackedLayout*>(this->layout());
    if (style == STYLE_DETAIL) {
        layout->setCurrentWidget(m_detail);
        setFocusProxy(m_detail);
    } else {
        m_icons->setViewMode(QListView::ListMode);
        // Both remaining styles use the same view in list mode. The icon style fills row by row on
        // a fixed grid of 76 by 22, the list style column by column with cells sized by their
        // contents.
        m_icons->setFlow(style == STYLE_ICON ? QListView::LeftToRight : QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setGridSize(style == STYLE_ICON ? QSize(76, 22) : QSize());
        layout->setCurrentWidget(m_icons);
        setFocusProxy(m_icons);
    }
    if (hadFocus)
        View()->setFocus();
}

QAbstractItemView* CFSDFileList::View() const
{
    return m_viewStyle == STYLE_DETAIL ? static_cast<QAbstractItemView*>(m_detail)
                                       : static_cast<QAbstractItemView*>(m_icons);
}

bool CFSDFileList::HasFocusInside() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

QVector<int> CFSDFileList::SelectedRows() const
{
    QVector<int> rows;
    for (const QModelIndex& index : m_detail->selectionModel()->selectedRows())
        rows << index.row();
    // Sorted so that callers get the rows from top to bottom, whatever order they were selected
    // in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CFSDFileList::FocusedRow() const
{
    const QModelIndex current = m_detail->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CFSDFileList::SelectRow(int row, bool focus)
{
    if (row < 0 || row >= Count())
        return;
    QItemSelectionModel* selection = m_detail->selectionModel();
    const QModelIndex index = m_model.index(row, 0);
    // A single-selection list replaces its selection, while a list with multiple selection adds
    // the row to what is already selected.
    const auto flags =
        QItemSelectionModel::Rows |
        (m_singleSelection ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
    if (focus)
        selection->setCurrentIndex(index, flags);
    else
        selection->select(index, flags);
    View()->scrollTo(index);
}

void CFSDFileList::SelectAll()
{
    if (m_singleSelection || Count() == 0)
        return;
    // The entry for the parent folder, when it is row 0, is left out. If it is the only row, first
    // is 1 and equals the count, so nothing is selected.
    const int first = Record(0).kind == CFileRecord::PARENT ? 1 : 0;
    if (first >= Count())
        return;
    // The range runs to the last column because a row counts as selected only when all its columns
    // are.
    QItemSelection all(m_model.index(first, 0),
                       m_model.index(Count() - 1, CFileListModel::COLUMN_COUNT - 1));
    m_detail->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void CFSDFileList::ApplySelectionMode()
{
    // The multiple-selection mode lets taps toggle rows one by one, as a stylus does without
    // a Ctrl key; otherwise a multiple-selection list still extends with Ctrl and Shift.
    const auto mode = m_singleSelection     ? QAbstractItemView::SingleSelection
                      : m_multipleSelection ? QAbstractItemView::MultiSelection
                                            : QAbstractItemView::ExtendedSelection;
    m_detail->setSelectionMode(mode);
    m_icons->setSelectionMode(mode);
}

void CFSDFileList::LeaveMultipleSelection()
{
    if (!m_multipleSelection)
        return;
    // Only the way taps select changes; the rows already selected stay so, which lets the edit
    // commands call this first and then act on them.
    m_multipleSelection = false;
    ApplySelectionMode();
}

void CFSDFileList::ToggleMultipleSelection()
{
    if (m_singleSelection)
        return;
    m_multipleSelection = !m_multipleSelection;
    ApplySelectionMode();
}

void CFSDFileList::Post(uint32_t message, WPARAM wParam)
{
    if (m_owner)
        PostMessage(m_owner, message, wParam, 0);
}

bool CFSDFileList::TapGuardHolds() const
{
    // The tick wraps after about 49.7 days, and the unsigned difference stays right across that:
    // from 0xFFFFFFF0 to 0x00000010 it is 32, still below 50, so the tap is ignored.
    return (m_mode & FSDM_TAP_RESIZE) && ChooserTick() - m_lastMenuTick < TAP_GUARD_MS;
}

QMenu* CFSDFileList::BuildContextMenu(int heldRow)
{
    const std::optional<MenuTemplate> resource = CResources::Current().Menu(IDR_PANE_MENU);
    auto* menu = new QMenu(this);
    // Without the resource the menu is empty, so nothing can be chosen from it. The caller deletes
    // the menu in either case.
    if (!resource)
        return menu;
    for (const MenuItem& item : resource->items) {
        if (item.IsPopup() && item.text == QLatin1String("File"))
            CSoftKeyBar::FillMenu(menu, item.popup);
    }
    SetChecked(menu, ID_SORT_NAME + m_sortKey, true);
    for (int key = 0; key <= FileListRules::SORT_TYPE; ++key)
        SetChecked(menu, ID_SORT_NAME + key, key == m_sortKey);
    SetChecked(menu, ID_STYLE_DETAIL, m_viewStyle == STYLE_DETAIL);
    SetChecked(menu, ID_STYLE_ICON, m_viewStyle == STYLE_ICON);
    SetChecked(menu, ID_STYLE_LIST, m_viewStyle == STYLE_LIST);

    const QVector<int> selected = SelectedRows();
    // Paste needs a command object and a filled clipboard, and is refused for items cut from this
    // very folder, where there would be nothing to move.
    const bool pasteBlocked = !m_commands || m_commands->ClipboardCount() == 0 ||
                              m_commands->ClipboardIsCutFrom(m_folder);
    QMenu* edit = nullptr;
    // The Edit pop-up is recognised by holding the Cut command, so its caption plays no part.
    for (QAction* action : menu->actions()) {
        if (action->menu() && FindCommand(action->menu(), ID_CUT))
            edit = action->menu();
    }
    if (!selected.isEmpty()) {
        SetEnabled(menu, ID_PASTE, !pasteBlocked);
        const bool onlyParent =
            selected.size() == 1 && Record(selected.first()).kind == CFileRecord::PARENT;
        for (int id : {int(ID_CUT), int(ID_COPY), int(ID_DELETE)})
            SetEnabled(menu, id, !onlyParent);
        SetEnabled(menu, ID_UNDO_DELETE, m_commands && m_commands->CanUndoDelete());
        if (m_singleSelection && edit) {
            Remove(menu, ID_SELECT_ALL);
            const QList<QAction*> actions = edit->actions();
            if (!actions.isEmpty() && actions.last()->isSeparator())
                edit->removeAction(actions.last());
        }
    } else if (edit) {
        // Without a selection only Paste (and Select All) is left of the Edit pop-up.
        QAction* editAction = edit->menuAction();
        QAction* paste = new QAction(LoadResString(IDS_PASTE, QStringLiteral("Paste")), menu);
        paste->setData(int(ID_PASTE));
        paste->setEnabled(!pasteBlocked);
        // Each new item is inserted before the Edit entry, which gives the order Paste, Undo
        // Delete, Select All in the place where Edit was.
        menu->insertAction(editAction, paste);
        // What was just deleted is usually no longer selectable: its Undo stays at hand.
        if (m_commands && m_commands->CanUndoDelete()) {
            QAction* undo =
                new QAction(LoadResString(IDS_UNDO_DELETE, QStringLiteral("Undo Delete")), menu);
            undo->setData(int(ID_UNDO_DELETE));
            menu->insertAction(editAction, undo);
        }
        if (!m_singleSelection) {
            QAction* all =
                new QAction(LoadResString(IDS_SELECT_ALL, QStringLiteral("Select All")), menu);
            all->setData(int(ID_SELECT_ALL));
            menu->insertAction(editAction, all);
        }
        // From here FindCommand no longer reaches the items inside the pop-up, so later changes to
        // these ids apply to the new top-level ones.
        menu->removeAction(editAction);
    }
    if (m_singleSelection) {
        Remove(menu, ID_MULTIPLE_SELECTION);
    } else if (m_multipleSelection) {
        if (QAction* action = FindCommand(menu, ID_MULTIPLE_SELECTION)) {
            action->setText(LoadResString(IDS_SELECT_COMPLETE, QStringLiteral("Select Complete")));
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    // The shortcut command is offered only for one selected row with a held row under the stylus,
    // and the file is read only once these cheaper tests have passed.
    bool lnkAllowed = m_resolveShortcuts && !m_multipleSelection && selected.size() == 1 &&
                      heldRow >= 0 && heldRow < Count();
    if (lnkAllowed) {
        const PathRules::Shortcut shortcut = PathRules::ReadShortcut(
            m_folder + Record(heldRow).name, PathRules::ShortcutReader::List);
        lnkAllowed = shortcut.IsReadable();
    }
    if (!lnkAllowed)
        Remove(menu, ID_SELECT_LNK);
    SetEnabled(menu, ID_PROPERTY, selected.size() == 1 && !m_multipleSelection);
    SetEnabled(menu, ID_RENAME_ITEM,
               selected.size() == 1 && !m_multipleSelection && m_commands &&
                   Record(selected.first()).kind != CFileRecord::PARENT);
    SetChecked(menu, ID_SHOW_FOLDERS, ShowsFolders());
    SetChecked(menu, ID_SHOW_HIDDEN, CFileSelectPreferences::Common().m_showHidden);
    if (!m_commands) {
        Remove(menu, ID_UNDO_DELETE);
        Remove(menu, ID_DELETE_FOR_GOOD);
    }
    SetChecked(menu, ID_DELETE_FOR_GOOD, CFileSelectPreferences::Common().m_deleteForGood);
    if (m_folder == QLatin1String("/"))
        Remove(menu, ID_TO_PARENT);
    // Refresh ends the multiple-selection mode, and both toggles run through it, so these commands
    // stay greyed until the user completes the selection.
    if (m_multipleSelection) {
        for (int id :
             {int(ID_SHOW_FOLDERS), int(ID_SHOW_HIDDEN), int(ID_TO_PARENT), int(ID_REFRESH)})
            SetEnabled(menu, id, false);
    }
    if (m_mode & FSDM_NO_MENU_OKCANCEL)
        RemoveOkCancel(menu);
    return menu;
}

void CFSDFileList::ShowContextMenu(QPoint at)
{
    QAbstractItemView* view = View();
    // The point is in this widget's coordinates, but indexAt wants those of the viewport. A hold
    // on empty space gives row -1.
    const QModelIndex held = view->indexAt(view->viewport()->mapFrom(this, at));
    m_heldRow = held.isValid() ? held.row() : -1;
    // During multiple selection a hold leaves the selection alone, so the menu applies to the rows
    // already toggled.
    if (held.isValid() && !m_multipleSelection)
        SelectRow(m_heldRow, true);
    view->setFocus();
    QMenu* menu = BuildContextMenu(m_heldRow);
    QAction* chosen = menu->exec(mapToGlobal(at));
    // The chosen action belongs to the menu, so its id is read before the menu is deleted; 0 means
    // that nothing was chosen.
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    // Taken once the menu has closed, since the tap guard counts from that moment.
    m_lastMenuTick = ChooserTick();
    if (id != 0)
        OnCommand(id);
}

void CFSDFileList::OnCommand(int id)
{
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case ID_SELECT_LNK:
    case ID_TO_PARENT:
        // These commands concern the whole chooser, so they are handed to the owner window.
        Post(WM_COMMAND, WPARAM(id));
        break;
    case ID_SHOW_FOLDERS:
        // Goes through SetMode so that the flags are changed in one place, then reads the folder
        // again because folder rows have to appear or vanish.
        SetMode(m_mode ^ FSDM_SHOW_FOLDERS);
        Refresh();
        break;
    case ID_SHOW_HIDDEN: {
        CFileSelectPreferences& preferences = CFileSelectPreferences::Common();
        preferences.m_showHidden = !preferences.m_showHidden;
        Refresh();
        break;
    }
    case ID_DELETE_FOR_GOOD: {
        CFileSelectPreferences& preferences = CFileSelectPreferences::Common();
        preferences.m_deleteForGood = !preferences.m_deleteForGood;
        break;
    }
    case ID_REFRESH:
        Refresh();
        break;
    case ID_SORT_NAME:
    case ID_SORT_SIZE:
    case ID_SORT_TIME:
    case ID_SORT_TYPE:
        // The four sort ids must be consecutive and in the order of the sort keys, as the key is
        // the distance from ID_SORT_NAME. Choosing the present key again does not reverse the
        // direction, unlike a click on the header.
        Sort(id - ID_SORT_NAME, false);
        break;
    case ID_STYLE_ICON:
        SetViewStyle(STYLE_ICON);
        break;
    case ID_STYLE_LIST:
        SetViewStyle(STYLE_LIST);
        break;
    case ID_STYLE_DETAIL:
        SetViewStyle(STYLE_DETAIL);
        break;
    case ID_CUT:
        LeaveMultipleSelection();
        if (m_commands)
            m_commands->Cut(*this);
        break;
    case ID_COPY:
        LeaveMultipleSelection();
        if (m_commands)
            m_commands->Copy(*this);
        break;
    case ID_DELETE:
        LeaveMultipleSelection();
        if (m_commands)
            m_commands->DeleteItems(*this);
        break;
    case ID_UNDO_DELETE:
        LeaveMultipleSelection();
        if (m_commands && m_commands->CanUndoDelete())
            m_commands->UndoDelete(*this);
        break;
    case ID_PASTE:
        LeaveMultipleSelection();
        if (m_commands)
            m_commands->Paste(*this);
        break;
    case ID_PROPERTY:
        if (m_commands)
            m_commands->ItemProperties(*this);
        break;
    case ID_RENAME_ITEM:
        if (m_commands)
            m_commands->RenameItem(*this);
        break;
    case ID_MULTIPLE_SELECTION:
        ToggleMultipleSelection();
        break;
    case ID_SELECT_ALL:
        SelectAll();
        break;
    default:
        break;
    }
}

void CFSDFileList::OpenFocused()
{
    const int row = FocusedRow();
    if (row < 0) {
        MessageBeep();
        return;
    }
    const CFileRecord& record = Record(row);
    // Files and folder shortcuts are left to the owner, as if OK had been pressed. Only the parent
    // entry and real folders are resolved to a path here.
    if (record.kind == CFileRecord::FILE || record.kind == CFileRecord::FOLDER_SHORTCUT) {
        Post(WM_COMMAND, IDOK);
        return;
    }
    QString path;
    if (record.kind == CFileRecord::PARENT) {
        QString folder = m_folder;
        // Without its last slash the path is cut after the slash before it: "/home/a/" becomes
        // "/home/a" and then "/home/". For "/" nothing is left, so the root is put back.
        folder.chop(1);
        path = folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1);
        if (path.isEmpty())
            path = QStringLiteral("/");
    } else {
        path = m_folder + record.name + QLatin1Char('/');
    }
    if (record.undecodable || !PathRules::IsFolder(path)) {
        MessageBeep();
        return;
    }
    // The message is posted and carries only a pointer, so the path has to live in a member that
    // outlasts this call. Another open before the message is handled overwrites it.
    m_openPath = path;
    Post(WM_FSD_OPEN_FOLDER, reinterpret_cast<WPARAM>(&m_openPath));
}

bool CFSDFileList::HandleKey(QKeyEvent* key)
{
    // Returns true for a key that was used up, and the view then does not see it. Delete together
    // with Ctrl is not taken.
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (key->key() == Qt::Key_Delete && !ctrl) {
        // Shift+Delete skips the trash this once, as desktop file managers do.
        if (key->modifiers() & Qt::ShiftModifier) {
            LeaveMultipleSelection();
            if (m_commands)
                m_commands->DeleteItemsForGood(*this);
        } else {
            OnCommand(ID_DELETE);
        }
        return true;
    }
    if (ctrl && key->key() == Qt::Key_X) {
        OnCommand(ID_CUT);
        return true;
    }
    if (ctrl && key->key() == Qt::Key_C) {
        OnCommand(ID_COPY);
        return true;
    }
    if (ctrl && key->key() == Qt::Key_V) {
        OnCommand(ID_PASTE);
        return true;
    }
    if (ctrl && key->key() == Qt::Key_Z) {
        OnCommand(ID_UNDO_DELETE);
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        OpenFocused();
        return true;
    }
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && m_commands) {
        OnCommand(ID_RENAME_ITEM);
        return true;
    }
    return false;
}

bool CFSDFileList::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* view = nullptr;
    for (QAbstractItemView* candidate :
         {static_cast<QAbstractItemView*>(m_detail), static_cast<QAbstractItemView*>(m_icons)}) {
        // Finds which of the two views the event belongs to; events of other objects go on to the
        // base class.
        if (watched == candidate || watched == candidate->viewport())
            view = candidate;
    }
    if (!view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // F2 in the list renames, as it does on a desktop, before the soft key takes it.
        if (watched == view && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && m_commands) {
            // Accepting the override makes Qt deliver F2 as an ordinary key press, which HandleKey
            // then turns into a rename.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == view && HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        // The press of these keys was used up here, so their release is swallowed as well and
        // nothing further along sees half a keystroke.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter ||
            (ctrl &&
             (key->key() == Qt::Key_X || key->key() == Qt::Key_C || key->key() == Qt::Key_V ||
              key->key() == Qt::Key_Z)))
            return true;
        break;
    }
    case QEvent::FocusIn:
        if (watched == view && onFocus)
            onFocus(true);
        break;
    case QEvent::FocusOut:
        if (watched == view && onFocus)
            onFocus(false);
        break;
    case QEvent::Wheel:
        // Turning the wheel over a view gives it the focus, as its scroll bars do, and the event
        // then goes on to scroll.
        view->setFocus();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (watched != view->viewport())
            break;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // A press within the guard time after the menu closed is dropped before the view can
        // select anything with it.
        if (TapGuardHolds())
            return true;
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        // The callback learns whether this was a double tap. Returning true ends the press here;
        // with false, or without a callback, the view treats it in its usual way.
        if (!index.isValid() && onEmptyTap &&
            onEmptyTap(event->type() == QEvent::MouseButtonDblClick))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
