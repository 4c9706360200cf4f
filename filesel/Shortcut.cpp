/*
 * Turns a shortcut file into its target and the target's attributes, in two variants that take the
 * same path: check the ending, read the text after "#", strip the quotes, decode, then test an
 * absolute target or search for a program. Both clear target first and fill it only along with
 * valid attributes, so INVALID goes with an empty target.
 */
#include "filesel/Shortcut.h"

#include "filesel/FileAttributes.h"
#include "filesel/FilePath.h"
#include "output/SoundPath.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Both limits count bytes from the start of the file, so the number and the "#" use up part of
// them. A longer text is cut there, not refused.
constexpr qsizetype DIALOG_READ_LIMIT = 780;
constexpr qsizetype LIST_READ_LIMIT = 520;

bool HasExtension(const QString& path, QStringView extension)
{
    // The extension is given with its dot and compared from the last dot on: "a.lnk.txt" yields
    // ".txt" and fails for ".lnk".
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= 0 && QStringView(path).mid(dot).compare(extension, Qt::CaseInsensitive) == 0;
}

// The text of a shortcut up to its first NUL and its first CR LF, after the "#". False when
// the file cannot be read as a regular file or holds no "#". The file is opened without
// blocking, so a pipe or a device that happens to carry the name gives no text instead of a
// hang.
bool ReadTargetText(const QString& path, qsizetype limit, QByteArray& text)
{
    const std::string native = NativePath(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    // The check is made on the open descriptor, so it holds for the very file that is read, even
    // if the name is given to another one meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    QByteArray data(limit, '\0');
    qsizetype got = 0;
    // One read may return fewer bytes than asked for, so it is repeated until the limit or the end
    // of the file. An interrupted read is tried again; another error ends the loop and keeps what
    // has arrived.
    while (got < limit) {
        const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    data.truncate(got);
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    const qsizetype lineEnd = data.indexOf("\r\n");
    if (lineEnd >= 0)
        data.truncate(lineEnd);
    // Searched for only after the cuts, so a "#" behind the first NUL or CR LF does not count. The
    // first one divides: "5#/a#b" gives "/a#b".
    const qsizetype hash = data.indexOf('#');
    if (hash < 0)
        return false;
    text = data.mid(hash + 1);
    return true;
}

QString SystemFolder(const QString& systemFolder)
{
    return systemFolder.isEmpty() ? DefaultSystemSoundFolder() : systemFolder;
}

// A relative program name is looked for in the system folder and then at the root.
uint32_t FindProgram(const QString& name, const QString& systemFolder, QString& found)
{
    // The order decides when both places hold the name: the system folder wins.
    for (const QString& folder : {SystemFolder(systemFolder), QStringLiteral("/")}) {
        const QString candidate = JoinPath(folder, name);
        const uint32_t attributes = CFileAttributes::Get(candidate);
        if (attributes != CFileAttributes::INVALID) {
            found = candidate;
            return attributes;
        }
    }
    found.clear();
    return CFileAttributes::INVALID;
}

}  // namespace

uint32_t ResolveShortcut(const QString& shortcutPath, QString& target, const QString& systemFolder)
{
    target.clear();
    if (!HasExtension(shortcutPath, u".lnk"))
        return CFileAttributes::INVALID;
    QByteArray text;
    if (!ReadTargetText(shortcutPath, DIALOG_READ_LIMIT, text))
        return CFileAttributes::INVALID;
    // The quotes go only as a pair; the size test keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    const QString converted = QString::fromLocal8Bit(text);
    if (converted.isEmpty())
        return CFileAttributes::INVALID;
    if (converted.startsWith(u'/')) {
        const uint32_t attributes = CFileAttributes::Get(converted);
        if (attributes != CFileAttributes::INVALID)
            target = converted;
        return attributes;
    }
    if (!HasExtension(converted, u".exe"))
        return CFileAttributes::INVALID;
    return FindProgram(converted, systemFolder, target);
}

uint32_t ReadListShortcut(const QString& folder, const QString& name, QString& target,
                          const QString& systemFolder)
{
    target.clear();
    const QString path = JoinPath(folder, name);
    if (!HasExtension(path, u".lnk"))
        return CFileAttributes::INVALID;
    QByteArray text;
    if (!ReadTargetText(path, LIST_READ_LIMIT, text))
        return CFileAttributes::INVALID;
    // Here each end loses its quote independently, so a target whose closing quote is missing
    // still resolves. Blanks just inside the quotes are trimmed afterwards.
    if (text.startsWith('"'))
        text.remove(0, 1);
    if (text.endsWith('"'))
        text.chop(1);
    const QString converted = QString::fromLocal8Bit(text).trimmed();
    if (converted.isEmpty())
        return CFileAttributes::INVALID;
    if (converted.startsWith(u'/')) {
        const uint32_t attributes = CFileAttributes::Get(converted);
        if (attributes != CFileAttributes::INVALID)
            target = converted;
        return attributes;
    }
    if (!HasExtension(converted, u".exe"))
        return CFileAttributes::INVALID;
    QString found;
    const uint32_t attributes = FindProgram(converted, systemFolder, found);
    // The full path in found is dropped; the caller gets the text from the shortcut with the
    // attributes of the file found.
    if (attributes != CFileAttributes::INVALID)
        target = converted;
    return attributes;
}
