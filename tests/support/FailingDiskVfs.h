// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sqlite3.h>

// The disk under the settings store as a test wants it: the process's default SQLite file
// system wrapped so that it can turn full or read-only and back, while the store's own code
// runs unchanged. It fails as the real ones do (measured on a full tmpfs and a read-only
// folder): a full disk refuses every write and every file that would have to be made or
// grown with ENOSPC; a read-only one opens existing files for reading only and refuses to
// make any with EROFS. It also counts the flushes and write transactions made on it. While
// installed it is the default of the whole process, so every
// store opened meanwhile stands on it; one at a time.
class CFailingDiskVfs
{
public:
    enum class State
    {
        WORKING,
        FULL,
        READ_ONLY,
    };

    CFailingDiskVfs();
    ~CFailingDiskVfs();
    CFailingDiskVfs(const CFailingDiskVfs&) = delete;
    CFailingDiskVfs& operator=(const CFailingDiskVfs&) = delete;

    void SetState(State state);

    // What the stores did on it since it was installed or last reset: the flushes they
    // waited for (xSync) and the write transactions they began (the log's write lock taken).
    int Syncs() const;
    int WriteTransactions() const;
    void ResetCounts();

private:
    sqlite3_vfs m_vfs{};
};
