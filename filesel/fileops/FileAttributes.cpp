// SPDX-License-Identifier: GPL-3.0-or-later
// O_PATH is Linux's; glibc and musl declare it under _GNU_SOURCE, which the C++ compiler sets
// anyway.
#define _GNU_SOURCE 1
#include "filesel/fileops/FileAttributes.h"

#include "filesel/fileops/FileCopy.h"
#include "filesel/fileops/FilePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <string>

uint32_t CFileAttributes::Get(const QString& path)
{
    const std::string native = NativePath(path);
    struct stat info;
    if (native.empty() || ::stat(native.c_str(), &info) != 0)
        return INVALID;
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= DIRECTORY;
    if (!(info.st_mode & S_IWUSR))
        attributes |= READONLY;
    if (LastComponent(path).startsWith(u'.'))
        attributes |= HIDDEN;
    struct statvfs volume;
    if (::statvfs(native.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY))
        attributes |= INROM;
    return attributes == 0 ? uint32_t(NORMAL) : attributes;
}

int CFileAttributes::Set(const QString& path, uint32_t attributes)
{
    // The item is opened once, never through a link in its last name, and its mode is
    // changed on exactly what was opened: a link put in its place after the dialog read it
    // cannot lead the change to another file.
    filecopy::CDescriptor parent;
    std::string name;
    if (const int error = filecopy::OpenParent(NativePath(path), parent, name); error != 0)
        return error;
    struct stat info;
#ifdef O_PATH
    // Linux's (declared under _GNU_SOURCE): a descriptor of the entry itself, whatever it is,
    // opened without reading it.
    const filecopy::CDescriptor item(
        ::openat(parent.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!item.IsOpen())
        return errno;
    if (::fstat(item.Get(), &info) != 0)
        return errno;
#else
    if (::fstatat(parent.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
#endif
    // A link has no permissions of its own, and what it points to is not the item shown.
    if (S_ISLNK(info.st_mode))
        return ELOOP;
    mode_t mode = info.st_mode & 07777;
    if (attributes & READONLY)
        mode &= ~mode_t(S_IWUSR);
    else
        mode |= S_IWUSR;
    if (mode == (info.st_mode & 07777))
        return 0;
#ifdef O_PATH
    // A descriptor opened with O_PATH takes no fchmod; its entry in /proc names the very
    // file it holds.
    const std::string proc = "/proc/self/fd/" + std::to_string(item.Get());
    if (::chmod(proc.c_str(), mode) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
#endif
    // No /proc (or no O_PATH): the name once more, still never through a link.
    return filecopy::SetModeAt(parent.Get(), name, mode);
}
