// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The file system work under the file operations, on native byte names so that a name that is
// not valid UTF-8 is copied, moved and deleted exactly as it is. Every function returns 0 or
// the errno of the call that failed; nothing here asks the user anything.
//
// The recursive work goes by descriptor: a folder is opened once, and what is in it is named by
// its one name relative to that descriptor and never through a symbolic link. A path that
// another program changes while the work runs (a folder swapped for a link to somewhere else)
// therefore cannot lead the work out of the tree it was given, and depth is no limit, as no
// path longer than one name is ever handed to the system.
namespace filecopy {

// Called with the number of bytes written since the last call, at least every megabyte; a
// false return stops the copy, which then fails with ECANCELED.
using ByteProgress = std::function<bool(uint64_t bytes)>;

// An open file descriptor, closed with the object.
class CDescriptor
{
public:
    CDescriptor() = default;
    explicit CDescriptor(int fd) : m_fd(fd) {}
    ~CDescriptor() { Reset(); }
    CDescriptor(CDescriptor&& other) noexcept : m_fd(other.Release()) {}
    CDescriptor& operator=(CDescriptor&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// What lstat sees: links are never followed.
struct Node
{
    bool exists = false;
    bool isFolder = false;  // a real folder, not a link to one
    bool isLink = false;
    bool isRegular = false;
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t size = 0;  // in bytes
    struct timespec accessed = {};
    struct timespec modified = {};
};
Node Inspect(const std::string& path);
// The entry name of the open folder.
Node InspectAt(int folder, const std::string& name);
// What an open descriptor is.
Node InspectOpen(int fd);

// Opens a folder the user named by its path, following links in it as the system does, also
// when the path is longer than the system takes in one call.
int OpenFolder(const std::string& path, CDescriptor& folder);
// Opens the folder that holds path and gives the last name of path: the place where the
// operations on path itself (delete, rename) act.
int OpenParent(const std::string& path, CDescriptor& parent, std::string& name);
// Opens the entry name of folder as a folder; a link there fails with ELOOP.
int OpenFolderAt(int folder, const std::string& name, CDescriptor& opened);

// The names in an open folder except "." and "..", in byte order, read whole before the caller
// changes the folder.
int ListFolder(int folder, std::vector<std::string>& names);

// Whether a copy or move may replace what is at the target name. A target the user was not
// asked about is never replaced: a file that appeared there since the look fails with EEXIST.
enum class Replace
{
    Never,
    Allowed,
};

// Files copied but not yet on the disk. Copying many small files with a flush each costs a
// disk round trip per file; a batch writes them all, flushes the file system once, and only
// then puts them in place under their names and flushes their folders once each. Whatever
// happens, a name never shows a part of a file: until the flush a copy has no name at all, or
// the temporary name of a file left by a crash, which the next operation in that folder
// removes. Failures of the deferred part are collected, not lost.
class CCopyBatch
{
public:
    struct Failure
    {
        std::string path;  // the target, for the message
        int error = 0;
    };

    CCopyBatch() = default;
    ~CCopyBatch();
    CCopyBatch(const CCopyBatch&) = delete;
    CCopyBatch& operator=(const CCopyBatch&) = delete;

    // Flushes and places everything held; the failures are added to failures.
    void Commit(std::vector<Failure>& failures);
    bool Empty() const { return m_pending.empty(); }
    // Whether a batch should be committed before more is added (files or bytes held).
    bool Full() const;

private:
    friend struct BatchAccess;
    struct Pending
    {
        CDescriptor file;
        CDescriptor folder;     // a descriptor of its own, so the walk may close its one
        std::string temporary;  // empty for a file without a name yet
        std::string name;
        std::string path;
        Replace replace = Replace::Never;
    };
    std::vector<Pending> m_pending;
    uint64_t m_bytes = 0;
};

// Copies the file or link fromName of fromFolder to toName of toFolder. The data goes to a new
// file without a name (or under a temporary one where the file system cannot do that) and is
// flushed to the disk before it takes the target name, so the target is either the old file or
// the complete copy, never a part. The copy keeps the permission bits and the access and
// modification times. Devices, pipes and sockets are refused with ENOTSUP. With a batch, a
// small file is held there for one flush with others (the batch then reports its failures).
// path names the target for the batch's reports.
struct CopyRequest
{
    int fromFolder = -1;
    std::string fromName;
    int toFolder = -1;
    std::string toName;
    Replace replace = Replace::Never;
    CCopyBatch* batch = nullptr;
    std::string path;
};
int CopyFileAt(const CopyRequest& request, const ByteProgress& progress);

// Moves a file or link: a rename within one file system; across file systems a complete copy
// (as CopyFileAt, without a batch) after which the source is removed. A failure leaves the
// source in place.
int MoveFileAt(const CopyRequest& request, const ByteProgress& progress);

// The same for two paths (the folders of both opened as the user named them).
int CopyFile(const std::string& source, const std::string& target, const ByteProgress& progress);

// Creates a folder (permissions 0777 less the umask, as mkdir does).
int MakeFolder(const std::string& path);
int MakeFolderAt(int folder, const std::string& name);
// Removes a file or link (never what a link points to), or an empty folder.
int RemoveFileAt(int folder, const std::string& name);
int RemoveFolderAt(int folder, const std::string& name);
// A rename that never replaces: EEXIST when something is at target already, apart from
// target being the same entry as source (a change of letter case on a file system that
// ignores case).
int RenameNoReplace(const std::string& source, const std::string& target);
// The same for a name of one open folder to a name of another; never through a link, and
// EEXIST whenever anything is at the target.
int RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder,
                      const std::string& to);

// The permission bits of an entry, never through a link (a link has none of its own: 0), or of
// an open descriptor; the access and modification times of an open descriptor.
int SetModeAt(int folder, const std::string& name, mode_t mode);
int SetMode(int fd, mode_t mode);
int SetTimes(int fd, const struct timespec times[2]);

// Removes from an open folder the temporary files that a process no longer running left
// there (a copy killed part way), and nothing else.
void RemoveDeadTemporaries(int folder);

// The text of an errno for the user, in the locale's language.
std::string ErrorText(int error);

// The system calls by which a copy's bytes reach the target and a move tries its rename. They
// return as the system's do (-1 with errno set). The system's own are in place unless a test
// installs others to play a full disk or a folder on another file system; calls are installed
// before a file work starts, never while one runs.
struct SystemCalls
{
    ssize_t (*copyFileRange)(int in, int out, size_t length);
    ssize_t (*write)(int fd, const void* data, size_t size);
    // flags 0 is renameat; RENAME_NOREPLACE is renameat2's.
    int (*renameAt)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
};
// Puts calls in place and returns those that were.
SystemCalls InstallSystemCalls(const SystemCalls& calls);

}  // namespace filecopy
