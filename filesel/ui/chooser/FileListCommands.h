// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CFSDFileList;
class CFSDFolderTree;

// The file work the panes of the chooser start from their menus and keys: the clipboard of
// names, deleting, new folders, renaming and the property dialogs. The panes only ask; the
// work, its questions and the panes' updates afterwards belong to whoever implements this
// (CFileOperationCommands in the chooser).
class IFileListCommands
{
public:
    virtual ~IFileListCommands() = default;

    virtual void Cut(CFSDFileList& list) = 0;
    virtual void Copy(CFSDFileList& list) = 0;
    virtual void Paste(CFSDFileList& list) = 0;
    virtual void DeleteItems(CFSDFileList& list) = 0;
    // The same without the trash, whatever the setting says (Shift+Delete).
    virtual void DeleteItemsForGood(CFSDFileList& list) = 0;
    // Puts back what the last delete moved to the trash, while nothing else has happened since.
    virtual void UndoDelete(CFSDFileList& list) = 0;
    virtual bool CanUndoDelete() const = 0;
    virtual void ItemProperties(CFSDFileList& list) = 0;
    // Renames the focused item of the list (a file or a folder) after asking its new name.
    virtual void RenameItem(CFSDFileList& list) = 0;

    virtual void DeleteFolder(CFSDFolderTree& tree) = 0;
    virtual void NewFolder(CFSDFolderTree& tree) = 0;
    // The end of a folder label edit: oldPath is the folder's path when the edit began.
    virtual void RenameFolder(CFSDFolderTree& tree, const QString& oldPath,
                              const QString& newName) = 0;
    virtual void FolderProperties(CFSDFolderTree& tree) = 0;

    // The clipboard of names: how many it holds, and whether they were cut from folder
    // (a paste back into the same folder is then refused).
    virtual int ClipboardCount() const = 0;
    virtual bool ClipboardIsCutFrom(const QString& folder) const = 0;
};
