// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/fileops/FileCopy.h"
#include "filesel/fileops/FileOperationUi.h"
#include "filesel/fileops/Trash.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The status values of the file operations; 0 is success.
enum FileStatus : uint32_t
{
    FSD_OK = 0,
    FSD_INVALID_ARGUMENT = 0x20000002,  // also the refused move into a subfolder
    FSD_NOT_A_FOLDER = 0x2000000B,
    FSD_ITEM_FAILED = 0x20010002,        // the user acknowledged a failure; the work goes on
    FSD_FOLDER_IN_THE_WAY = 0x20010004,  // a folder stands where a file was to go
    FSD_FILE_IN_THE_WAY = 0x20010005,    // a file stands where a folder was to go
    FSD_NO_COPY_NAME = 0x2001000A,
    FSD_NOT_FOUND = 0x2001000B,
    FSD_CANCELLED = 0x20020003,  // the whole operation stops at once
    FSD_SKIPPED = 0x20020005,    // this item, or something inside a folder, was skipped
};

// The recursive work of one file operation: pasting (copy or move) of files and folders,
// deleting, on native byte paths without a trailing "/". It runs on whatever thread calls it
// and reaches the user only through the IFileOperationUi it is given, so the same work runs
// on the user-interface thread or on a worker. Symbolic links are copied, moved and deleted
// as links and never followed; a folder met again further down (a loop through a bind mount)
// stops that branch. The walk goes by descriptor (see filecopy): below the paths it is given,
// whatever other programs do to the tree while a question is open, the work touches nothing
// outside it, and no depth is too deep.
class CFileWork
{
public:
    enum class Mode
    {
        Copy,
        Cut,
    };

    // The two name patterns of copies in their own folder ("Copy - %s" and "Copy(%s)-%s"),
    // read from the resource module by the caller on the user-interface thread.
    struct CopyNames
    {
        QString first;
        QString numbered;
    };

    CFileWork(IFileOperationUi& ui, CopyNames copyNames);

    // What a delete does with an item: moves it to the trash (the default), or deletes it for
    // good. An item the trash cannot take is deleted for good only when the user says so.
    enum class Removal
    {
        Trash,
        ForGood,
    };
    void SetRemoval(Removal removal, filetrash::Places places = {});
    // The items the work moved to the trash, in the order it moved them.
    const std::vector<filetrash::Trashed>& TrashedItems() const { return m_trashed; }

    // Pastes names of sourceFolder into targetFolder (algorithm of the clipboard's paste).
    // Pasted() then holds the names created or updated in the target.
    uint32_t Paste(Mode mode, bool holdsFolder, const std::string& sourceFolder,
                   const QStringList& names, const std::string& targetFolder);
    const QStringList& Pasted() const { return m_pasted; }

    // Deletes a file, link or folder with all it holds.
    uint32_t RecursiveDelete(const std::string& path);

    // Deletes names of folder, from the last to the first, after the question IDS_DELETE_ITEMS.
    // Deleted() then holds the names that are gone.
    uint32_t DeleteItems(const std::string& folder, const QStringList& names);
    const QStringList& Deleted() const { return m_deleted; }

    // Removes a file or folder as the removal says, without asking first: the tree's delete.
    uint32_t RemovePath(const std::string& path);

private:
    // An entry the work acts on: its one name in an open folder, and its whole path, which
    // only the messages use.
    struct Entry
    {
        int folder = -1;
        std::string name;
        std::string path;
    };
    static Entry Below(int folder, const std::string& folderPath, const std::string& name);
    // Opens the folder of a path the caller gave and looks at its last name there; the missing
    // item is reported (FSD_NOT_FOUND).
    uint32_t OpenGivenPath(const std::string& given, filecopy::CDescriptor& parent, Entry& entry,
                           filecopy::Node& node);

    uint32_t PasteFile(const Entry& source, int targetFolder, const std::string& targetPath,
                       const QString& name, bool same);
    uint32_t PasteFolder(const Entry& source, int targetFolder, const std::string& targetPath,
                         const QString& name, bool same);
    // The walk over a folder's entries that copies and moves share: each entry of source
    // goes to work with its place in target, an entry that vanished since the listing is
    // asked about, and the walk ends at the first Cancel.
    struct FolderWalk
    {
        bool cancelled = false;
        bool skipped = false;  // an entry was skipped or failed
    };
    using EntryWork =
        std::function<uint32_t(const Entry& from, const Entry& to, const filecopy::Node& entry)>;
    FolderWalk WalkFolder(int source, const std::string& sourcePath, int target,
                          const std::string& targetPath, const EntryWork& work);
    // Opens the folder a copy or move fills: made when missing, else the folder there after
    // the read-only question. changedMode tells whether its mode was changed for the work
    // (then originalMode is what to give back if the work stops).
    struct TargetFolder
    {
        uint32_t status = FSD_OK;
        filecopy::CDescriptor fd;
        bool created = false;
        bool changedMode = false;
        mode_t originalMode = 0;
    };
    TargetFolder OpenTarget(const Entry& target);
    uint32_t CopyFolder(const Entry& source, const Entry& target);
    uint32_t MoveFolder(const Entry& source, const Entry& target);
    uint32_t CheckCollision(const Entry& target, bool sourceIsFolder, filecopy::Replace& replace);
    uint32_t ClearReadOnlyAsking(unsigned stringId, const std::string& path, int fd, mode_t* mode);
    bool FreeCopyName(int folder, const QString& name, QString& copyName) const;
    // Deletes one entry and, for a folder, all it holds. readOnlyAnswered: the user has
    // already said Yes to the read-only question about it.
    uint32_t DeleteEntry(const Entry& entry, const filecopy::Node& node, bool readOnlyAnswered);
    // Moves an entry to the trash; where the trash cannot take it, asks whether to delete it
    // for good and then does (the read-only question still asked unless readOnlyAnswered).
    uint32_t TrashEntry(const Entry& entry, const std::string& folderPath,
                        const filecopy::Node& node, bool readOnlyAnswered);
    // Counts what the work on names of folder will take and tells the user interface.
    void CountNames(int folder, const QStringList& names, bool withBytes);
    // Removes the temporary files a killed copy left in a folder the work writes into, once
    // per folder.
    void CleanTemporaries(int folder);

    // The folders of a copy get their permissions and times only once all their files are in
    // place; until then they wait here with the batch of small files.
    struct FinishingFolder
    {
        filecopy::CDescriptor fd;
        std::string path;
        mode_t mode = 0;
        struct timespec times[2] = {};
    };
    // Puts the batch's files in place and then finishes the folders waiting; the failures are
    // reported. FSD_OK, FSD_SKIPPED when something failed, or FSD_CANCELLED.
    uint32_t Flush();

    // A box about path; error, when not 0, adds the system's reason.
    int Ask(unsigned stringId, const std::string& path, MbIcon icon, MbButtons buttons,
            int error = 0, const QString& fallback = QString());
    // An OK/Cancel report of a failure: Cancel stops everything, OK gives failedStatus. A copy
    // the user stopped (ECANCELED) needs no report: it is a Cancel.
    uint32_t Report(unsigned stringId, const std::string& path, int error,
                    uint32_t failedStatus = FSD_ITEM_FAILED, MbIcon icon = MbIcon::None);
    // Opens the source folder of a copy or a move, never through a link, enters it and tells
    // the user it has begun; FSD_OK, or the status the copy or move of that folder ends with.
    uint32_t EnterSourceFolder(const Entry& source, filecopy::CDescriptor& from,
                               filecopy::Node& folder);
    // Enters a folder of the recursion; false when it is on the way down already.
    bool Enter(const filecopy::Node& folder);
    void Leave(const filecopy::Node& folder);

    filecopy::ByteProgress Progress();

    IFileOperationUi& m_ui;
    CopyNames m_copyNames;
    Mode m_mode = Mode::Copy;
    QStringList m_pasted;
    QStringList m_deleted;
    Removal m_removal = Removal::Trash;
    filetrash::Places m_places;
    std::vector<filetrash::Trashed> m_trashed;
    std::set<std::pair<dev_t, ino_t>> m_descent;  // the folders on the way down
    std::set<std::pair<dev_t, ino_t>> m_cleaned;  // the folders rid of dead temporaries
    filecopy::CCopyBatch m_batch;
    std::vector<FinishingFolder> m_finishing;
};

// Whether a file or folder counts as read-only: the owner may not write it. Links never are.
bool IsReadOnly(const filecopy::Node& node);
