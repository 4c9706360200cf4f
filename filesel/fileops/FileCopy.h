#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The file system work under the file operations, on native byte paths so that a name that
// is not valid UTF-8 is copied, moved and deleted exactly as it is. Every function returns 0
// or the errno of the call that failed; nothing here asks the user anything.
namespace filecopy {

// Called with the number of bytes written since the last call.
using ByteProgress = std::function<void(uint64_t bytes)>;

// What lstat sees at a path: links are never followed.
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
};
Node Inspect(const std::string& path);

// The names in a folder except "." and "..", in byte order, read whole before the caller changes
// the folder. The folder is opened without following a link.
int ListFolder(const std::string& folder, std::vector<std::string>& names);

// Copies a file, or a symbolic link as a link, to target. The data goes to a new file under a
// temporary name in the target's folder and is flushed to the disk; only then is it renamed
// onto target, so target is either the old file or the complete copy, never a part. The copy
// keeps the permission bits and the access and modification times. Devices, pipes and sockets
// are refused with ENOTSUP.
int CopyFile(const std::string& source, const std::string& target, const ByteProgress& progress);

// Moves a file or link: a rename within one file system; across file systems a complete copy
// (as CopyFile) after which the source is removed. A failure leaves the source in place.
int MoveFile(const std::string& source, const std::string& target, const ByteProgress& progress);

// Creates a folder (permissions 0777 less the umask, as mkdir does).
int MakeFolder(const std::string& path);
// Removes a file or link (never what a link points to).
int RemoveFile(const std::string& path);
// Removes an empty folder.
int RemoveFolder(const std::string& path);
// A rename that never replaces: EEXIST when something is at target already, apart from
// target being the same entry as source (a change of letter case on a file system that
// ignores case).
int RenameNoReplace(const std::string& source, const std::string& target);

// Sets the permission bits of a folder or file (not a link) and, when times is not null, its
// access and modification times.
int SetMode(const std::string& path, mode_t mode);
int SetTimes(const std::string& path, const struct timespec times[2]);
int GetTimes(const std::string& path, struct timespec times[2]);

// The text of an errno for the user, in the locale's language.
std::string ErrorText(int error);

}  // namespace filecopy
