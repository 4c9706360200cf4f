// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/fileops/FileCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

// A folder that the file copy takes for a small file system of its own: the bytes written to
// files in it count against its room, and a write beyond the room writes what still fits and
// then fails with ENOSPC, as a full disk does; a rename between it and a folder outside fails
// with EXDEV, as between two file systems, so a move there copies. Copy offload into the folder
// is refused as across file systems, so every byte goes through the counted writes. Installed
// for the object's life (one at a time); it acts on the copy's own calls only, so the test's
// own files are written as usual.
class CFailingCopyDisk
{
public:
    CFailingCopyDisk(std::string folder, uint64_t room)
    {
        // The descriptors' paths the calls see are the real ones.
        char real[PATH_MAX];
        s_folder = ::realpath(folder.c_str(), real) ? std::string(real) : std::move(folder);
        s_room = room;
        s_used = 0;
        s_system = filecopy::InstallSystemCalls({CopyFileRange, Write, RenameAt});
    }
    ~CFailingCopyDisk() { filecopy::InstallSystemCalls(s_system); }
    CFailingCopyDisk(const CFailingCopyDisk&) = delete;
    CFailingCopyDisk& operator=(const CFailingCopyDisk&) = delete;

private:
    static std::string PathOf(int fd)
    {
        char path[PATH_MAX];
        const std::string link =
            fd == AT_FDCWD ? "/proc/self/cwd" : "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
        return length > 0 ? std::string(path, size_t(length)) : std::string();
    }
    static bool Inside(const std::string& path)
    {
        return path == s_folder || path.rfind(s_folder + "/", 0) == 0;
    }
    static bool Inside(int folder, const char* name)
    {
        return Inside(name[0] == '/' ? std::string(name) : PathOf(folder) + "/" + name);
    }

    static ssize_t CopyFileRange(int in, int out, size_t length)
    {
        if (Inside(PathOf(out))) {
            errno = EXDEV;
            return -1;
        }
        return s_system.copyFileRange(in, out, length);
    }
    static ssize_t Write(int fd, const void* data, size_t size)
    {
        if (!Inside(PathOf(fd)))
            return s_system.write(fd, data, size);
        const uint64_t left = s_room > s_used ? s_room - s_used : 0;
        if (left == 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t written = s_system.write(fd, data, size_t(std::min<uint64_t>(size, left)));
        if (written > 0)
            s_used += uint64_t(written);
        return written;
    }
    static int RenameAt(int fromFolder, const char* from, int toFolder, const char* to,
                        unsigned flags)
    {
        if (Inside(fromFolder, from) != Inside(toFolder, to)) {
            errno = EXDEV;
            return -1;
        }
        return s_system.renameAt(fromFolder, from, toFolder, to, flags);
    }

    static inline std::string s_folder;
    static inline uint64_t s_room = 0;
    static inline std::atomic<uint64_t> s_used{0};
    // The calls in place before, for what is not in the folder.
    static inline filecopy::SystemCalls s_system{};
};
