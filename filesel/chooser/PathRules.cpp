// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/chooser/PathRules.h"

#include "filesel/chooser/FileRecord.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PathRules {

// Resolves typed paths, reads file attributes through stat and decodes shortcut files, keeping no
// state between calls. The existence and folder tests build on the attribute query, and the
// shortcut reader uses it to decide whether a target counts. Path resolution works on the text
// alone, so ".." after a symbolic link removes the link's name instead of going to the parent of
// its target.
QString MakeFullPath(const QString& base, const QString& path)
{
    QString full = path.trimmed();
    if (full.isEmpty())
        return base;
    if (!full.startsWith(QLatin1Char('/'))) {
        QString folder = base;
        // A base of "/" becomes empty here, so "a" typed at the root gives "/a".
        while (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        full = folder + QLatin1Char('/') + full;
    }
    QStringList components;
    for (const QString& part : full.split(QLatin1Char('/'))) {
        const QString component = part.trimmed();
        if (component.isEmpty() || component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            // At the root there is nothing left to remove, so "/../a" gives "/a".
            if (!components.isEmpty())
                components.removeLast();
            continue;
        }
        components << component;
    }
    if (components.isEmpty())
        return QStringLiteral("/");
    return QLatin1Char('/') + components.join(QLatin1Char('/'));
}

QString WithSlash(const QString& folder)
{
    QString path = folder;
    // The root is chopped to an empty string and gets its slash back below; an empty folder also
    // becomes "/".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path + QLatin1Char('/');
}

int32_t Attributes(const QString& path)
{
    if (path.isEmpty())
        return -1;
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // A trailing slash is skipped in the search: for "/a/.b/" it starts at "b" and finds index 2,
    // so ".b/" is tested and the folder counts as hidden.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), path.endsWith('/') ? -2 : -1);
    if (path.mid(slash + 1).startsWith(QLatin1Char('.')))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    return int32_t(attributes);
}

bool IsFolder(const QString& path)
{
    const int32_t attributes = Attributes(path);
    // The test for -1 is needed because -1 has every bit set and would pass the directory mask.
    return attributes != -1 && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const QString& path)
{
    return Attributes(path) != -1;
}

bool Shortcut::IsFolder() const
{
    return attributes != -1 && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

QString ProgramFolder()
{
    return QStringLiteral("/usr/bin/");
}

namespace {

// Reads at most limit bytes of a regular file; false when it cannot be opened as one.
bool ReadHead(const QString& path, qsizetype limit, QByteArray& data)
{
    // O_NONBLOCK keeps the open from waiting for a pipe's writer; the type is then checked on the
    // descriptor, so it concerns the very file that is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    data.resize(limit);
    qsizetype total = 0;
    // One read may return less than asked, so the loop goes on to the limit, the end or an error;
    // what was read before an error is kept.
    while (total < limit) {
        const ssize_t got = ::read(fd, data.data() + total, size_t(limit - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += got;
    }
    ::close(fd);
    data.truncate(total);
    return true;
}

}  // namespace

Shortcut ReadShortcut(const QString& path, ShortcutReader reader)
{
    Shortcut result;
    if (!path.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
        return result;
    QByteArray data;
    if (!ReadHead(path, reader == ShortcutReader::Dialog ? 780 : 520, data))
        return result;
    // The text ends at its first NUL, as a C string would.
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    const qsizetype lineEnd = data.indexOf("\r\n");
    if (lineEnd >= 0)
        data.truncate(lineEnd);
    const qsizetype hash = data.indexOf('#');
    if (hash < 0)
        return result;
    QByteArray text = data.mid(hash + 1);
    if (reader == ShortcutReader::Dialog) {
        // Only a matching pair of quotes is removed here, so a lone one stays in the target; the
        // other reader drops each end's quote independently.
        if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
            text = text.mid(1, text.size() - 2);
    } else {
        if (text.startsWith('"'))
            text.remove(0, 1);
        if (text.endsWith('"'))
            text.chop(1);
    }
    QString target = QFile::decodeName(text);
    if (reader == ShortcutReader::List)
        target = target.trimmed();
    if (target.isEmpty())
        return result;
    if (target.startsWith(QLatin1Char('/'))) {
        result.attributes = Attributes(target);
        // The target is filled in only when it exists, so a dangling shortcut stays unreadable
        // with an empty target.
        if (result.attributes != -1)
            result.target = target;
        return result;
    }
    if (!target.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return result;
    // The order decides: a program found in both places is taken from the program folder.
    for (const QString& folder : {ProgramFolder(), QStringLiteral("/")}) {
        const int32_t attributes = Attributes(folder + target);
        if (attributes != -1) {
            result.attributes = attributes;
            // The list keeps the relative name as written, while the dialog gets the full path
            // that was found.
            result.target = reader == ShortcutReader::Dialog ? folder + target : target;
            return result;
        }
    }
    return result;
}

bool HasForbiddenCharacter(const QString& name)
{
    // A Linux name may hold any character but "/", which separates folders, and NUL.
    return name.contains(QChar(0));
}

}  // namespace PathRules
