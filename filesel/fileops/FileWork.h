#pragma once

#include "filesel/fileops/FileCopy.h"
#include "filesel/fileops/FileOperationUi.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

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
// stops that branch.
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

private:
    uint32_t PasteFile(const std::string& source, const std::string& target,
                       const std::string& sourceFolder, const QString& name, bool same);
    uint32_t PasteFolder(const std::string& source, const std::string& target,
                         const std::string& sourceFolder, const QString& name, bool same);
    // The walk over a folder's entries that copies and moves share: each entry of source
    // goes to work with its path below target, an entry that vanished since the listing is
    // asked about, and the walk ends at the first Cancel.
    struct FolderWalk
    {
        bool cancelled = false;
        bool skipped = false;  // an entry was skipped or failed
    };
    using EntryWork = std::function<uint32_t(const std::string& from, const std::string& to,
                                             const filecopy::Node& entry)>;
    FolderWalk WalkFolder(const std::string& source, const std::string& target,
                          const EntryWork& work);
    uint32_t CopyFolder(const std::string& source, const std::string& target);
    uint32_t MoveFolder(const std::string& source, const std::string& target);
    uint32_t CheckCollision(const std::string& target, bool sourceIsFolder);
    uint32_t ClearReadOnlyAsking(unsigned stringId, const std::string& path, mode_t* mode);
    bool FreeCopyName(const std::string& folder, const QString& name, QString& copyName) const;

    // A box about path; error, when not 0, adds the system's reason.
    int Ask(unsigned stringId, const std::string& path, MbIcon icon, MbButtons buttons,
            int error = 0, const QString& fallback = QString());
    // An OK/Cancel report of a failure: Cancel stops everything, OK gives failedStatus.
    uint32_t Report(unsigned stringId, const std::string& path, int error,
                    uint32_t failedStatus = FSD_ITEM_FAILED, MbIcon icon = MbIcon::None);
    // Enters a folder of the recursion; false when it is on the way down already.
    bool Enter(const filecopy::Node& folder);
    void Leave(const filecopy::Node& folder);

    filecopy::ByteProgress Progress();

    IFileOperationUi& m_ui;
    CopyNames m_copyNames;
    Mode m_mode = Mode::Copy;
    QStringList m_pasted;
    QStringList m_deleted;
    std::set<std::pair<dev_t, ino_t>> m_descent;  // the folders on the way down
};

// Whether a file or folder counts as read-only: the owner may not write it. Links never are.
bool IsReadOnly(const filecopy::Node& node);
