// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/ui/chooser/FileListCommands.h"
#include "filesel/ui/fileops/FileOperation.h"

#include <QStringList>

class QWidget;

// The file commands of the chooser's panes over CFSDFileOperation and the property dialog:
// it reads what the panes hold (the list's folder and selection, the tree's folder), lets the
// operation do the work and its questions, and then brings the panes up to date: the ghosts
// of copied and cut items, the items of deleted and pasted names, the tree item of a deleted,
// new or renamed folder and the record of an item whose attributes changed. One object serves
// both panes, so the list and the tree share one clipboard for as long as the chooser is open.
class CFileOperationCommands : public IFileListCommands
{
public:
    // Boxes, the progress dialog and the property dialog are modal to parent.
    explicit CFileOperationCommands(QWidget* parent = nullptr);

    CFSDFileOperation& Operation() { return m_operation; }

    void Cut(CFSDFileList& list) override;
    void Copy(CFSDFileList& list) override;
    void Paste(CFSDFileList& list) override;
    void DeleteItems(CFSDFileList& list) override;
    void DeleteItemsForGood(CFSDFileList& list) override;
    void UndoDelete(CFSDFileList& list) override;
    bool CanUndoDelete() const override;
    void ItemProperties(CFSDFileList& list) override;

    void DeleteFolder(CFSDFolderTree& tree) override;
    void NewFolder(CFSDFolderTree& tree) override;
    void RenameItem(CFSDFileList& list) override;
    void RenameFolder(CFSDFolderTree& tree, const QString& oldPath,
                      const QString& newName) override;
    void FolderProperties(CFSDFolderTree& tree) override;

    int ClipboardCount() const override;
    bool ClipboardIsCutFrom(const QString& folder) const override;

private:
    enum class Take
    {
        Copy,
        Cut,
    };
    void TakeSelection(CFSDFileList& list, Take take);
    // The removal the chooser's setting asks for, with the operation's trash places.
    void ApplyRemovalSetting();
    void Delete(CFSDFileList& list);

    QWidget* m_parent;
    CFSDFileOperation m_operation;
};
