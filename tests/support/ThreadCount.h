// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dirent.h>

// The threads of this process, from /proc: tests that promise no waiting thread count them
// before and after.
inline int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}
