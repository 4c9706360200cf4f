// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/chooser/FileOperationCommands.h"

#include "filesel/chooser/FileSelectPreferences.h"
#include "filesel/fileops/FilePath.h"
#include "filesel/ui/chooser/FileList.h"
#include "filesel/ui/chooser/FolderTree.h"
#include "filesel/ui/fileops/FilePropertyDlg.h"
#include "filesel/ui/pickers/FSDRenameDlg.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>

namespace {

// The names of the selected items in list order, without "..". A name that is not valid text
// is left out and the user is told: its path would lead to another file, or to none.
QStringList SelectedNames(const CFSDFileList& list, QWidget* parent)
{
    QStringList names;
    QString undecodable;
    for (int row : list.SelectedRows()) {
        const CFileRecord& record = list.Record(row);
        if (record.kind == CFileRecord::PARENT)
            continue;
        if (record.undecodable) {
            if (undecodable.isNull())
                undecodable = record.name;
            continue;
        }
        names << record.name;
    }
    if (!undecodable.isNull())
        ShowMessageBox(parent, IDS_UNDECODABLE_ITEM, {undecodable}, MbIcon::Exclamation,
                       MbButtons::Ok);
    return names;
}

// Whether two folder paths name the same folder, by their text or by what they lead to.
bool SameFolder(const QString& a, const QString& b)
{
    if (WithTrailingSeparator(a) == WithTrailingSeparator(b))
        return true;
    const QString realA = QFileInfo(a).canonicalFilePath();
    return !realA.isEmpty() && realA == QFileInfo(b).canonicalFilePath();
}

}  // namespace

CFileOperationCommands::CFileOperationCommands(QWidget* parent)
    : m_parent(parent), m_operation(parent)
{
}

void CFileOperationCommands::TakeSelection(CFSDFileList& list, Take take)
{
    CFileListModel& model = list.Model();
    model.ClearGhosts();
    const QStringList names = SelectedNames(list, m_parent);
    const QStringList taken = take == Take::Cut ? m_operation.Cut(list.Folder(), names)
                                                : m_operation.Copy(list.Folder(), names);
    for (int row : list.SelectedRows()) {
        const CFileRecord& record = model.Record(row);
        if (record.kind != CFileRecord::PARENT && taken.contains(record.name))
            model.SetGhosted(row, true);
    }
}

void CFileOperationCommands::Cut(CFSDFileList& list)
{
    TakeSelection(list, Take::Cut);
}

void CFileOperationCommands::Copy(CFSDFileList& list)
{
    TakeSelection(list, Take::Copy);
}

void CFileOperationCommands::Paste(CFSDFileList& list)
{
    if (!m_operation.HasClipboard())
        return;
    const bool cut = m_operation.Mode() == CFSDFileOperation::MODE_CUT;
    m_operation.Paste(list.Folder());
    const QStringList& pasted = m_operation.PastedNames();
    // The pasted names are the selection afterwards, at the end of the list until the next
    // sort or refresh.
    if (!pasted.isEmpty() && list.View())
        list.View()->selectionModel()->clearSelection();
    for (const QString& name : pasted)
        list.AddOrUpdate(name);
    if (cut)
        list.Model().ClearGhosts();
}

void CFileOperationCommands::ApplyRemovalSetting()
{
    m_operation.SetRemoval(CFileSelectPreferences::Common().m_deleteForGood
                               ? CFileWork::Removal::ForGood
                               : CFileWork::Removal::Trash,
                           m_operation.TrashPlaces());
}

void CFileOperationCommands::DeleteItems(CFSDFileList& list)
{
    ApplyRemovalSetting();
    Delete(list);
}

void CFileOperationCommands::DeleteItemsForGood(CFSDFileList& list)
{
    m_operation.SetRemoval(CFileWork::Removal::ForGood, m_operation.TrashPlaces());
    Delete(list);
}

void CFileOperationCommands::Delete(CFSDFileList& list)
{
    if (list.Count() == 0)
        return;
    m_operation.DeleteItems(list.Folder(), SelectedNames(list, m_parent));
    const QStringList& deleted = m_operation.DeletedNames();
    if (deleted.isEmpty())
        return;
    CFileListModel& model = list.Model();
    for (int row = model.Count() - 1; row >= 0; --row) {
        const CFileRecord& record = model.Record(row);
        if (record.kind != CFileRecord::PARENT && !record.undecodable &&
            deleted.contains(record.name))
            model.Remove(row);
    }
}

void CFileOperationCommands::UndoDelete(CFSDFileList& list)
{
    const QString folder = WithTrailingSeparator(list.Folder());
    const QStringList restored = m_operation.UndoDelete();
    // What comes back into the folder shown is selected; the tree and other folders follow
    // their watch of the disk.
    if (!restored.isEmpty() && list.View())
        list.View()->selectionModel()->clearSelection();
    for (const QString& path : restored) {
        if (WithTrailingSeparator(ParentFolder(path)) == folder)
            list.AddOrUpdate(LastComponent(path));
    }
}

bool CFileOperationCommands::CanUndoDelete() const
{
    return m_operation.CanUndoDelete();
}

void CFileOperationCommands::ItemProperties(CFSDFileList& list)
{
    const int row = list.FocusedRow();
    if (row < 0 || row >= list.Count()) {
        ShowMessageBox(m_parent, IDS_SELECT_ON_LIST, MbIcon::Exclamation, MbButtons::Ok);
        return;
    }
    const CFileRecord& record = list.Record(row);
    if (record.undecodable) {
        ShowMessageBox(m_parent, IDS_UNDECODABLE_ITEM, {record.name}, MbIcon::Exclamation,
                       MbButtons::Ok);
        return;
    }
    const bool folder = record.kind == CFileRecord::FOLDER || record.kind == CFileRecord::PARENT;
    const QString folderText = folder ? list.Folder() + record.name : list.Folder();
    const QString name = folder ? QString() : record.name;

    CFSDFilePropertyDlg dialog(m_parent);
    // The attributes are read again, since the list's record knows nothing of a read-only
    // mount; an item gone since the listing shows what the list knew of it.
    if (!dialog.FillFrom(folderText, name)) {
        dialog.SetFolder(folderText);
        dialog.SetName(name);
        dialog.SetAttributes(record.attributes);
        dialog.SetLastWriteTime(record.writeTime ? QDateTime::fromSecsSinceEpoch(record.writeTime)
                                                 : QDateTime());
    }
    if (folder)
        dialog.SetSize(0);
    if (dialog.DoModal() != IDOK || row >= list.Count())
        return;
    CFileRecord updated = list.Record(row);
    updated.attributes = dialog.Attributes();
    list.Model().Put(row, std::move(updated));
}

void CFileOperationCommands::DeleteFolder(CFSDFolderTree& tree)
{
    QTreeWidgetItem* item = tree.currentItem();
    if (!item || !item->parent())
        return;
    ApplyRemovalSetting();
    const CFSDFileOperation::FolderDeleteResult result =
        m_operation.DeleteFolder(tree.CurrentPath());
    if (!result.confirmed)
        return;
    if (result.removed) {
        // The parent takes the selection first, so the list shows a folder that exists.
        tree.setCurrentItem(item->parent());
        delete item;
    } else {
        tree.ResetItem(item);
    }
    if (CFSDFileList* list = tree.List()) {
        list->SetFolder(tree.CurrentPath());
        list->Refresh();
    }
}

void CFileOperationCommands::NewFolder(CFSDFolderTree& tree)
{
    QTreeWidgetItem* parent = tree.currentItem();
    if (!parent)
        return;
    // The children are read before the new folder exists, so it is added once, at the end.
    tree.ReadChildren(parent);
    parent->setExpanded(true);
    const CFSDFileOperation::NewFolderResult result =
        m_operation.NewFolder(CFSDFolderTree::PathOf(parent));
    if (result.name.isEmpty())
        return;
    QTreeWidgetItem* child = tree.AddFolderItem(parent, result.name);
    parent->setExpanded(true);
    tree.setCurrentItem(child);
    tree.scrollToItem(child);
    tree.EditLabel(child);
}

void CFileOperationCommands::RenameFolder(CFSDFolderTree& tree, const QString& oldPath,
                                          const QString& newName)
{
    const CFSDFileOperation::RenameResult result = m_operation.RenameFolder(oldPath, newName);
    switch (result.outcome) {
    case CFSDFileOperation::RenameOutcome::Unchanged:
    case CFSDFileOperation::RenameOutcome::Failed:
        break;
    case CFSDFileOperation::RenameOutcome::EditAgain:
        // The editor that just closed is still on its way out: the new one opens after it.
        QTimer::singleShot(0, &tree, [&tree, oldPath] {
            if (QTreeWidgetItem* item = tree.ItemOfPath(oldPath))
                tree.EditLabel(item);
        });
        break;
    case CFSDFileOperation::RenameOutcome::Accepted: {
        QTreeWidgetItem* item = tree.ItemOfPath(oldPath);
        if (!item)
            break;
        item->setText(0, LastComponent(result.newPath));
        // The selected folder is the renamed one or lies inside it: its path changed too.
        QTreeWidgetItem* current = tree.currentItem();
        bool inside = false;
        for (const QTreeWidgetItem* at = current; at && !inside; at = at->parent())
            inside = at == item;
        if (inside) {
            const QString path = CFSDFolderTree::PathOf(current);
            tree.SetCurrentPath(path);
            if (CFSDFileList* list = tree.List())
                list->SetFolder(path);
        }
        break;
    }
    }
}

void CFileOperationCommands::RenameItem(CFSDFileList& list)
{
    const int row = list.FocusedRow();
    if (row < 0 || row >= list.Count() || list.Record(row).kind == CFileRecord::PARENT) {
        ShowMessageBox(m_parent, IDS_SELECT_ON_LIST, MbIcon::Exclamation, MbButtons::Ok);
        return;
    }
    const CFileRecord record = list.Record(row);
    if (record.undecodable) {
        ShowMessageBox(m_parent, IDS_UNDECODABLE_ITEM, {record.name}, MbIcon::Exclamation,
                       MbButtons::Ok);
        return;
    }
    const QString oldPath = list.Folder() + record.name;
    QString text = record.name;
    // The same checks as a folder's label edit; a refused name is asked for again.
    for (;;) {
        CFSDRenameDlg dialog(m_parent);
        dialog.SetText(text);
        if (dialog.DoModal() != IDOK)
            return;
        text = dialog.Text();
        const CFSDFileOperation::RenameResult result = m_operation.RenameFolder(oldPath, text);
        if (result.outcome == CFSDFileOperation::RenameOutcome::EditAgain)
            continue;
        if (result.outcome != CFSDFileOperation::RenameOutcome::Accepted ||
            result.newPath == oldPath)
            return;
        const int at = list.Model().FindName(record.name);
        if (at >= 0)
            list.Model().Remove(at);
        // The tree follows a renamed folder through its watch of the disk.
        list.AddOrUpdate(LastComponent(result.newPath));
        return;
    }
}

void CFileOperationCommands::FolderProperties(CFSDFolderTree& tree)
{
    if (!tree.currentItem())
        return;
    const QString path = WithoutTrailingSeparator(tree.CurrentPath());
    CFSDFilePropertyDlg dialog(m_parent);
    if (!dialog.FillFrom(path, QString())) {
        ShowMessageBox(m_parent, IDS_FOLDER_GONE, {path}, MbIcon::Stop, MbButtons::Ok);
        return;
    }
    dialog.DoModal();
}

int CFileOperationCommands::ClipboardCount() const
{
    return int(m_operation.Names().size());
}

bool CFileOperationCommands::ClipboardIsCutFrom(const QString& folder) const
{
    return m_operation.HasClipboard() && m_operation.Mode() == CFSDFileOperation::MODE_CUT &&
           SameFolder(m_operation.SourceFolder(), folder);
}
