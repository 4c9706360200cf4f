// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/chooser/FolderTree.h"

#include "filesel/chooser/OpenFileName.h"
#include "filesel/chooser/PathRules.h"
#include "filesel/ui/chooser/ChooserImages.h"
#include "filesel/ui/chooser/ChooserMessages.h"
#include "filesel/ui/chooser/FileList.h"
#include "filesel/ui/chooser/FileListCommands.h"
#include "filesel/ui/controls/TapAndHold.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace {

// How long the tree waits after a change on disk for more before it reads the folders again,
// in milliseconds.
constexpr int SYNC_DELAY_MS = 150;

bool LessByName(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// The subfolders of a folder (hidden ones too, and links to folders), sorted by name
// ignoring case, with the exact order for names that differ in case only. links, when given,
// gets the names that are links.
QStringList Subfolders(const QString& path, QSet<QString>* links = nullptr)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return names;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
#ifdef DT_DIR
        // The entry's type (no POSIX field, but Linux's C libraries fill it) spares the stat
        // of a plain file.
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
#endif
        struct stat info = {};
        if (::fstatat(fd, raw, &info, 0) != 0 || !S_ISDIR(info.st_mode))
            continue;
        const QString name = QFile::decodeName(raw);
        // A name that is not valid text could not be opened again by its path.
        if (QFile::encodeName(name) != raw)
            continue;
        names << name;
        struct stat own = {};
        if (links && ::fstatat(fd, raw, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode))
            links->insert(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), LessByName);
    return names;
}

QAction* FindAction(QMenu* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && !action->menu() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

}  // namespace

CFSDFolderTree::CFSDFolderTree(QWidget* parent) : QTreeWidget(parent)
{
    const auto images = MakeTreeImages();
    std::copy(images.begin(), images.end(), m_images);
    setAccessibleName(LoadResString(IDS_ACC_FOLDER_TREE, QStringLiteral("Folders")));
    setColumnCount(1);
    header()->hide();
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(this, &QTreeWidget::itemExpanded, this, &CFSDFolderTree::OnExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CFSDFolderTree::OnCollapsed);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CFSDFolderTree::OnSelectionChanged);
    m_hold = new CTapAndHold(viewport(), [this](QPoint at) { ShowContextMenu(at); });
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { EndLabelEdit(); });
    // The tree and the list follow the disk: folders that other programs (or this one) make,
    // remove or rename show, and a folder that is gone is never acted on.
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &CFSDFolderTree::OnFolderChanged);
    m_syncTimer = new QTimer(this);
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(SYNC_DELAY_MS);
    connect(m_syncTimer, &QTimer::timeout, this, &CFSDFolderTree::SyncChanged);
    // Scrolling the tree by either scroll bar first gives it the focus.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { setFocus(); });
}

bool CFSDFolderTree::EditLabel(QTreeWidgetItem* item)
{
    if (!item || !item->parent() || m_editing)
        return false;
    if (onBeginLabelEdit && !onBeginLabelEdit(item))
        return false;
    m_editing = item;
    m_editPath = PathOf(item);
    m_editName = item->text(0);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    editItem(item, 0);
    return true;
}

void CFSDFolderTree::EndLabelEdit()
{
    QTreeWidgetItem* item = m_editing;
    if (!item)
        return;
    m_editing = nullptr;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    const QString newName = item->text(0);
    // The tree keeps the name the folder has on disk; a rename that succeeds shows the new
    // one.
    item->setText(0, m_editName);
    if (onEndLabelEdit)
        onEndLabelEdit();
    if (newName != m_editName && m_commands)
        m_commands->RenameFolder(*this, m_editPath, newName);
}

void CFSDFolderTree::Setup(uint32_t mode, CFSDFileList* list)
{
    SetMode(mode);
    m_list = list;
    clear();
    auto* root =
        new QTreeWidgetItem(QStringList{LoadResString(IDS_ROOT, QStringLiteral("My Device"))});
    root->setIcon(0, m_images[2]);
    addTopLevelItem(root);
    AddPlaceholder(root);
}

void CFSDFolderTree::SetMode(uint32_t mode)
{
    m_mode = mode;
    m_hold->SetLongDelay((mode & FSDM_LONG_HOLD) != 0);
}

bool CFSDFolderTree::HasPlaceholder(const QTreeWidgetItem* item)
{
    return item->childCount() == 1 && item->child(0)->text(0).isEmpty();
}

void CFSDFolderTree::AddPlaceholder(QTreeWidgetItem* item)
{
    item->addChild(new QTreeWidgetItem(QStringList{QString()}));
}

QString CFSDFolderTree::PathOf(const QTreeWidgetItem* item)
{
    if (!item)
        return QString();
    QStringList parts;
    for (const QTreeWidgetItem* at = item; at->parent(); at = at->parent())
        parts.prepend(at->text(0));
    if (parts.isEmpty())
        return QStringLiteral("/");
    return QLatin1Char('/') + parts.join(QLatin1Char('/')) + QLatin1Char('/');
}

void CFSDFolderTree::ReadChildren(QTreeWidgetItem* item)
{
    if (!item || (item->childCount() > 0 && !HasPlaceholder(item)))
        return;
    qDeleteAll(item->takeChildren());
    QList<QTreeWidgetItem*> children;
    QSet<QString> links;
    for (const QString& name : Subfolders(PathOf(item), &links))
        children << MakeFolderItem(name, links.contains(name));
    item->addChildren(children);
}

QTreeWidgetItem* CFSDFolderTree::MakeFolderItem(const QString& name, bool link) const
{
    auto* child = new QTreeWidgetItem(QStringList{name});
    child->setIcon(0, m_images[0]);
    MarkLink(child, link);
    AddPlaceholder(child);
    return child;
}

void CFSDFolderTree::MarkLink(QTreeWidgetItem* item, bool link)
{
    // As in the list: a link is written in italics and read as one.
    QFont font = item->font(0);
    font.setItalic(link);
    item->setFont(0, font);
    item->setData(0, Qt::AccessibleTextRole,
                  link ? QVariant(CTextFormat::Format(
                             LoadResString(IDS_ACC_LINK_FOLDER_ROW,
                                           QStringLiteral("%s, link to a folder")),
                             {QVariant(item->text(0))}))
                       : QVariant());
}

QTreeWidgetItem* CFSDFolderTree::AddFolderItem(QTreeWidgetItem* parent, const QString& name)
{
    QTreeWidgetItem* child = MakeFolderItem(name);
    parent->addChild(child);
    return child;
}

QTreeWidgetItem* CFSDFolderTree::ItemOfPath(const QString& path) const
{
    QTreeWidgetItem* at = topLevelItem(0);
    if (!at || !path.startsWith(QLatin1Char('/')))
        return nullptr;
    for (const QString& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < at->childCount() && !found; ++i) {
            if (at->child(i)->text(0) == component)
                found = at->child(i);
        }
        if (!found)
            return nullptr;
        at = found;
    }
    return at;
}

void CFSDFolderTree::OnExpanded(QTreeWidgetItem* item)
{
    ReadChildren(item);
    if (item->parent())
        item->setIcon(0, m_images[1]);
    UpdateWatches();
}

void CFSDFolderTree::UpdateWatches()
{
    QStringList wanted;
    QList<QTreeWidgetItem*> open{topLevelItem(0)};
    while (!open.isEmpty()) {
        QTreeWidgetItem* item = open.takeFirst();
        if (!item || HasPlaceholder(item))
            continue;
        wanted << PathOf(item);
        for (int i = 0; i < item->childCount(); ++i)
            open << item->child(i);
    }
    if (!m_currentPath.isEmpty() && !wanted.contains(m_currentPath))
        wanted << m_currentPath;
    const QStringList watched = m_watcher->directories();
    QStringList gone;
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString& path : std::as_const(wanted)) {
        if (!watched.contains(path))
            added << path;
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

void CFSDFolderTree::OnFolderChanged(const QString& path)
{
    m_changed.insert(PathRules::WithSlash(path));
    // The first change starts the wait and later ones join it: a folder that changes all the
    // time (a busy temporary folder) must not hold the sync off for ever.
    if (!m_syncTimer->isActive())
        m_syncTimer->start();
}

void CFSDFolderTree::SyncChanged()
{
    // A label edit keeps its item: the sync waits until it ends.
    if (m_editing) {
        m_syncTimer->start();
        return;
    }
    const QSet<QString> changed = std::exchange(m_changed, {});
    for (const QString& path : changed) {
        if (QTreeWidgetItem* item = ItemOfPath(path))
            SyncItem(item);
    }
    if (m_list && changed.contains(m_list->Folder()) && m_list->Folder() == m_currentPath)
        m_list->SyncWithDisk();
    UpdateWatches();
}

void CFSDFolderTree::SyncItem(QTreeWidgetItem* item)
{
    if (m_syncing) {
        SyncItemNow(item);
        return;
    }
    m_syncing = true;
    SyncItemNow(item);
    m_syncing = false;
    if (std::exchange(m_selectionDue, false))
        OnSelectionChanged();
}

void CFSDFolderTree::SyncItemNow(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString path = PathOf(item);
    if (item->parent() && !PathRules::IsFolder(path)) {
        QTreeWidgetItem* parent = item->parent();
        SyncItemNow(parent);
        return;
    }
    if (HasPlaceholder(item))
        return;
    QSet<QString> links;
    const QStringList names = Subfolders(path, &links);
    QTreeWidgetItem* current = currentItem();
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        if (names.contains(child->text(0)))
            continue;
        bool holdsCurrent = false;
        for (QTreeWidgetItem* at = current; at; at = at->parent())
            holdsCurrent = holdsCurrent || at == child;
        if (holdsCurrent) {
            // The folder shown is gone: its parent, which is there, is shown instead.
            setCurrentItem(item);
            current = item;
        }
        delete item->takeChild(i);
    }
    for (const QString& name : names) {
        int at = 0;
        bool present = false;
        for (; at < item->childCount(); ++at) {
            const QString text = item->child(at)->text(0);
            if (text == name) {
                present = true;
                // A folder may have been swapped for a link of its name, or back.
                if (item->child(at)->font(0).italic() != links.contains(name))
                    MarkLink(item->child(at), links.contains(name));
                break;
            }
            if (LessByName(name, text))
                break;
        }
        if (!present)
            item->insertChild(at, MakeFolderItem(name, links.contains(name)));
    }
}

void CFSDFolderTree::OnCollapsed(QTreeWidgetItem* item)
{
    // The next expansion reads the folder again, so folders made meanwhile appear.
    const bool selectedInside = [this, item] {
        for (QTreeWidgetItem* at = currentItem(); at; at = at->parent()) {
            if (at->parent() == item)
                return true;
        }
        return false;
    }();
    if (selectedInside) {
        const bool refreshing = m_refreshing;
        setCurrentItem(item);
        m_refreshing = refreshing;
    }
    qDeleteAll(item->takeChildren());
    AddPlaceholder(item);
    if (item->parent())
        item->setIcon(0, m_images[0]);
    UpdateWatches();
}

void CFSDFolderTree::OnSelectionChanged()
{
    if (m_syncing) {
        m_selectionDue = true;
        return;
    }
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    // A folder that is gone since the tree read it is never shown or acted on: its item
    // leaves and the nearest folder above that is still there is selected.
    if (item->parent() && !PathRules::IsFolder(PathOf(item))) {
        QTreeWidgetItem* parent = item->parent();
        while (parent->parent() && !PathRules::IsFolder(PathOf(parent)))
            parent = parent->parent();
        SyncItem(parent);
        setCurrentItem(parent);
        return;
    }
    m_currentPath = PathOf(item);
    UpdateWatches();
    if (!item->parent())
        item->setIcon(0, m_images[3]);
    else if (QTreeWidgetItem* root = topLevelItem(0))
        root->setIcon(0, m_images[2]);
    if (!m_refreshing && m_list) {
        m_list->SetFolder(m_currentPath);
        m_list->Refresh();
    }
}

uint32_t CFSDFolderTree::SelectPath(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return STATUS_NOT_ROOTED;
    QTreeWidgetItem* root = topLevelItem(0);
    if (!root)
        return STATUS_FAILURE;
    m_currentPath = QStringLiteral("/");
    QTreeWidgetItem* at = root;
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty()) {
        setCurrentItem(root);
        root->setExpanded(true);
        OnSelectionChanged();
        return 0;
    }
    for (const QString& component : components) {
        ReadChildren(at);
        // Linux names differ in case: the exact name wins over one equal ignoring case, and
        // the other case is taken only when no folder of the exact name is there now. The
        // children are read again when the disk has the exact folder and the tree does not
        // (made since the tree read them) or when the tree has a folder that is gone.
        const QString exactPath = PathOf(at) + component;
        const bool exactOnDisk = PathRules::IsFolder(exactPath);
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < at->childCount() && !found; ++i) {
            if (at->child(i)->text(0) == component)
                found = at->child(i);
        }
        if (found != nullptr ? !exactOnDisk : exactOnDisk) {
            SyncItem(at);
            found = nullptr;
            for (int i = 0; i < at->childCount() && !found; ++i) {
                if (at->child(i)->text(0) == component)
                    found = at->child(i);
            }
        }
        for (int i = 0; i < at->childCount() && !found && !exactOnDisk; ++i) {
            if (at->child(i)->text(0).compare(component, Qt::CaseInsensitive) == 0 &&
                PathRules::IsFolder(PathOf(at->child(i))))
                found = at->child(i);
        }
        if (!found)
            break;
        at->setExpanded(true);
        at = found;
    }
    if (currentItem() == at)
        OnSelectionChanged();
    else
        setCurrentItem(at);
    scrollToItem(at);
    return 0;
}

uint32_t CFSDFolderTree::SetCurrentPath(const QString& path)
{
    if (!PathRules::IsFolder(path))
        return STATUS_NOT_FOLDER;
    m_currentPath = PathRules::WithSlash(path);
    return 0;
}

bool CFSDFolderTree::IsRootSelected() const
{
    const QTreeWidgetItem* item = currentItem();
    return item && !item->parent();
}

void CFSDFolderTree::ResetItem(QTreeWidgetItem* item)
{
    const bool refreshing = m_refreshing;
    m_refreshing = true;
    collapseItem(item);
    qDeleteAll(item->takeChildren());
    AddPlaceholder(item);
    m_refreshing = refreshing;
}

void CFSDFolderTree::Refresh()
{
    const QString path = m_currentPath;
    const bool expanded = currentItem() && currentItem()->isExpanded();
    m_refreshing = true;
    if (QTreeWidgetItem* root = topLevelItem(0)) {
        setCurrentItem(root);
        ResetItem(root);
    }
    m_refreshing = true;
    SelectPath(path);
    if (expanded && currentItem()) {
        ReadChildren(currentItem());
        currentItem()->setExpanded(true);
    }
    m_refreshing = false;
    if (m_list) {
        m_list->SetFolder(m_currentPath);
        m_list->Refresh();
    }
}

QMenu* CFSDFolderTree::BuildContextMenu()
{
    auto* menu = new QMenu(this);
    const std::optional<MenuTemplate> resource = CResources::Current().Menu(IDR_PANE_MENU);
    if (!resource)
        return menu;
    for (const MenuItem& item : resource->items) {
        if (item.IsPopup() && item.text == QLatin1String("Folder"))
            CSoftKeyBar::FillMenu(menu, item.popup);
    }
    if (IsRootSelected()) {
        for (int id : {int(ID_DELETE_FOLDER), int(ID_RENAME_FOLDER), int(ID_FOLDER_PROPERTY)}) {
            if (QAction* action = FindAction(menu, id))
                action->setEnabled(false);
        }
    }
    if (m_mode & FSDM_NO_MENU_OKCANCEL) {
        for (int id : {int(IDOK), int(IDCANCEL)}) {
            if (QAction* action = FindAction(menu, id))
                menu->removeAction(action);
        }
        const QList<QAction*> actions = menu->actions();
        if (!actions.isEmpty() && actions.last()->isSeparator())
            menu->removeAction(actions.last());
    }
    return menu;
}

void CFSDFolderTree::ShowContextMenu(QPoint at)
{
    setFocus();
    QMenu* menu = BuildContextMenu();
    QAction* chosen = menu->exec(viewport()->mapToGlobal(at));
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    m_lastMenuTick = ChooserTick();
    if (id != 0)
        OnCommand(id);
}

void CFSDFolderTree::OnCommand(int id)
{
    switch (id) {
    case IDOK:
    case IDCANCEL:
        if (m_owner)
            PostMessage(m_owner, WM_COMMAND, WPARAM(id), 0);
        break;
    case ID_DELETE_FOLDER:
        if (!IsRootSelected() && m_commands)
            m_commands->DeleteFolder(*this);
        break;
    case ID_NEW_FOLDER:
        if (m_commands)
            m_commands->NewFolder(*this);
        break;
    case ID_FOLDER_PROPERTY:
        // The menu greys this for the root, but the chooser's own menu shows the root's
        // properties too.
        if (currentItem() && m_commands)
            m_commands->FolderProperties(*this);
        break;
    case ID_REFRESH_TREE:
        Refresh();
        break;
    case ID_RENAME_FOLDER:
        if (!IsRootSelected())
            EditLabel(currentItem());
        break;
    default:
        break;
    }
}

bool CFSDFolderTree::event(QEvent* event)
{
    // F2 in the tree renames the folder, before the soft key takes it.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && currentItem() && !IsRootSelected()) {
        event->accept();
        return true;
    }
    return QTreeWidget::event(event);
}

void CFSDFolderTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && currentItem()) {
        EditLabel(currentItem());
        return;
    }
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::ControlModifier)) {
        // The root is never deleted.
        if (currentItem() && !IsRootSelected() && m_commands)
            m_commands->DeleteFolder(*this);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CFSDFolderTree::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    if (onFocus)
        onFocus(true);
}

void CFSDFolderTree::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    if (onFocus)
        onFocus(false);
}

bool CFSDFolderTree::EmptyTap(QMouseEvent* event, bool doubleTap)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if ((m_mode & FSDM_TAP_RESIZE) && ChooserTick() - m_lastMenuTick < TAP_GUARD_MS)
        return true;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A tap in the indent or to the right of the text counts as a tap on no item; the expand
    // button just before the item still belongs to it.
    bool onItem = index.isValid();
    if (onItem) {
        const QRect text = visualRect(index);
        const int textRight = text.left() + iconSize().width() + 8 +
                              fontMetrics().horizontalAdvance(index.data().toString());
        onItem = at.x() >= text.left() - indentation() && at.x() <= textRight;
    }
    return !onItem && onEmptyTap && onEmptyTap(doubleTap);
}

void CFSDFolderTree::mousePressEvent(QMouseEvent* event)
{
    if (EmptyTap(event, false))
        return;
    QTreeWidget::mousePressEvent(event);
}

void CFSDFolderTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (EmptyTap(event, true))
        return;
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CFSDFolderTree::wheelEvent(QWheelEvent* event)
{
    setFocus();
    QTreeWidget::wheelEvent(event);
}
