// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/fileops/FileCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <utility>

namespace filecopy {

struct BatchAccess
{
    static void Add(CCopyBatch& batch, CDescriptor file, CDescriptor folder,
                    const std::string& temporary, const CopyRequest& request, uint64_t bytes)
    {
        CCopyBatch::Pending pending;
        pending.file = std::move(file);
        pending.folder = std::move(folder);
        pending.temporary = temporary;
        pending.name = request.toName;
        pending.path = request.path;
        pending.replace = request.replace;
        batch.m_pending.push_back(std::move(pending));
        batch.m_bytes += bytes;
    }
};

namespace {

// The largest piece handed to one copy_file_range or read call. Big enough that the kernel
// copies at full speed, small enough that even a slow card takes it in a fraction of a second,
// so that Cancel and the progress answer within one piece.
constexpr size_t CHUNK = 1u << 20;
// Files up to this size wait in a batch for one flush with others; larger ones are flushed
// on their own, which costs little beside their data.
constexpr uint64_t BATCHED_FILE_BYTES = 1u << 20;
// A batch is committed when it holds this many files or bytes: each file holds a descriptor
// until then, and the flush should not wait on too much data at once.
constexpr size_t BATCH_FILES = 256;
constexpr uint64_t BATCH_BYTES = 64u << 20;
// A temporary file of the old form, which carries no process id, counts as left over once it
// has not been written for this long.
constexpr time_t OLD_TEMPORARY_SECONDS = 600;

constexpr char TEMPORARY_PREFIX[] = ".tavrel-";
constexpr char TEMPORARY_SUFFIX[] = ".part";

ssize_t SystemCopyFileRange(int in, int out, size_t length)
{
#ifdef TAVREL_HAVE_COPY_FILE_RANGE
    return ::copy_file_range(in, nullptr, out, nullptr, length, 0);
#else
    (void)in;
    (void)out;
    (void)length;
    errno = ENOSYS;
    return -1;
#endif
}

int SystemRenameAt(int fromFolder, const char* from, int toFolder, const char* to,
                   unsigned flags)
{
#ifdef TAVREL_HAVE_RENAMEAT2
    if (flags != 0)
        return ::renameat2(fromFolder, from, toFolder, to, flags);
#endif
    return ::renameat(fromFolder, from, toFolder, to);
}

SystemCalls g_calls = {SystemCopyFileRange, ::write, SystemRenameAt};

// A close whose error counts: on some file systems the last write error shows only here.
int CloseChecked(CDescriptor& fd)
{
    return ::close(fd.Release()) == 0 ? 0 : errno;
}

// A name for a temporary file, new at each call. It is short and fixed in form, so it fits
// whatever the target's name is; it starts with a dot, so it stays out of the way; and it
// carries the process id, so the next operation in the folder knows whether its maker still
// runs.
std::string TemporaryName()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[64];
    std::snprintf(name, sizeof name, "%s%ld-%016llx%s", TEMPORARY_PREFIX, long(::getpid()),
                  static_cast<unsigned long long>(random()), TEMPORARY_SUFFIX);
    return name;
}

// Whether files without a name can be given one later: that needs /proc, through which a
// process without privileges links such a file into a folder.
[[maybe_unused]] bool CanLinkUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

std::string ProcPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Opens a new, empty file in folder for the copy's data: without a name where the file system
// allows it (nothing is left if the program is killed), else under a temporary name, locked so
// that the cleanup of other runs knows it is in use.
int CreateTemporary(int folder, CDescriptor& out, std::string& temporary)
{
    temporary.clear();
#ifdef O_TMPFILE
    // An unnamed file is Linux's (O_TMPFILE, which its C libraries declare under _GNU_SOURCE).
    if (CanLinkUnnamedFiles()) {
        const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            out.Reset(fd);
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return errno;
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName();
        const int fd = ::openat(folder, temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            out.Reset(fd);
            ::flock(fd, LOCK_EX | LOCK_NB);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    temporary.clear();
    return EEXIST;
}

void Discard(int folder, CDescriptor& file, const std::string& temporary)
{
    if (!temporary.empty())
        ::unlinkat(folder, temporary.c_str(), 0);
    file.Reset();
}

// renameat that replaces only when allowed.
int RenameInto(int fromFolder, const std::string& from, int toFolder, const std::string& to,
               Replace replace)
{
    if (replace == Replace::Allowed)
        return g_calls.renameAt(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0 ? 0 : errno;
#ifdef TAVREL_HAVE_RENAMEAT2
    if (g_calls.renameAt(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
#endif
    // A file system without the no-replace form, or a C library without renameat2 (a Linux
    // call): look, then rename.
    if (InspectAt(toFolder, to).exists)
        return EEXIST;
    return g_calls.renameAt(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0 ? 0 : errno;
}

// Gives the finished file its name in folder. A file without a name is linked in directly
// where nothing is in the way; to replace, it goes through a temporary name, as rename is the
// only call that replaces at once.
int Place(CDescriptor& file, std::string& temporary, int folder, const std::string& name,
          Replace replace)
{
    if (temporary.empty()) {
        const std::string proc = ProcPath(file.Get());
        if (::linkat(AT_FDCWD, proc.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST || replace == Replace::Never)
            return errno;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string linked = TemporaryName();
            if (::linkat(AT_FDCWD, proc.c_str(), folder, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary = linked;
                break;
            }
            if (errno != EEXIST)
                return errno;
        }
        if (temporary.empty())
            return EEXIST;
    }
    const int error = RenameInto(folder, temporary, folder, name, replace);
    if (error != 0)
        return error;
    temporary.clear();
    return 0;
}

int SyncFolder(int folder)
{
    // Some file systems cannot flush a folder; the rename itself has succeeded by then.
    ::fsync(folder);
    return 0;
}

int WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = g_calls.write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

[[maybe_unused]] bool OffloadUnsupported(int error)
{
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL ||
           error == EPERM || error == ETXTBSY || error == EBADF;
}

// Copies the rest of in to out: the kernel's copy offload first (copy_file_range, where the C
// library has it), read and write where the kernel cannot offload between these two files. writeBack starts the disk's write of each
// piece at once, so that the flush of a large file does not wait for all of it at the end.
int CopyData(int in, int out, const ByteProgress& progress, bool writeBack)
{
    int64_t written = 0;
    const auto done = [&](ssize_t bytes) {
        // Without sync_file_range (a Linux call) the flush at the end does all the writing.
#ifdef TAVREL_HAVE_SYNC_FILE_RANGE
        if (writeBack)
            ::sync_file_range(out, written, bytes, SYNC_FILE_RANGE_WRITE);
#else
        (void)writeBack;
#endif
        written += bytes;
        return !progress || progress(static_cast<uint64_t>(bytes));
    };
#ifdef TAVREL_HAVE_COPY_FILE_RANGE
    for (;;) {
        const ssize_t copied = g_calls.copyFileRange(in, out, CHUNK);
        if (copied == 0)
            return 0;
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            // Offload is refused before any byte moves, so the read loop below starts where
            // the file positions stand.
            if (!OffloadUnsupported(errno))
                return errno;
            break;
        }
        if (!done(copied))
            return ECANCELED;
    }
#endif
    std::vector<char> buffer(CHUNK);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int error = WriteAll(out, buffer.data(), static_cast<size_t>(got)))
            return error;
        if (!done(got))
            return ECANCELED;
    }
}

int CopyLink(const CopyRequest& request)
{
    std::vector<char> text(4096);
    for (;;) {
        const ssize_t length =
            ::readlinkat(request.fromFolder, request.fromName.c_str(), text.data(), text.size());
        if (length < 0)
            return errno;
        if (static_cast<size_t>(length) < text.size()) {
            text.resize(static_cast<size_t>(length));
            break;
        }
        text.resize(text.size() * 2);
    }
    const std::string linkText(text.begin(), text.end());
    if (request.replace == Replace::Never)
        return ::symlinkat(linkText.c_str(), request.toFolder, request.toName.c_str()) == 0 ? 0
                                                                                            : errno;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = TemporaryName();
        if (::symlinkat(linkText.c_str(), request.toFolder, temporary.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        const int error = RenameInto(request.toFolder, temporary, request.toFolder, request.toName,
                                     Replace::Allowed);
        if (error != 0)
            ::unlinkat(request.toFolder, temporary.c_str(), 0);
        return error;
    }
    return EEXIST;
}

int CopyRegular(const CopyRequest& request, const ByteProgress& progress)
{
    CDescriptor in(::openat(request.fromFolder, request.fromName.c_str(),
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!in.IsOpen())
        return errno;
    struct stat info;
    if (::fstat(in.Get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return ENOTSUP;
    CDescriptor out;
    std::string temporary;
    if (const int error = CreateTemporary(request.toFolder, out, temporary))
        return error;
    const bool batched = request.batch && uint64_t(info.st_size) <= BATCHED_FILE_BYTES;
    int error = CopyData(in.Get(), out.Get(), progress, !batched);
    if (error == 0 && ::fchmod(out.Get(), info.st_mode & 07777) != 0)
        error = errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (error == 0 && ::futimens(out.Get(), times) != 0)
        error = errno;
    if (error == 0 && batched) {
        CDescriptor folder(::fcntl(request.toFolder, F_DUPFD_CLOEXEC, 0));
        if (folder.IsOpen()) {
            BatchAccess::Add(*request.batch, std::move(out), std::move(folder), temporary, request,
                             uint64_t(info.st_size));
            return 0;
        }
        // Without a descriptor to spare the file is flushed on its own.
    }
    if (error == 0 && ::fsync(out.Get()) != 0)
        error = errno;
    if (error == 0)
        error = Place(out, temporary, request.toFolder, request.toName, request.replace);
    if (error != 0) {
        Discard(request.toFolder, out, temporary);
        return error;
    }
    if (const int closeError = CloseChecked(out))
        return closeError;
    SyncFolder(request.toFolder);
    return 0;
}

bool ProcessRuns(long pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

void CDescriptor::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

CCopyBatch::~CCopyBatch()
{
    // A batch that was never committed is given up: its files have no name yet or only a
    // temporary one, which goes with them.
    for (Pending& pending : m_pending)
        Discard(pending.folder.Get(), pending.file, pending.temporary);
}

namespace {

// Flushes the whole file system of fd; false where that fails, or where the C library has no
// syncfs (a Linux call) and the files are flushed one by one instead.
bool SyncFileSystem(int fd)
{
#ifdef TAVREL_HAVE_SYNCFS
    return ::syncfs(fd) == 0;
#else
    (void)fd;
    return false;
#endif
}

}  // namespace

bool CCopyBatch::Full() const
{
    return m_pending.size() >= BATCH_FILES || m_bytes >= BATCH_BYTES;
}

void CCopyBatch::Commit(std::vector<Failure>& failures)
{
    if (m_pending.empty())
        return;
    // One flush of the file system for the data of all the files; where it fails, each file is
    // flushed on its own, so that the failure is told about the file it concerns.
    if (!SyncFileSystem(m_pending.front().file.Get())) {
        for (Pending& pending : m_pending) {
            if (pending.file.IsOpen() && ::fsync(pending.file.Get()) != 0) {
                failures.push_back({pending.path, errno});
                Discard(pending.folder.Get(), pending.file, pending.temporary);
            }
        }
    }
    std::set<std::pair<dev_t, ino_t>> flushed;
    for (Pending& pending : m_pending) {
        if (!pending.file.IsOpen())
            continue;
        int error = Place(pending.file, pending.temporary, pending.folder.Get(), pending.name,
                          pending.replace);
        if (error == 0)
            error = CloseChecked(pending.file);
        if (error != 0) {
            failures.push_back({pending.path, error});
            Discard(pending.folder.Get(), pending.file, pending.temporary);
        }
    }
    for (Pending& pending : m_pending) {
        const Node folder = InspectOpen(pending.folder.Get());
        if (flushed.insert({folder.device, folder.inode}).second)
            SyncFolder(pending.folder.Get());
    }
    m_pending.clear();
    m_bytes = 0;
}

namespace {

Node FromStat(const struct stat& info)
{
    Node node;
    node.exists = true;
    node.isFolder = S_ISDIR(info.st_mode);
    node.isLink = S_ISLNK(info.st_mode);
    node.isRegular = S_ISREG(info.st_mode);
    node.mode = info.st_mode;
    node.device = info.st_dev;
    node.inode = info.st_ino;
    node.size = static_cast<uint64_t>(info.st_size);
    node.accessed = info.st_atim;
    node.modified = info.st_mtim;
    return node;
}

}  // namespace

Node Inspect(const std::string& path)
{
    struct stat info;
    if (path.empty() || ::lstat(path.c_str(), &info) != 0)
        return Node();
    return FromStat(info);
}

Node InspectAt(int folder, const std::string& name)
{
    struct stat info;
    if (name.empty() || ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Node();
    return FromStat(info);
}

Node InspectOpen(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return Node();
    return FromStat(info);
}

int OpenFolder(const std::string& path, CDescriptor& folder)
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (path.empty())
        return ENOENT;
    if (path.size() < PATH_MAX) {
        folder.Reset(::open(path.c_str(), flags));
        return folder.IsOpen() ? 0 : errno;
    }
    // Longer than one call takes: one name at a time, each relative to the one before.
    CDescriptor current(::open(path.front() == '/' ? "/" : ".", flags));
    if (!current.IsOpen())
        return errno;
    size_t begin = 0;
    while (begin < path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        if (end > begin) {
            const std::string name = path.substr(begin, end - begin);
            CDescriptor next(::openat(current.Get(), name.c_str(), flags));
            if (!next.IsOpen())
                return errno;
            current = std::move(next);
        }
        begin = end + 1;
    }
    folder = std::move(current);
    return 0;
}

int OpenParent(const std::string& given, CDescriptor& parent, std::string& name)
{
    std::string path = given;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    if (path.empty() || path == "/")
        return EINVAL;
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    return OpenFolder(folder, parent);
}

int OpenFolderAt(int folder, const std::string& name, CDescriptor& opened)
{
    opened.Reset(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return opened.IsOpen() ? 0 : errno;
}

int ListFolder(int folder, std::vector<std::string>& names)
{
    names.clear();
    const int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // The copy of the descriptor shares its position with the original: start at the start.
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.emplace_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    // In name order, so the work goes through a folder the same way every time.
    std::sort(names.begin(), names.end());
    return error;
}

int CopyFileAt(const CopyRequest& request, const ByteProgress& progress)
{
    const Node node = InspectAt(request.fromFolder, request.fromName);
    if (!node.exists)
        return ENOENT;
    if (node.isLink)
        return CopyLink(request);
    if (!node.isRegular)
        return node.isFolder ? EISDIR : ENOTSUP;
    return CopyRegular(request, progress);
}

int MoveFileAt(const CopyRequest& request, const ByteProgress& progress)
{
    const Node node = InspectAt(request.fromFolder, request.fromName);
    const int error = RenameInto(request.fromFolder, request.fromName, request.toFolder,
                                 request.toName, request.replace);
    if (error == 0) {
        // A rename moves no data, but the bytes count as done for the progress shown.
        if (progress && node.isRegular)
            progress(node.size);
        return 0;
    }
    if (error != EXDEV)
        return error;
    CopyRequest copy = request;
    copy.batch = nullptr;
    if (const int copyError = CopyFileAt(copy, progress))
        return copyError;
    return RemoveFileAt(request.fromFolder, request.fromName);
}

int CopyFile(const std::string& source, const std::string& target, const ByteProgress& progress)
{
    CDescriptor from;
    CDescriptor to;
    CopyRequest request;
    if (const int error = OpenParent(source, from, request.fromName))
        return error;
    if (const int error = OpenParent(target, to, request.toName))
        return error;
    request.fromFolder = from.Get();
    request.toFolder = to.Get();
    request.replace = Replace::Allowed;
    request.path = target;
    return CopyFileAt(request, progress);
}

int MakeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int MakeFolderAt(int folder, const std::string& name)
{
    return ::mkdirat(folder, name.c_str(), 0777) == 0 ? 0 : errno;
}

int RemoveFileAt(int folder, const std::string& name)
{
    return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
}

int RemoveFolderAt(int folder, const std::string& name)
{
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int RenameNoReplace(const std::string& source, const std::string& target)
{
    const Node from = Inspect(source);
    const Node to = Inspect(target);
    if (!from.exists)
        return ENOENT;
    if (to.exists && !(to.device == from.device && to.inode == from.inode))
        return EEXIST;
#ifdef TAVREL_HAVE_RENAMEAT2
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(),
                    to.exists ? 0 : RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL || to.exists)
        return errno;
#endif
    // A file system without the no-replace form, or a C library without renameat2: the check
    // above has been made already.
    return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    return RenameInto(fromFolder, from, toFolder, to, Replace::Never);
}

int SetModeAt(int folder, const std::string& name, mode_t mode)
{
    if (::fchmodat(folder, name.c_str(), mode & 07777, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    const int error = errno;
    // The system refuses the change on a link, which has no permissions of its own.
    if ((error == EOPNOTSUPP || error == ENOTSUP) && InspectAt(folder, name).isLink)
        return 0;
    return error;
}

int SetMode(int fd, mode_t mode)
{
    return ::fchmod(fd, mode & 07777) == 0 ? 0 : errno;
}

int SetTimes(int fd, const struct timespec times[2])
{
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

namespace {

// The parts of a temporary name: ".tavrel-" [process id "-"] 16 hexadecimal digits ".part".
// pid is 0 for the old form, which carries none.
bool ParseTemporaryName(const std::string& name, long& pid)
{
    const size_t prefix = sizeof TEMPORARY_PREFIX - 1;
    const size_t suffix = sizeof TEMPORARY_SUFFIX - 1;
    if (name.size() < prefix + 16 + suffix || !name.starts_with(TEMPORARY_PREFIX) ||
        !name.ends_with(TEMPORARY_SUFFIX))
        return false;
    const std::string middle = name.substr(prefix, name.size() - prefix - suffix);
    const size_t dash = middle.find('-');
    const std::string random = dash == std::string::npos ? middle : middle.substr(dash + 1);
    if (random.size() != 16 || random.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    pid = 0;
    if (dash == std::string::npos)
        return true;
    const std::string digits = middle.substr(0, dash);
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    pid = std::stol(digits);
    return pid > 0;
}

}  // namespace

void RemoveDeadTemporaries(int folder)
{
    std::vector<std::string> names;
    if (ListFolder(folder, names) != 0)
        return;
    for (const std::string& name : names) {
        long pid = 0;
        if (!ParseTemporaryName(name, pid))
            continue;
        const Node node = InspectAt(folder, name);
        if (!node.isRegular && !node.isLink)
            continue;
        if (pid != 0) {
            if (pid == long(::getpid()) || ProcessRuns(pid))
                continue;
        } else {
            struct timespec now;
            ::clock_gettime(CLOCK_REALTIME, &now);
            if (now.tv_sec - node.modified.tv_sec < OLD_TEMPORARY_SECONDS)
                continue;
        }
        if (node.isRegular) {
            // A file still being written is locked by its writer, also one whose process id
            // means another process here (a program in a container of its own).
            CDescriptor file(::openat(folder, name.c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
            if (!file.IsOpen() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
                continue;
        }
        ::unlinkat(folder, name.c_str(), 0);
    }
}

namespace {

// strerror_r comes in two forms: the XSI one (musl, and glibc without _GNU_SOURCE) returns 0
// and writes the text into the buffer; the GNU one returns the text, which may or may not be
// in the buffer. The overload that matches the C library's declaration takes its result.
[[maybe_unused]] const char* StrerrorText(int result, const char* buffer, int error,
                                          char* fallback, size_t size)
{
    if (result == 0)
        return buffer;
    std::snprintf(fallback, size, "error %d", error);
    return fallback;
}

[[maybe_unused]] const char* StrerrorText(const char* result, const char*, int, char*, size_t)
{
    return result;
}

}  // namespace

SystemCalls InstallSystemCalls(const SystemCalls& calls)
{
    return std::exchange(g_calls, calls);
}

std::string ErrorText(int error)
{
    char buffer[256] = {};
    char fallback[32];
    return std::string(StrerrorText(::strerror_r(error, buffer, sizeof buffer), buffer, error,
                                    fallback, sizeof fallback));
}

}  // namespace filecopy
