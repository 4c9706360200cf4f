// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/fileops/FileAttributes.h"

#include "filesel/fileops/FilePath.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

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
    const std::string native = NativePath(path);
    struct stat info;
    if (native.empty() || ::stat(native.c_str(), &info) != 0)
        return errno ? errno : ENOENT;
    mode_t mode = info.st_mode & 07777;
    if (attributes & READONLY)
        mode &= ~mode_t(S_IWUSR);
    else
        mode |= S_IWUSR;
    if (mode == (info.st_mode & 07777))
        return 0;
    return ::chmod(native.c_str(), mode) == 0 ? 0 : errno;
}
