// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/fileops/FileOperationUi.h"
#include "filesel/fileops/FileWork.h"
#include "filesel/ui/fileops/MessageBoxFileUi.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class CFileWorkRunner;

// The file work behind the chooser's panes: the clipboard of names with Cut, Copy and Paste,
// deleting list items and a tree folder, a new folder and a folder rename. The panes hand it
// paths and names, never their widgets, and update themselves from the results.
//
// Copies, moves and deletes run on a worker; when one lasts longer than about a quarter of a
// second a progress dialog shows the bytes and items done and the current name, with a Cancel
// that stops at the next item. The questions are still asked on the user-interface thread, in
// the order the work meets them.
class CFSDFileOperation
{
public:
    enum
    {
        MODE_COPY = 0,
        MODE_CUT = 1,
    };

    // Where the work runs: on a worker with the progress dialog (the default where a widget
    // application exists), or on the calling thread.
    enum class Threading
    {
        Worker,
        CallingThread,
    };

    explicit CFSDFileOperation(QWidget* parent = nullptr);
    ~CFSDFileOperation();
    CFSDFileOperation(const CFSDFileOperation&) = delete;
    CFSDFileOperation& operator=(const CFSDFileOperation&) = delete;

    // The boxes go to ui instead of message boxes modal to the parent; null restores those.
    void SetUi(IFileOperationUi* ui);
    // The time before the progress dialog of a long operation shows, in milliseconds.
    void SetProgressDelay(int ms) { m_progressDelayMs = ms; }

    // Copy and Cut: the clipboard holds the names of folder that still exist (".." never),
    // replacing what it held. Returns the names taken, which the list marks as ghosted.
    QStringList Copy(const QString& folder, const QStringList& names);
    QStringList Cut(const QString& folder, const QStringList& names);
    void ClearClipboard();
    bool HasClipboard() const { return !m_names.isEmpty(); }
    int Mode() const { return m_mode; }
    // With its one trailing "/".
    const QString& SourceFolder() const { return m_sourceFolder; }
    const QStringList& Names() const { return m_names; }

    // Pastes the clipboard into targetFolder; after a cut the clipboard is empty. The names
    // created or updated in the target are in PastedNames().
    uint32_t Paste(const QString& targetFolder);
    const QStringList& PastedNames() const { return m_pasted; }

    // Whether the deletes below move to the trash (the default) or delete for good; places
    // names other trash folders than the desktop's (for tests).
    void SetRemoval(CFileWork::Removal removal, filetrash::Places places = {});
    CFileWork::Removal Removal() const { return m_removal; }
    const filetrash::Places& TrashPlaces() const { return m_places; }

    // Deletes the selected list items, names of folder in list order, after asking. The
    // names that are gone, whose items the list removes, are in DeletedNames().
    uint32_t DeleteItems(const QString& folder, const QStringList& names);
    const QStringList& DeletedNames() const { return m_deleted; }

    // The last delete's items that went to the trash can be put back until the next file
    // operation: UndoDelete renames them back (a name taken since is reported and its item
    // stays in the trash) and gives the paths put back.
    bool CanUndoDelete() const { return !m_trashed.empty(); }
    QStringList UndoDelete();

    // Deletes a file or folder with everything in it.
    uint32_t RecursiveDelete(const QString& path);

    // Deletes the tree's folder after asking; never the root. removed tells whether the
    // folder is gone (its item leaves the tree), otherwise its item is read again.
    struct FolderDeleteResult
    {
        uint32_t status = FSD_OK;
        bool asked = false;      // false for the root and an empty path: nothing happened
        bool confirmed = false;  // the user answered Yes and the delete ran
        bool removed = false;
    };
    FolderDeleteResult DeleteFolder(const QString& path);

    // Creates the first free NewFolder(N) in parent. The name is empty after a failure, which
    // has been reported.
    struct NewFolderResult
    {
        uint32_t status = FSD_OK;
        QString name;
    };
    NewFolderResult NewFolder(const QString& parent);

    // The end of a tree label edit of the folder at oldPath. newText is null when the edit
    // ended without new text.
    enum class RenameOutcome
    {
        Unchanged,  // no new text: the label stays as it was
        Accepted,   // the label takes the new name (and the folder has it on disk)
        EditAgain,  // the name was refused; the edit starts again on the same item
        Failed,     // the rename failed and was reported; the label stays
    };
    struct RenameResult
    {
        RenameOutcome outcome = RenameOutcome::Unchanged;
        QString newPath;  // the folder's path after an accepted rename
    };
    RenameResult RenameFolder(const QString& oldPath, const QString& newText);

private:
    QStringList Take(int mode, const QString& folder, const QStringList& names);
    uint32_t RunWork(const std::function<uint32_t(IFileOperationUi&)>& work);
    IFileOperationUi& Ui();
    int Tell(unsigned stringId, const QString& path, MbIcon icon, MbButtons buttons, int error = 0);

    QWidget* m_parent;
    CMessageBoxFileUi m_boxes;
    IFileOperationUi* m_ui = nullptr;
    Threading m_threading;
    int m_progressDelayMs;
    int m_mode = MODE_COPY;
    bool m_holdsFolder = false;
    QString m_sourceFolder;
    QStringList m_names;
    QStringList m_pasted;
    QStringList m_deleted;
    CFileWork::Removal m_removal = CFileWork::Removal::Trash;
    filetrash::Places m_places;
    std::vector<filetrash::Trashed> m_trashed;
};
