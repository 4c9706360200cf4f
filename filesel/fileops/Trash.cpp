// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/fileops/Trash.h"

#include "filesel/fileops/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace filetrash {

namespace {

using filecopy::CDescriptor;

constexpr char INFO_SUFFIX[] = ".trashinfo";
constexpr size_t NAME_MAX_BYTES = 255;
constexpr int MAX_CANDIDATES = 10000;
constexpr int DIR_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Opens name of folder as a folder of this user's, made (private) when missing; never through
// a link.
int OpenOwnFolderAt(int folder, const std::string& name, CDescriptor& opened)
{
    if (::mkdirat(folder, name.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    opened.Reset(::openat(folder, name.c_str(), DIR_FLAGS));
    if (!opened.IsOpen())
        return errno;
    struct stat info;
    if (::fstat(opened.Get(), &info) != 0)
        return errno;
    if (info.st_uid != ::geteuid())
        return EPERM;
    return 0;
}

// Opens a path as a folder, making the folders missing on the way (private ones).
int OpenMadeFolder(const std::string& path, CDescriptor& opened)
{
    if (filecopy::OpenFolder(path, opened) == 0)
        return 0;
    if (path.empty() || path == "/")
        return ENOENT;
    CDescriptor parent;
    if (const int error = OpenMadeFolder(ParentOf(path), parent); error != 0)
        return error;
    const std::string name = path.substr(path.rfind('/') + 1);
    return OpenOwnFolderAt(parent.Get(), name, opened);
}

// The top folder of the volume that holds the folder at path: the highest folder above it on
// the same device.
std::string VolumeTop(const std::string& path, dev_t device)
{
    std::string top = path;
    while (top != "/") {
        const std::string parent = ParentOf(top);
        struct stat info;
        if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// The trash folder of a volume's top folder: the shared $top/.Trash/$uid when the
// administrator made .Trash a sticky folder (not a link), else $top/.Trash-$uid.
int OpenVolumeTrash(const std::string& top, std::string& trashPath, CDescriptor& trash)
{
    CDescriptor topFolder;
    if (const int error = filecopy::OpenFolder(top, topFolder); error != 0)
        return error;
    const std::string uid = std::to_string(::geteuid());
    CDescriptor shared(::openat(topFolder.Get(), ".Trash", DIR_FLAGS));
    struct stat info;
    if (shared.IsOpen() && ::fstat(shared.Get(), &info) == 0 && (info.st_mode & S_ISVTX) &&
        OpenOwnFolderAt(shared.Get(), uid, trash) == 0) {
        trashPath = Join(top, ".Trash/" + uid);
        return 0;
    }
    if (const int error = OpenOwnFolderAt(topFolder.Get(), ".Trash-" + uid, trash); error != 0)
        return error;
    trashPath = Join(top, ".Trash-" + uid);
    return 0;
}

// A name shortened to at most bytes, cut between characters of UTF-8 text.
std::string Shortened(const std::string& name, size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// The name in the trash for the attempt number: the name itself, then "name.2", "name.3"...
// (before the extension), always short enough for its info file's name.
std::string Candidate(const std::string& name, int attempt)
{
    const size_t room = NAME_MAX_BYTES - (sizeof(INFO_SUFFIX) - 1);
    if (attempt == 1)
        return Shortened(name, room);
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= 16;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    std::string number(1, '.');
    number += std::to_string(attempt);
    return Shortened(stem, room - number.size() - extension.size()) + number + extension;
}

// A path as the info file writes it: every byte but the unreserved ones and "/" as %XX.
std::string Escaped(const std::string& path)
{
    std::string out;
    for (const unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string InfoText(const std::string& path)
{
    const time_t now = ::time(nullptr);
    struct tm local = {};
    ::localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + Escaped(path) + "\nDeletionDate=" + date + "\n";
}

int WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += size_t(written);
    }
    return 0;
}

}  // namespace

std::string HomeTrash()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return Join(data, "Trash");
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] == '/' ? home : "") + "/.local/share/Trash";
}

int MoveToTrash(int folder, const std::string& folderPath, const std::string& name,
                Trashed& trashed, const Places& places)
{
    const filecopy::Node item = filecopy::InspectAt(folder, name);
    if (!item.exists)
        return ENOENT;

    // The home trash when the item is on its volume, else the trash of the item's volume.
    const std::string home = places.home.empty() ? HomeTrash() : places.home;
    std::string trashPath;
    CDescriptor trash;
    std::string infoPath;  // the Path= of the info file
    if (OpenMadeFolder(home, trash) == 0 && filecopy::InspectOpen(trash.Get()).device == item.device) {
        trashPath = home;
        infoPath = Join(folderPath, name);
    } else {
        const std::string top =
            places.volumeTop.empty() ? VolumeTop(folderPath, item.device) : places.volumeTop;
        trash.Reset();
        if (OpenVolumeTrash(top, trashPath, trash) != 0 ||
            filecopy::InspectOpen(trash.Get()).device != item.device)
            return EXDEV;
        // A volume's trash names its items relative to the volume's top, so that they are
        // found again wherever the volume is mounted next time.
        const std::string inside = Join(folderPath, name);
        infoPath = top == "/" ? inside.substr(1) : inside.substr(top.size() + 1);
    }
    CDescriptor files;
    CDescriptor info;
    if (const int error = OpenOwnFolderAt(trash.Get(), "files", files); error != 0)
        return error;
    if (const int error = OpenOwnFolderAt(trash.Get(), "info", info); error != 0)
        return error;

    // The info file is made first and exclusively: it reserves the name in the trash, so two
    // programs trashing at once never take the same one.
    const std::string text = InfoText(infoPath);
    for (int attempt = 1; attempt <= MAX_CANDIDATES; ++attempt) {
        const std::string candidate = Candidate(name, attempt);
        const std::string infoName = candidate + INFO_SUFFIX;
        CDescriptor infoFile(::openat(info.Get(), infoName.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFile.IsOpen()) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        int error = WriteAll(infoFile.Get(), text);
        if (error == 0 && ::close(infoFile.Release()) != 0)
            error = errno;
        if (error == 0)
            error = filecopy::RenameNoReplaceAt(folder, name, files.Get(), candidate);
        if (error == 0) {
            trashed = Trashed{trashPath, candidate, folderPath, name};
            return 0;
        }
        ::unlinkat(info.Get(), infoName.c_str(), 0);
        if (error != EEXIST)
            return error;  // EXDEV too: the trash is not on the item's file system after all
    }
    return EEXIST;
}

int Restore(const Trashed& trashed)
{
    CDescriptor trash;
    CDescriptor files;
    CDescriptor info;
    CDescriptor folder;
    if (const int error = filecopy::OpenFolder(trashed.trash, trash); error != 0)
        return error;
    if (const int error = filecopy::OpenFolderAt(trash.Get(), "files", files); error != 0)
        return error;
    if (const int error = filecopy::OpenFolder(trashed.folder, folder); error != 0)
        return error;
    if (const int error = filecopy::RenameNoReplaceAt(files.Get(), trashed.name, folder.Get(),
                                                      trashed.original);
        error != 0)
        return error;
    if (filecopy::OpenFolderAt(trash.Get(), "info", info) == 0)
        ::unlinkat(info.Get(), (trashed.name + INFO_SUFFIX).c_str(), 0);
    return 0;
}

}  // namespace filetrash
