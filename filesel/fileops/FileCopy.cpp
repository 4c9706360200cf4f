#include "filesel/fileops/FileCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace filecopy {

namespace {

// The largest piece handed to one copy_file_range or read call. Big enough that the kernel
// copies at full speed, small enough that the progress moves several times a second.
constexpr size_t CHUNK = 8u << 20;
constexpr size_t BUFFER = 1u << 20;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A close whose error counts: on some file systems the last write error shows only here.
int CloseChecked(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

// A path in folder for a temporary file, new at each call. The name is short and fixed in
// form, so it fits whatever the target's name is, and it starts with a dot, so a temporary
// file left by a crash stays out of the way.
std::string TemporaryPathIn(const std::string& folder)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".tavrel-%016llx.part",
                  static_cast<unsigned long long>(random()));
    std::string path = folder;
    if (path != "/")
        path += '/';
    path += name;
    return path;
}

// Opens a new, empty file with a name of its own in folder (see TemporaryPathIn).
int CreateTemporary(const std::string& folder, std::string& path, int& fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = TemporaryPathIn(folder);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

bool OffloadUnsupported(int error)
{
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL ||
           error == EPERM || error == ETXTBSY || error == EBADF;
}

int WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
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

// Copies the rest of in to out: the kernel's copy offload first, read and write where the
// kernel cannot offload between these two files.
int CopyData(int in, int out, const ByteProgress& progress)
{
    bool offload = true;
    off64_t written = 0;
    while (offload) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, CHUNK, 0);
        if (copied == 0)
            return 0;
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            // Offload is refused before any byte moves, so the read loop below starts where
            // the file positions stand.
            if (!OffloadUnsupported(errno))
                return errno;
            offload = false;
            break;
        }
        // The flush before the rename is part of every copy, so its write-out starts while
        // the copy goes on instead of all at the end.
        ::sync_file_range(out, written, copied, SYNC_FILE_RANGE_WRITE);
        written += copied;
        if (progress)
            progress(static_cast<uint64_t>(copied));
    }
    std::vector<char> buffer(BUFFER);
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
        ::sync_file_range(out, written, got, SYNC_FILE_RANGE_WRITE);
        written += got;
        if (progress)
            progress(static_cast<uint64_t>(got));
    }
}

int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Some file systems cannot flush a folder; the rename itself has succeeded by then.
    ::fsync(fd);
    ::close(fd);
    return 0;
}

int CopyLink(const std::string& source, const std::string& target)
{
    std::vector<char> text(4096);
    for (;;) {
        const ssize_t length = ::readlink(source.c_str(), text.data(), text.size());
        if (length < 0)
            return errno;
        if (static_cast<size_t>(length) < text.size()) {
            text.resize(static_cast<size_t>(length));
            break;
        }
        text.resize(text.size() * 2);
    }
    const std::string linkText(text.begin(), text.end());
    const std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = TemporaryPathIn(folder);
        if (::symlink(linkText.c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return error;
        }
        return 0;
    }
    return EEXIST;
}

int CopyRegular(const std::string& source, const std::string& target, const ByteProgress& progress)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0)
        return errno;
    struct stat info;
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : ENOTSUP;
        ::close(in);
        return error;
    }
    const std::string folder = FolderOf(target);
    std::string temporary;
    int out = -1;
    if (const int error = CreateTemporary(folder, temporary, out)) {
        ::close(in);
        return error;
    }
    int error = CopyData(in, out, progress);
    if (error == 0 && ::fchmod(out, info.st_mode & 07777) != 0)
        error = errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (error == 0 && ::futimens(out, times) != 0)
        error = errno;
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    const int closeError = CloseChecked(out);
    if (error == 0)
        error = closeError;
    ::close(in);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    SyncFolder(folder);
    return 0;
}

}  // namespace

Node Inspect(const std::string& path)
{
    Node node;
    struct stat info;
    if (path.empty() || ::lstat(path.c_str(), &info) != 0)
        return node;
    node.exists = true;
    node.isFolder = S_ISDIR(info.st_mode);
    node.isLink = S_ISLNK(info.st_mode);
    node.isRegular = S_ISREG(info.st_mode);
    node.mode = info.st_mode;
    node.device = info.st_dev;
    node.inode = info.st_ino;
    node.size = static_cast<uint64_t>(info.st_size);
    return node;
}

int ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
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

int CopyFile(const std::string& source, const std::string& target, const ByteProgress& progress)
{
    const Node node = Inspect(source);
    if (!node.exists)
        return ENOENT;
    if (node.isLink)
        return CopyLink(source, target);
    if (!node.isRegular)
        return node.isFolder ? EISDIR : ENOTSUP;
    return CopyRegular(source, target, progress);
}

int MoveFile(const std::string& source, const std::string& target, const ByteProgress& progress)
{
    const Node node = Inspect(source);
    if (::rename(source.c_str(), target.c_str()) == 0) {
        // A rename moves no data, but the bytes count as done for the progress shown.
        if (progress && node.isRegular)
            progress(node.size);
        return 0;
    }
    if (errno != EXDEV)
        return errno;
    if (const int error = CopyFile(source, target, progress))
        return error;
    if (::unlink(source.c_str()) != 0)
        return errno;
    return 0;
}

int MakeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int RemoveFolder(const std::string& path)
{
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int RenameNoReplace(const std::string& source, const std::string& target)
{
    const Node from = Inspect(source);
    const Node to = Inspect(target);
    if (!from.exists)
        return ENOENT;
    if (to.exists && !(to.device == from.device && to.inode == from.inode))
        return EEXIST;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(),
                    to.exists ? 0 : RENAME_NOREPLACE) == 0)
        return 0;
    // A file system without the no-replace form: the check above has been made already.
    if (errno == EINVAL && !to.exists)
        return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
    return errno;
}

int SetMode(const std::string& path, mode_t mode)
{
    const Node node = Inspect(path);
    if (!node.exists)
        return ENOENT;
    if (node.isLink)
        return 0;  // a link has no permissions of its own
    return ::chmod(path.c_str(), mode & 07777) == 0 ? 0 : errno;
}

int SetTimes(const std::string& path, const struct timespec times[2])
{
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int GetTimes(const std::string& path, struct timespec times[2])
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return errno;
    times[0] = info.st_atim;
    times[1] = info.st_mtim;
    return 0;
}

std::string ErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in buffer.
    return std::string(::strerror_r(error, buffer, sizeof buffer));
}

}  // namespace filecopy
