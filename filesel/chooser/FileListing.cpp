// SPDX-License-Identifier: GPL-3.0-or-later
// The d_type values of a directory entry (DT_LNK, DT_UNKNOWN) are no POSIX names; glibc and
// musl declare them under _DEFAULT_SOURCE, which the C++ compiler sets anyway.
#define _DEFAULT_SOURCE 1
#include "filesel/chooser/FileListing.h"

#include "filesel/chooser/PathRules.h"

#include <QFile>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileListing {

namespace {

using FileListRules::ExtensionOf;
using FileListRules::WithoutExtension;

// The name as text, and whether that text names the same file again.
QString DecodeName(const char* bytes, bool& undecodable)
{
    QString name = QFile::decodeName(bytes);
    // A replacement character alone proves nothing, since a file name may really contain one. Only
    // when encoding the text again gives other bytes has the name lost information.
    undecodable = name.contains(QChar::ReplacementCharacter) && QFile::encodeName(name) != bytes;
    return name;
}

// Needs record.name to be set already, because the hidden attribute is taken from it. It yields
// only FILE or FOLDER as kind; the parent and folder shortcut kinds are assigned elsewhere.
void FillFromStat(const struct stat& info, CFileRecord& record)
{
    const bool folder = S_ISDIR(info.st_mode);
    record.kind = folder ? CFileRecord::FOLDER : CFileRecord::FILE;
    // The size stat reports for a directory is its own storage, not its contents, so folders carry
    // 0 and tie under the size key.
    record.size = folder ? 0 : uint64_t(info.st_size);
    record.writeTime = int64_t(info.st_mtime);
    uint32_t attributes = folder ? uint32_t(FILE_ATTRIBUTE_DIRECTORY) : 0u;
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (record.name.startsWith(QLatin1Char('.')))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // NORMAL stands alone, only when no other attribute applies: a read-only ".a" gets 0x1 | 0x2 =
    // 0x3 without it.
    record.attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Calls visit(record) for every entry of the folder but "." and ".." (and, unless showHidden,
// but the names that begin with "."). Symbolic links count as what they point to; a dangling
// one as a file of its own.
template <class Visit> void ForEachEntry(const QString& folder, bool showHidden, Visit visit)
{
    // A folder that cannot be opened produces no calls and no error, so callers cannot tell it
    // from an empty one.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    // The descriptor belongs to dir and is released by closedir; it must not be closed separately.
    // With it the entries are looked up relative to the open folder, without building a full path
    // for each.
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        // The tests on raw[1] and raw[2] match exactly "." and ".."; a name such as "..a" is
        // skipped only when hidden names are off.
        if (raw[0] == '.' && (!showHidden || raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        struct stat info = {};
        // The first call follows a symbolic link. If that fails, as for a dangling link, the
        // second describes the link itself, so the entry is still listed.
        if (::fstatat(fd, raw, &info, 0) != 0 &&
            ::fstatat(fd, raw, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // vanished since the folder was read
        CFileRecord record;
        // The name comes before FillFromStat, which reads it.
        record.name = DecodeName(raw, record.undecodable);
        FillFromStat(info, record);
        // The entry's own type (no POSIX field, but Linux's C libraries fill it) says so at
        // no cost; a file system that gives none is asked.
        struct stat own = {};
#ifdef DT_LNK
        // info cannot answer this, as it normally describes the link's target. The extra call is
        // made only for DT_UNKNOWN.
        record.isLink = entry->d_type == DT_LNK ||
                        (entry->d_type == DT_UNKNOWN &&
                         ::fstatat(fd, raw, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode));
#else
        record.isLink = ::fstatat(fd, raw, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
#endif
        visit(std::move(record));
    }
    ::closedir(dir);
}

CFileRecord ParentRecord()
{
    CFileRecord record;
    record.name = QStringLiteral("..");
    record.display = record.name;
    record.kind = CFileRecord::PARENT;
    record.attributes = FILE_ATTRIBUTE_DIRECTORY;
    record.image = IMAGE_FOLDER;
    return record;
}

bool IsShortcutName(const QString& name)
{
    return name.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive);
}

// Adds ".." and the folders of folder.
void ReadFolderSection(const QString& folder, bool showHidden, std::vector<CFileRecord>& out)
{
    // The root has no parent, so it gets no ".." item.
    if (folder != QLatin1String("/"))
        out.push_back(ParentRecord());
    ForEachEntry(folder, showHidden, [&out](CFileRecord&& record) {
        if (!record.IsFolder())
            return;
        record.display = record.name;
        record.image = IMAGE_FOLDER;
        out.push_back(std::move(record));
    });
}

// True when the record was taken as a folder shortcut.
bool TakeFolderShortcut(const QString& folder, CFileRecord& record, const Options& options)
{
    // The record is changed only when the function returns true; after false the caller can go on
    // treating it as an ordinary file. The cheap name test comes before the shortcut file is read.
    if (!options.showFolders || !options.resolveShortcuts || !IsShortcutName(record.name))
        return false;
    const PathRules::Shortcut shortcut =
        PathRules::ReadShortcut(folder + record.name, PathRules::ShortcutReader::List);
    if (!shortcut.IsFolder())
        return false;
    record.kind = CFileRecord::FOLDER_SHORTCUT;
    record.display = WithoutExtension(record.name);
    record.image = IMAGE_FOLDER_SHORTCUT;
    return true;
}

uint8_t Classify(const QString& extension, bool shortcut, const Options& options)
{
    if (options.noTypeIcons)
        return shortcut ? IMAGE_OTHER_SHORTCUT : IMAGE_OTHER;
    const uint8_t image = FileListRules::ImageOfExtension(extension, options.classes);
    // Relies on the numbering of ListImage: a shortcut to a sound gets 6 + 1 = 7. IMAGE_OTHER is
    // returned unchanged.
    return image == IMAGE_OTHER || !shortcut ? image : uint8_t(image + 1);
}

}  // namespace

void ClassifyFile(const QString& folder, CFileRecord& record, const Options& options)
{
    record.display = record.name;
    const qsizetype dot = record.name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        record.image = IMAGE_OTHER;
        return;
    }
    if (options.resolveShortcuts && IsShortcutName(record.name)) {
        const PathRules::Shortcut shortcut =
            PathRules::ReadShortcut(folder + record.name, PathRules::ShortcutReader::List);
        // An unreadable shortcut keeps its full name, ".lnk" included, since display is replaced
        // only after this test.
        if (!shortcut.IsReadable()) {
            record.image = IMAGE_OTHER;
            return;
        }
        record.display = WithoutExtension(record.name);
        if (shortcut.IsFolder()) {
            record.image = IMAGE_FOLDER_SHORTCUT;
            return;
        }
        const qsizetype targetDot = shortcut.target.lastIndexOf(QLatin1Char('.'));
        const qsizetype targetSlash = shortcut.target.lastIndexOf(QLatin1Char('/'));
        // A dot before the last slash belongs to a folder name: in "/opt/app.d/run" the target
        // itself has no extension.
        if (targetDot < 0 || targetDot < targetSlash) {
            record.image = IMAGE_OTHER;
            return;
        }
        record.image = Classify(shortcut.target.mid(targetDot + 1), true, options);
        return;
    }
    if (options.hideExtensions)
        record.display = record.name.left(dot);
    // The dot is left out here because the type classes hold extensions without it.
    record.image = Classify(record.name.mid(dot + 1), false, options);
}

// Appends to out without clearing it. With folders shown the directory is read twice, the first
// pass for the subfolders and the second for the files, which puts the subfolders ahead without
// sorting.
void ReadFolder(const QString& folder, const Options& options, std::vector<CFileRecord>& out)
{
    if (options.showFolders)
        ReadFolderSection(folder, options.showHidden, out);
    ForEachEntry(folder, options.showHidden, [&](CFileRecord&& record) {
        if (record.IsFolder())
            return;
        // Folder shortcuts are taken before the filter is applied; with a filter of ".wav" alone
        // their ".lnk" names would otherwise be dropped.
        if (TakeFolderShortcut(folder, record, options)) {
            out.push_back(std::move(record));
            return;
        }
        if (!FileListRules::PassesFilter(record.name, options.filter))
            return;
        ClassifyFile(folder, record, options);
        out.push_back(std::move(record));
    });
}

void ReadPattern(const QString& patternPath, const QString& listFolder, const Options& options,
                 std::vector<CFileRecord>& out)
{
    const qsizetype slash = patternPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = patternPath.left(slash + 1);
    // The converted expression is anchored, so the pattern has to match the whole name and not
    // just a part of it.
    const QRegularExpression pattern(
        QRegularExpression::wildcardToRegularExpression(patternPath.mid(slash + 1)),
        QRegularExpression::CaseInsensitiveOption);
    if (options.showFolders)
        ReadFolderSection(listFolder, options.showHidden, out);
    // A pattern the user typed that begins with "." asks for hidden names.
    const bool patternHidden = patternPath.mid(slash + 1).startsWith(QLatin1Char('.'));
    // The pattern's folder may differ from listFolder: matching files come from the first, the
    // folder section and the added shortcuts from the second.
    ForEachEntry(folder, options.showHidden || patternHidden, [&](CFileRecord&& record) {
        if (record.IsFolder() || !pattern.match(record.name).hasMatch())
            return;
        ClassifyFile(folder, record, options);
        out.push_back(std::move(record));
    });
    if (!options.showFolders || !options.resolveShortcuts)
        return;
    ForEachEntry(listFolder, options.showHidden, [&](CFileRecord&& record) {
        if (record.IsFolder() || !IsShortcutName(record.name))
            return;
        const QString shown = WithoutExtension(record.name);
        // Compares with what is shown, not with file names: a listed "Music" keeps "music.lnk"
        // from being added. The loop has ended before push_back can move the vector's storage.
        for (const CFileRecord& listed : out) {
            if (listed.display.compare(shown, Qt::CaseInsensitive) == 0)
                return;
        }
        if (TakeFolderShortcut(listFolder, record, options))
            out.push_back(std::move(record));
    });
}

bool ReadOne(const QString& folder, const QString& name, const Options& options,
             CFileRecord& record)
{
    struct stat info = {};
    const QByteArray path = QFile::encodeName(folder + name);
    // As in the listing, the target is tried first and the link itself second, so a dangling link
    // still gives a record.
    if (::stat(path.constData(), &info) != 0 && ::lstat(path.constData(), &info) != 0)
        return false;
    // The caller may pass a record already in use; resetting it clears values that the steps below
    // do not set. On failure it is left untouched.
    record = CFileRecord();
    record.name = name;
    FillFromStat(info, record);
    struct stat own = {};
    record.isLink = ::lstat(path.constData(), &own) == 0 && S_ISLNK(own.st_mode);
    if (record.IsFolder()) {
        record.display = name;
        record.image = IMAGE_FOLDER;
    } else if (!TakeFolderShortcut(folder, record, options)) {
        ClassifyFile(folder, record, options);
    }
    return true;
}

}  // namespace FileListing
