// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FailingDiskVfs.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Wraps the process's default SQLite file system and passes calls on to it, except that a full or
// read-only state refuses writes, truncation, new index regions and some opens and deletes. Open
// lays a ShimFile in front of the real file object and gives SQLite a method table whose functions
// reach the real file through it. The state and the counters are globals, since SQLite's callbacks
// get no test object, and are atomic because SQLite may call from several threads. Databases must
// be opened after the constructor has run and closed before the destructor does.
std::atomic<CFailingDiskVfs::State> g_state{CFailingDiskVfs::State::WORKING};
// The system error of the last failure made here, for xGetLastError: SQLite asks for it
// after the failing call has returned, when errno may have changed.
thread_local int t_lastError = 0;
std::atomic<int> g_syncs{0};
std::atomic<int> g_writeTransactions{0};

struct ShimFile
{
    // Must stay the first member: SQLite holds a pointer to it, which the callbacks cast back to
    // ShimFile.
    sqlite3_file base;
    // Points just past this struct, into the same block of memory, so it is not freed on its own.
    sqlite3_file* real;
    uint64_t mappedRegions;  // the index regions this file has mapped, one bit each
};

sqlite3_vfs* Real(sqlite3_vfs* vfs)
{
    // The constructor stored the wrapped file system here.
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

sqlite3_file* Real(sqlite3_file* file)
{
    return reinterpret_cast<ShimFile*>(file)->real;
}

int DiskError()
{
    return g_state.load() == CFailingDiskVfs::State::FULL ? ENOSPC : EROFS;
}

bool Working()
{
    return g_state.load() == CFailingDiskVfs::State::WORKING;
}

// Notes the system error for this thread and hands the code back, so that a callback can refuse in
// one return statement.
int Refuse(int code)
{
    t_lastError = DiskError();
    return code;
}

int Close(sqlite3_file* file)
{
    sqlite3_file* real = Real(file);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    // SQLite's own file system turns ENOSPC on a write into SQLITE_FULL.
    if (g_state.load() == CFailingDiskVfs::State::FULL)
        return Refuse(SQLITE_FULL);
    // A full disk has returned above, so this is the read-only case, with EROFS as the system
    // error.
    if (!Working())
        return Refuse(SQLITE_IOERR_WRITE);
    return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    if (!Working())
        return Refuse(SQLITE_IOERR_TRUNCATE);
    return Real(file)->pMethods->xTruncate(Real(file), size);
}

int Sync(sqlite3_file* file, int flags)
{
    // Counted before the real flush, so one that fails counts too. Flushes are passed on in every
    // state.
    ++g_syncs;
    return Real(file)->pMethods->xSync(Real(file), flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return Real(file)->pMethods->xFileSize(Real(file), size);
}

// Locks are passed on in every state, so connections keep excluding one another while the disk
// fails.
int Lock(sqlite3_file* file, int level)
{
    return Real(file)->pMethods->xLock(Real(file), level);
}

int Unlock(sqlite3_file* file, int level)
{
    return Real(file)->pMethods->xUnlock(Real(file), level);
}

int CheckReservedLock(sqlite3_file* file, int* out)
{
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}

int FileControl(sqlite3_file* file, int op, void* arg)
{
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}

int SectorSize(sqlite3_file* file)
{
    return Real(file)->pMethods->xSectorSize(Real(file));
}

int DeviceCharacteristics(sqlite3_file* file)
{
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

// A region of the log's index that is new to this file needs the index file made or grown,
// which a failing disk refuses; a region mapped before stays readable, as a mapping does.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // Region 3 has the bit 1 << 3, which is 8. Shifting a 64-bit number by 64 or more is
    // undefined, so regions from 64 on get no bit and count as new whenever the disk fails.
    const uint64_t bit = region < 64 ? uint64_t(1) << region : 0;
    if (!Working() && !(shim->mappedRegions & bit)) {
        *out = nullptr;
        return Refuse(SQLITE_IOERR_SHMSIZE);
    }
    const int rc = shim->real->pMethods->xShmMap(shim->real, region, size, extend, out);
    // SQLite allows success with a null pointer, when the region does not exist and extend is 0.
    // Nothing is mapped then, so no bit is set.
    if (rc == SQLITE_OK && *out)
        shim->mappedRegions |= bit;
    return rc;
}

// Only an exclusive lock on slot 0 alone counts. Unlocking, shared locks and wider ranges do not.
int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    // Slot 0 of the log's index locks is its write lock.
    if (offset == 0 && n == 1 && flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE))
        ++g_writeTransactions;
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}

void ShmBarrier(sqlite3_file* file)
{
    Real(file)->pMethods->xShmBarrier(Real(file));
}

int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    // Nothing stays mapped after this, so on a failing disk each region would be refused as new.
    reinterpret_cast<ShimFile*>(file)->mappedRegions = 0;
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

// The entries stand in the order of SQLite's struct. Version 3 tells SQLite that the index methods
// (from version 2) and Fetch and Unfetch (from version 3) are there.
const sqlite3_io_methods SHIM_METHODS = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // Cleared before any return: SQLite calls xClose after a failed open if the methods are set,
    // and a refused file has nothing to close.
    shim->base.pMethods = nullptr;
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->mappedRegions = 0;
    sqlite3_vfs* real = Real(vfs);
    // A file without a name is a temporary one and passes, as does an open for reading only.
    if (!Working() && name && (flags & SQLITE_OPEN_READWRITE)) {
        int exists = 0;
        real->xAccess(real, name, SQLITE_ACCESS_EXISTS, &exists);
        if (!exists)
            return Refuse(SQLITE_CANTOPEN);
        // SQLITE_OPEN_CREATE has to go along with READWRITE, as it is valid only together with it.
        // On a full disk an existing file still opens for writing, and the writes fail later.
        if (g_state.load() == CFailingDiskVfs::State::READ_ONLY)
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = real->xOpen(real, name, shim->real, flags, outFlags);
    // Looks at the methods and not at rc: a real open can fail and still set them, and SQLite must
    // then be able to close the real file through the shim.
    if (shim->real->pMethods)
        shim->base.pMethods = &SHIM_METHODS;
    return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    // A full disk still lets files be deleted; only a read-only one refuses.
    if (g_state.load() == CFailingDiskVfs::State::READ_ONLY)
        return Refuse(SQLITE_IOERR_DELETE);
    return Real(vfs)->xDelete(Real(vfs), name, syncDir);
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return Real(vfs)->xAccess(Real(vfs), name, flags, out);
}

int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return Real(vfs)->xFullPathname(Real(vfs), name, size, out);
}

void* DlOpen(sqlite3_vfs* vfs, const char* name)
{
    return Real(vfs)->xDlOpen(Real(vfs), name);
}

void DlError(sqlite3_vfs* vfs, int size, char* out)
{
    Real(vfs)->xDlError(Real(vfs), size, out);
}

void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return Real(vfs)->xDlSym(Real(vfs), handle, symbol);
}

void DlClose(sqlite3_vfs* vfs, void* handle)
{
    Real(vfs)->xDlClose(Real(vfs), handle);
}

int Randomness(sqlite3_vfs* vfs, int size, char* out)
{
    return Real(vfs)->xRandomness(Real(vfs), size, out);
}

int Sleep(sqlite3_vfs* vfs, int microseconds)
{
    return Real(vfs)->xSleep(Real(vfs), microseconds);
}

int CurrentTime(sqlite3_vfs* vfs, double* out)
{
    return Real(vfs)->xCurrentTime(Real(vfs), out);
}

int GetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    // An error noted by Refuse on this thread goes before the real file system's own.
    if (t_lastError != 0)
        return t_lastError;
    return Real(vfs)->xGetLastError(Real(vfs), size, out);
}

int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return Real(vfs)->xCurrentTimeInt64(Real(vfs), out);
}

}  // namespace

CFailingDiskVfs::CFailingDiskVfs()
{
    sqlite3_initialize();
    // Must come before the registration below; afterwards the default would be this object, and it
    // would forward to itself.
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    // Version 2 is the first with xCurrentTimeInt64.
    m_vfs.iVersion = 2;
    // SQLite allocates this many bytes for each file. On a 64-bit build ShimFile has three members
    // of 8 bytes, so the real object starts at byte 24.
    m_vfs.szOsFile = int(sizeof(ShimFile)) + real->szOsFile;
    m_vfs.mxPathname = real->mxPathname;
    m_vfs.zName = "tavrel-failing-disk";
    m_vfs.pAppData = real;
    m_vfs.xOpen = Open;
    m_vfs.xDelete = Delete;
    m_vfs.xAccess = Access;
    m_vfs.xFullPathname = FullPathname;
    m_vfs.xDlOpen = DlOpen;
    m_vfs.xDlError = DlError;
    m_vfs.xDlSym = DlSym;
    m_vfs.xDlClose = DlClose;
    m_vfs.xRandomness = Randomness;
    m_vfs.xSleep = Sleep;
    m_vfs.xCurrentTime = CurrentTime;
    m_vfs.xGetLastError = GetLastError;
    m_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // SQLite keeps the address of m_vfs, which therefore must not move or go away while
    // registered. The 1 makes it the default.
    sqlite3_vfs_register(&m_vfs, 1);
    // The counters outlive each instance, so a new one starts them from zero.
    ResetCounts();
}

CFailingDiskVfs::~CFailingDiskVfs()
{
    SetState(State::WORKING);
    // Makes the wrapped file system the default again before this one leaves the list, so the
    // choice of the next default is not left to SQLite.
    sqlite3_vfs_register(static_cast<sqlite3_vfs*>(m_vfs.pAppData), 1);
    sqlite3_vfs_unregister(&m_vfs);
}

void CFailingDiskVfs::SetState(State state)
{
    // Files already open follow the change from their next call on, since the callbacks read the
    // state afresh each time.
    g_state.store(state);
    if (state == State::WORKING)
        t_lastError = 0;
}

int CFailingDiskVfs::Syncs() const
{
    return g_syncs.load();
}

int CFailingDiskVfs::WriteTransactions() const
{
    return g_writeTransactions.load();
}

void CFailingDiskVfs::ResetCounts()
{
    g_syncs = 0;
    g_writeTransactions = 0;
}
