// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/fileops/FileWork.h"

#include "filesel/fileops/FilePath.h"
#include "platform/resource/TextFormat.h"
#include "platform/window/DialogResult.h"
#include "res/ResourceIds.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

using filecopy::CDescriptor;
using filecopy::InspectAt;
using filecopy::InspectOpen;
using filecopy::Node;
using filecopy::Replace;

namespace {

// The program's own wording of the two texts that have no string of the table.
const QString OVERWRITE_READONLY_FILE_TEXT = QStringLiteral(
    "貼り付け先に同名の読み取り専用ファイルが存在します。読み取り専用属性を解除して強制的に上書き"
    "しますか？\n\n%s");
const QString NOT_FOUND_TEXT = QStringLiteral("下記ファイル・フォルダが見つかりません。\n\n%s");
const QString RESET_READONLY_TEXT =
    QStringLiteral("Do you want to reset read only attribute of this file?\n\n%s");

// The texts of the reports this program adds, for a language module that does not carry
// them yet.
QString Fallback(unsigned stringId)
{
    switch (stringId) {
    case IDS_COPY_FAILED:
        return QStringLiteral("Failed to copy this file.\n\n%s");
    case IDS_MOVE_FAILED:
        return QStringLiteral("Failed to move this file.\n\n%s");
    case IDS_MAKE_FOLDER_FAILED:
        return QStringLiteral("Failed to create this folder.\n\n%s");
    case IDS_REMOVE_FOLDER_FAILED:
        return QStringLiteral("Failed to delete this folder.\n\n%s");
    case IDS_READ_FOLDER_FAILED:
        return QStringLiteral("Failed to read this folder.\n\n%s");
    case IDS_COPY_STOPPED:
        return QStringLiteral(
            "The copy was stopped. This folder holds only part of what was copied.\n\n%s");
    case IDS_MOVE_STOPPED:
        return QStringLiteral("The move was stopped. What was not moved yet is still in this "
                              "folder.\n\n%s");
    case IDS_FOLDER_LOOP:
        return QStringLiteral(
            "This folder is met again inside itself, so it is left as it is.\n\n%s");
    case IDS_FOLDER_EXISTS:
        return QStringLiteral("A folder of this name is here already. Merge the pasted folder "
                              "into it, keep both (the pasted one under a new name), or skip "
                              "it?\n\n%s");
    case IDS_TRASH_ITEMS:
        return QStringLiteral("Move the selected files and folders to the trash?");
    case IDS_TRASH_FAILED:
        return QStringLiteral("Failed to move this item to the trash.\n\n%s");
    case IDS_TRASH_UNAVAILABLE:
        return QStringLiteral("This item is on a volume whose trash cannot take it. Do you want "
                              "to delete it for good?\n\n%s");
    default:
        return QString();
    }
}

constexpr int LAST_COPY_NUMBER = 4095;
// The folders whose permissions and times wait for the batch: each holds a descriptor.
constexpr size_t FINISHING_FOLDERS = 256;

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::pair<dev_t, ino_t> Identity(const Node& node)
{
    return {node.device, node.inode};
}

// Whether folder is one of folders or lies below one of them: the walk goes up through ".."
// from the folder itself, so neither links nor the length of a path can hide it.
bool LiesWithin(int folder, const std::set<std::pair<dev_t, ino_t>>& folders)
{
    CDescriptor current(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (int level = 0; current.IsOpen() && level < 65536; ++level) {
        const Node node = InspectOpen(current.Get());
        if (!node.exists)
            return false;
        if (folders.count(Identity(node)))
            return true;
        CDescriptor up(::openat(current.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!up.IsOpen())
            return false;
        const Node above = InspectOpen(up.Get());
        if (Identity(above) == Identity(node))
            return false;  // the root
        current = std::move(up);
    }
    return false;
}

// What the work on some entries will take: each file, link and folder is one item; the bytes
// are those of the regular files, when the work writes them.
struct Totals
{
    uint64_t items = 0;
    uint64_t bytes = 0;
};

// Adds name of folder, and all that a folder there holds, to totals; a folder on the way down
// already (a loop) and one that cannot be read count as one item.
void CountEntry(int folder, const std::string& name, const Node& node, bool withBytes,
                std::set<std::pair<dev_t, ino_t>>& descent, Totals& totals)
{
    ++totals.items;
    if (node.isRegular && withBytes)
        totals.bytes += node.size;
    if (!node.isFolder || !descent.insert(Identity(node)).second)
        return;
    CDescriptor opened;
    std::vector<std::string> names;
    if (filecopy::OpenFolderAt(folder, name, opened) == 0 &&
        filecopy::ListFolder(opened.Get(), names) == 0) {
        for (const std::string& inner : names) {
            const Node entry = InspectAt(opened.Get(), inner);
            if (entry.exists)
                CountEntry(opened.Get(), inner, entry, withBytes, descent, totals);
        }
    }
    descent.erase(Identity(node));
}

// The owner's rights a folder needs to be emptied: read to list it, write and search to
// remove what it holds.
constexpr mode_t EMPTYING_RIGHTS = S_IRUSR | S_IWUSR | S_IXUSR;

}  // namespace

bool IsReadOnly(const Node& node)
{
    return node.exists && !node.isLink && !(node.mode & S_IWUSR);
}

CFileWork::CFileWork(IFileOperationUi& ui, CopyNames copyNames)
    : m_ui(ui), m_copyNames(std::move(copyNames))
{
}

void CFileWork::CountNames(int folder, const QStringList& names, bool withBytes)
{
    Totals totals;
    std::set<std::pair<dev_t, ino_t>> descent;
    for (const QString& name : names) {
        if (name == u"..")
            continue;
        if (m_ui.CancelRequested())
            return;
        const std::string native = NativePath(name);
        const Node node = InspectAt(folder, native);
        if (node.exists)
            CountEntry(folder, native, node, withBytes, descent, totals);
    }
    m_ui.TotalKnown(totals.items, totals.bytes);
}

void CFileWork::SetRemoval(Removal removal, filetrash::Places places)
{
    m_removal = removal;
    m_places = std::move(places);
}

CFileWork::Entry CFileWork::Below(int folder, const std::string& folderPath,
                                  const std::string& name)
{
    return Entry{folder, name, Join(folderPath, name)};
}

int CFileWork::Ask(unsigned stringId, const std::string& path, MbIcon icon, MbButtons buttons,
                   int error, const QString& fallback)
{
    FileMessage message;
    message.stringId = stringId;
    message.fallback = fallback.isEmpty() ? Fallback(stringId) : fallback;
    message.path = DisplayPath(path);
    if (error != 0)
        message.reason = QString::fromLocal8Bit(filecopy::ErrorText(error));
    message.icon = icon;
    message.buttons = buttons;
    return m_ui.Ask(message);
}

uint32_t CFileWork::Report(unsigned stringId, const std::string& path, int error,
                           uint32_t failedStatus, MbIcon icon)
{
    if (error == ECANCELED)
        return FSD_CANCELLED;
    return Ask(stringId, path, icon, MbButtons::OkCancel, error) == IDCANCEL ? FSD_CANCELLED
                                                                             : failedStatus;
}

bool CFileWork::Enter(const Node& folder)
{
    return m_descent.insert(Identity(folder)).second;
}

void CFileWork::Leave(const Node& folder)
{
    m_descent.erase(Identity(folder));
}

filecopy::ByteProgress CFileWork::Progress()
{
    return [this](uint64_t bytes) {
        m_ui.BytesDone(bytes);
        return !m_ui.CancelRequested();
    };
}

void CFileWork::CleanTemporaries(int folder)
{
    if (m_cleaned.insert(Identity(InspectOpen(folder))).second)
        filecopy::RemoveDeadTemporaries(folder);
}

bool CFileWork::FreeCopyName(int folder, const QString& name, QString& copyName) const
{
    copyName = CTextFormat::Format(m_copyNames.first, {name});
    for (int number = 2; InspectAt(folder, NativePath(copyName)).exists; ++number) {
        if (number > LAST_COPY_NUMBER)
            return false;
        copyName = CTextFormat::Format(m_copyNames.numbered, {QString::number(number), name});
    }
    return true;
}

uint32_t CFileWork::Paste(Mode mode, bool holdsFolder, const std::string& sourceFolder,
                          const QStringList& names, const std::string& targetFolder)
{
    m_mode = mode;
    m_pasted.clear();
    CDescriptor target;
    if (targetFolder.empty())
        return FSD_NOT_FOUND;
    if (const int error = filecopy::OpenFolder(targetFolder, target))
        return error == ENOTDIR ? FSD_FILE_IN_THE_WAY : FSD_NOT_FOUND;
    CDescriptor source;
    filecopy::OpenFolder(sourceFolder, source);
    const Node targetNode = InspectOpen(target.Get());
    // Letter case matters on this system, so only the same folder, by name or by what the
    // names lead to, counts as the same.
    const bool same =
        sourceFolder == targetFolder ||
        (source.IsOpen() && Identity(InspectOpen(source.Get())) == Identity(targetNode));
    if (!same && holdsFolder && source.IsOpen()) {
        for (const QString& name : names) {
            const Node folder = InspectAt(source.Get(), NativePath(name));
            if (folder.isFolder && LiesWithin(target.Get(), {Identity(folder)})) {
                Ask(IDS_INTO_SUBFOLDER, std::string(), MbIcon::Exclamation, MbButtons::Ok);
                return FSD_INVALID_ARGUMENT;
            }
        }
    }
    if (mode == Mode::Cut && same)
        return FSD_OK;
    CleanTemporaries(target.Get());
    if (source.IsOpen()) {
        // A move within one file system renames and writes no bytes.
        const bool withBytes =
            mode == Mode::Copy || InspectOpen(source.Get()).device != targetNode.device;
        CountNames(source.Get(), names, withBytes);
    }
    bool skipped = false;
    for (const QString& name : names) {
        if (m_ui.CancelRequested())
            return FSD_CANCELLED;
        const Entry entry = Below(source.Get(), sourceFolder, NativePath(name));
        const Node node = source.IsOpen() ? InspectAt(source.Get(), entry.name) : Node();
        uint32_t status = FSD_OK;
        if (!node.exists) {
            if (Ask(IDS_ITEM_MISSING, entry.path, MbIcon::Question, MbButtons::OkCancel) ==
                IDCANCEL)
                return FSD_CANCELLED;
            status = FSD_SKIPPED;
        } else if (node.isFolder) {
            status = PasteFolder(entry, target.Get(), targetFolder, name, same);
        } else {
            status = PasteFile(entry, target.Get(), targetFolder, name, same);
        }
        if (status == FSD_CANCELLED)
            return FSD_CANCELLED;
        if (status != FSD_OK)
            skipped = true;
    }
    if (skipped) {
        Ask(IDS_SKIPPED_SOME, std::string(), MbIcon::Exclamation, MbButtons::Ok);
        return FSD_SKIPPED;
    }
    return FSD_OK;
}

uint32_t CFileWork::PasteFile(const Entry& source, int targetFolder, const std::string& targetPath,
                              const QString& name, bool same)
{
    m_ui.ItemStarted(DisplayPath(source.path));
    filecopy::CopyRequest request;
    request.fromFolder = source.folder;
    request.fromName = source.name;
    QString pastedName = name;
    if (same) {
        if (!FreeCopyName(source.folder, name, pastedName))
            return Report(IDS_TOO_MANY_COPIES, source.path, 0, FSD_NO_COPY_NAME);
        const std::string copyPath = Join(targetPath, NativePath(pastedName));
        request.toFolder = source.folder;
        request.toName = NativePath(pastedName);
        request.path = copyPath;
        if (const int error = filecopy::CopyFileAt(request, Progress()))
            return Report(IDS_COPY_FAILED, copyPath, error);
        m_pasted.append(pastedName);
        m_ui.ItemDone();
        return FSD_OK;
    }
    const Entry target = Below(targetFolder, targetPath, NativePath(name));
    Replace replace = Replace::Never;
    if (const uint32_t status = CheckCollision(target, false, replace))
        return status;
    request.toFolder = target.folder;
    request.toName = target.name;
    request.replace = replace;
    request.path = target.path;
    if (m_mode == Mode::Cut) {
        if (IsReadOnly(InspectAt(source.folder, source.name))) {
            const int answer =
                Ask(IDS_MOVE_READONLY_FILE, source.path, MbIcon::Question, MbButtons::YesNoCancel);
            if (answer == IDCANCEL)
                return FSD_CANCELLED;
            if (answer != IDYES)
                return FSD_SKIPPED;
        }
        // The target, when there is one, is replaced by the rename itself, so it stays whole
        // until the moved file is complete.
        if (const int error = filecopy::MoveFileAt(request, Progress()))
            return Report(replace == Replace::Allowed ? IDS_OVERWRITE_FAILED : IDS_MOVE_FAILED,
                          target.path, error);
    } else if (const int error = filecopy::CopyFileAt(request, Progress())) {
        return Report(IDS_COPY_FAILED, target.path, error);
    }
    m_pasted.append(name);
    m_ui.ItemDone();
    return FSD_OK;
}

uint32_t CFileWork::PasteFolder(const Entry& source, int targetFolder,
                                const std::string& targetPath, const QString& name, bool same)
{
    QString pastedName = name;
    Entry destination = Below(targetFolder, targetPath, NativePath(name));
    if (same) {
        if (!FreeCopyName(targetFolder, name, pastedName))
            return Report(IDS_TOO_MANY_COPIES, source.path, 0, FSD_NO_COPY_NAME);
        destination = Below(targetFolder, targetPath, NativePath(pastedName));
    }
    Replace replace = Replace::Never;
    if (const uint32_t status = CheckCollision(destination, true, replace))
        return status;
    if (!same && InspectAt(destination.folder, destination.name).isFolder) {
        // A folder of the name is there already: the two become one only when the user says
        // so; keeping both gives the pasted one the next free copy name.
        FileMessage question;
        question.stringId = IDS_FOLDER_EXISTS;
        question.fallback = Fallback(IDS_FOLDER_EXISTS);
        question.path = DisplayPath(destination.path);
        question.icon = MbIcon::Question;
        question.buttons = MbButtons::YesNoCancel;
        question.labels = {{IDS_BUTTON_MERGE, QStringLiteral("Merge")},
                           {IDS_BUTTON_KEEP_BOTH, QStringLiteral("Keep Both")},
                           {IDS_BUTTON_SKIP, QStringLiteral("Skip")}};
        const int answer = m_ui.Ask(question);
        if (answer == IDNO) {
            if (!FreeCopyName(targetFolder, name, pastedName))
                return Report(IDS_TOO_MANY_COPIES, source.path, 0, FSD_NO_COPY_NAME);
            destination = Below(targetFolder, targetPath, NativePath(pastedName));
        } else if (answer != IDYES) {
            return FSD_SKIPPED;
        }
    }
    uint32_t status = FSD_OK;
    if (m_mode == Mode::Cut) {
        status = MoveFolder(source, destination);
    } else {
        status = CopyFolder(source, destination);
        const uint32_t flushed = Flush();
        if (flushed == FSD_CANCELLED)
            status = FSD_CANCELLED;
        else if (flushed != FSD_OK && status == FSD_OK)
            status = FSD_SKIPPED;
    }
    const bool exists = InspectAt(destination.folder, destination.name).isFolder;
    if (status == FSD_OK || exists)
        m_pasted.append(pastedName);
    // A stopped copy or move leaves a part: the user is told where, as it looks like a whole.
    if (status == FSD_CANCELLED && exists)
        Ask(m_mode == Mode::Cut ? IDS_MOVE_STOPPED : IDS_COPY_STOPPED,
            m_mode == Mode::Cut ? source.path : destination.path, MbIcon::Exclamation,
            MbButtons::Ok);
    return status;
}

uint32_t CFileWork::CheckCollision(const Entry& target, bool sourceIsFolder, Replace& replace)
{
    replace = Replace::Never;
    const Node node = InspectAt(target.folder, target.name);
    if (!node.exists)
        return FSD_OK;
    if (sourceIsFolder && !node.isFolder)
        return Report(IDS_FILE_IN_THE_WAY, target.path, 0, FSD_FILE_IN_THE_WAY);
    if (!sourceIsFolder && node.isFolder)
        return Report(IDS_FOLDER_IN_THE_WAY, target.path, 0, FSD_FOLDER_IN_THE_WAY);
    if (sourceIsFolder)
        return FSD_OK;  // a copy merges into it; its read-only question comes when it is opened
    // A file is replaced by a rename, which its own permissions do not hinder: the read-only
    // question is the user's consent, and the old file's mode is left as it is until then.
    const int answer =
        IsReadOnly(node)
            ? Ask(IDS_OVERWRITE_READONLY_FILE, target.path, MbIcon::Question,
                  MbButtons::YesNoCancel, 0, OVERWRITE_READONLY_FILE_TEXT)
            : Ask(IDS_OVERWRITE_FILE, target.path, MbIcon::Question, MbButtons::YesNoCancel);
    if (answer == IDCANCEL)
        return FSD_CANCELLED;
    if (answer != IDYES)
        return FSD_SKIPPED;
    replace = Replace::Allowed;
    return FSD_OK;
}

uint32_t CFileWork::ClearReadOnlyAsking(unsigned stringId, const std::string& path, int fd,
                                        mode_t* mode)
{
    if (path.empty())
        return FSD_INVALID_ARGUMENT;
    const int answer =
        Ask(stringId, path, MbIcon::Question, MbButtons::YesNoCancel, 0, RESET_READONLY_TEXT);
    if (answer == IDCANCEL)
        return FSD_CANCELLED;
    if (answer != IDYES)
        return FSD_SKIPPED;
    if (const int error = filecopy::SetMode(fd, *mode | S_IWUSR))
        return Report(IDS_ATTRIBUTES_FAILED, path, error);
    *mode |= S_IWUSR;
    return FSD_OK;
}

CFileWork::FolderWalk CFileWork::WalkFolder(int source, const std::string& sourcePath, int target,
                                            const std::string& targetPath, const EntryWork& work)
{
    FolderWalk walk;
    std::vector<std::string> names;
    if (const int error = filecopy::ListFolder(source, names)) {
        walk.cancelled = Report(IDS_READ_FOLDER_FAILED, sourcePath, error) == FSD_CANCELLED;
        walk.skipped = true;
    }
    for (const std::string& name : names) {
        if (walk.cancelled)
            break;
        if (m_ui.CancelRequested()) {
            walk.cancelled = true;
            break;
        }
        const Entry from = Below(source, sourcePath, name);
        const Entry to = Below(target, targetPath, name);
        const Node entry = InspectAt(source, name);
        uint32_t status = FSD_OK;
        if (!entry.exists) {
            // The entry vanished after the folder was read.
            status =
                Ask(IDS_ITEM_MISSING, from.path, MbIcon::Question, MbButtons::OkCancel) == IDCANCEL
                    ? FSD_CANCELLED
                    : FSD_SKIPPED;
        } else {
            status = work(from, to, entry);
        }
        if (status == FSD_CANCELLED)
            walk.cancelled = true;
        else if (status != FSD_OK)
            walk.skipped = true;
    }
    return walk;
}

CFileWork::TargetFolder CFileWork::OpenTarget(const Entry& target)
{
    TargetFolder result;
    const Node existing = InspectAt(target.folder, target.name);
    if (!existing.exists) {
        if (const int error = filecopy::MakeFolderAt(target.folder, target.name)) {
            result.status = Report(IDS_MAKE_FOLDER_FAILED, target.path, error);
            return result;
        }
        result.created = true;
    } else if (!existing.isFolder) {
        result.status = Report(IDS_FILE_IN_THE_WAY, target.path, 0, FSD_FILE_IN_THE_WAY);
        return result;
    }
    // Opened before any question, so that what the work writes into is the folder that was
    // there, whatever takes its name while the user answers.
    if (const int error = filecopy::OpenFolderAt(target.folder, target.name, result.fd)) {
        result.status =
            Report(result.created ? IDS_MAKE_FOLDER_FAILED : IDS_FILE_FAILED, target.path, error);
        return result;
    }
    const Node opened = InspectOpen(result.fd.Get());
    if (!result.created && IsReadOnly(opened)) {
        mode_t mode = opened.mode;
        result.status =
            ClearReadOnlyAsking(IDS_OVERWRITE_READONLY_FOLDER, target.path, result.fd.Get(), &mode);
        if (result.status != FSD_OK)
            return result;
        result.changedMode = true;
        result.originalMode = opened.mode;
    }
    if (!result.created)
        CleanTemporaries(result.fd.Get());
    return result;
}

uint32_t CFileWork::EnterSourceFolder(const Entry& source, CDescriptor& from, Node& folder)
{
    if (const int error = filecopy::OpenFolderAt(source.folder, source.name, from)) {
        if (error == ENOENT)
            return FSD_NOT_FOUND;
        if (error == ELOOP || error == ENOTDIR)
            return FSD_FILE_IN_THE_WAY;
        return Report(IDS_READ_FOLDER_FAILED, source.path, error);
    }
    folder = InspectOpen(from.Get());
    if (!Enter(folder))
        return Report(IDS_FOLDER_LOOP, source.path, ELOOP);
    m_ui.ItemStarted(DisplayPath(source.path));
    return FSD_OK;
}

uint32_t CFileWork::CopyFolder(const Entry& source, const Entry& target)
{
    CDescriptor from;
    Node folder;
    if (const uint32_t status = EnterSourceFolder(source, from, folder); status != FSD_OK)
        return status;
    const auto finish = [&](uint32_t status) {
        Leave(folder);
        return status;
    };
    TargetFolder to = OpenTarget(target);
    if (to.status != FSD_OK)
        return finish(to.status);

    const FolderWalk walk = WalkFolder(
        from.Get(), source.path, to.fd.Get(), target.path,
        [this](const Entry& fromEntry, const Entry& toEntry, const Node& entry) -> uint32_t {
            if (entry.isFolder)
                return CopyFolder(fromEntry, toEntry);
            m_ui.ItemStarted(DisplayPath(fromEntry.path));
            filecopy::CopyRequest request;
            uint32_t status = CheckCollision(toEntry, false, request.replace);
            if (status != FSD_OK)
                return status;
            request.fromFolder = fromEntry.folder;
            request.fromName = fromEntry.name;
            request.toFolder = toEntry.folder;
            request.toName = toEntry.name;
            request.path = toEntry.path;
            request.batch = &m_batch;
            if (const int error = filecopy::CopyFileAt(request, Progress()))
                return Report(IDS_COPY_FAILED, toEntry.path, error);
            m_ui.ItemDone();
            return m_batch.Full() ? Flush() : uint32_t(FSD_OK);
        });
    m_ui.ItemDone();
    if (walk.cancelled) {
        // A part is no copy: it keeps the permissions and times it has now and does not pass
        // for the whole, and a folder that was opened for the work gets its mode back.
        if (to.changedMode)
            filecopy::SetMode(to.fd.Get(), to.originalMode);
        return finish(FSD_CANCELLED);
    }
    // The copy takes the permissions and times the source folder had when the work began, once
    // its files are all in place (the times last, as filling the folder changed them).
    FinishingFolder finishing;
    finishing.fd = std::move(to.fd);
    finishing.path = target.path;
    finishing.mode = folder.mode;
    finishing.times[0] = folder.accessed;
    finishing.times[1] = folder.modified;
    m_finishing.push_back(std::move(finishing));
    uint32_t status = walk.skipped ? uint32_t(FSD_SKIPPED) : uint32_t(FSD_OK);
    if (m_finishing.size() >= FINISHING_FOLDERS) {
        const uint32_t flushed = Flush();
        if (flushed == FSD_CANCELLED)
            status = FSD_CANCELLED;
        else if (flushed != FSD_OK && status == FSD_OK)
            status = flushed;
    }
    return finish(status);
}

uint32_t CFileWork::Flush()
{
    uint32_t status = FSD_OK;
    std::vector<filecopy::CCopyBatch::Failure> failures;
    m_batch.Commit(failures);
    for (const filecopy::CCopyBatch::Failure& failure : failures) {
        if (Report(IDS_COPY_FAILED, failure.path, failure.error) == FSD_CANCELLED)
            status = FSD_CANCELLED;
        else if (status == FSD_OK)
            status = FSD_SKIPPED;
        if (status == FSD_CANCELLED)
            break;
    }
    std::vector<FinishingFolder> finishing;
    finishing.swap(m_finishing);
    for (FinishingFolder& folder : finishing) {
        int error = filecopy::SetMode(folder.fd.Get(), folder.mode);
        if (error == 0)
            error = filecopy::SetTimes(folder.fd.Get(), folder.times);
        if (error != 0 && status != FSD_CANCELLED) {
            const uint32_t reported = Report(IDS_ATTRIBUTES_FAILED, folder.path, error);
            status = reported == FSD_CANCELLED ? reported : uint32_t(FSD_ITEM_FAILED);
        }
    }
    return status;
}

uint32_t CFileWork::MoveFolder(const Entry& source, const Entry& target)
{
    CDescriptor from;
    Node folder;
    if (const uint32_t status = EnterSourceFolder(source, from, folder); status != FSD_OK)
        return status;
    const auto finish = [&](uint32_t status) {
        Leave(folder);
        return status;
    };
    mode_t mode = folder.mode;
    const struct timespec times[2] = {folder.accessed, folder.modified};
    if (IsReadOnly(folder)) {
        if (const uint32_t status =
                ClearReadOnlyAsking(IDS_MOVE_READONLY_FOLDER, source.path, from.Get(), &mode))
            return finish(status);
    }
    // The source's own mode, to give back while it stays.
    const auto restoreSource = [&] {
        if (mode != folder.mode)
            filecopy::SetMode(from.Get(), folder.mode);
    };
    TargetFolder to = OpenTarget(target);
    if (to.status != FSD_OK) {
        restoreSource();
        return finish(to.status);
    }

    const FolderWalk walk = WalkFolder(
        from.Get(), source.path, to.fd.Get(), target.path,
        [this](const Entry& fromEntry, const Entry& toEntry, const Node& entry) -> uint32_t {
            if (entry.isFolder)
                return MoveFolder(fromEntry, toEntry);
            m_ui.ItemStarted(DisplayPath(fromEntry.path));
            filecopy::CopyRequest request;
            uint32_t status = CheckCollision(toEntry, false, request.replace);
            if (status == FSD_OK && IsReadOnly(entry)) {
                const int answer = Ask(IDS_MOVE_READONLY_FILE, fromEntry.path, MbIcon::Question,
                                       MbButtons::YesNoCancel);
                status = answer == IDCANCEL ? FSD_CANCELLED
                         : answer == IDYES  ? FSD_OK
                                            : FSD_SKIPPED;
            }
            if (status != FSD_OK)
                return status;
            request.fromFolder = fromEntry.folder;
            request.fromName = fromEntry.name;
            request.toFolder = toEntry.folder;
            request.toName = toEntry.name;
            request.path = toEntry.path;
            if (const int error = filecopy::MoveFileAt(request, Progress()))
                return Report(request.replace == Replace::Allowed ? IDS_OVERWRITE_FAILED
                                                                  : IDS_MOVE_FAILED,
                              fromEntry.path, error);
            m_ui.ItemDone();
            return FSD_OK;
        });
    m_ui.ItemDone();
    if (walk.cancelled || walk.skipped) {
        // The source stays with what was not moved, and both folders keep the modes they had;
        // the part in the target is not stamped as the whole.
        restoreSource();
        if (to.changedMode)
            filecopy::SetMode(to.fd.Get(), to.originalMode);
        return finish(walk.cancelled ? uint32_t(FSD_CANCELLED) : uint32_t(FSD_SKIPPED));
    }
    uint32_t status = FSD_OK;
    if (const int error = filecopy::RemoveFolderAt(source.folder, source.name)) {
        restoreSource();
        return finish(Report(IDS_REMOVE_MOVED_FOLDER_FAILED, source.path, error));
    }
    int error = filecopy::SetMode(to.fd.Get(), folder.mode);
    if (error == 0)
        error = filecopy::SetTimes(to.fd.Get(), times);
    if (error != 0)
        status = Report(IDS_ATTRIBUTES_FAILED, target.path, error);
    return finish(status);
}

uint32_t CFileWork::OpenGivenPath(const std::string& given, CDescriptor& parent, Entry& entry,
                                  Node& node)
{
    entry.path = WithoutTrailingSlash(given);
    if (entry.path.empty())
        return FSD_INVALID_ARGUMENT;
    const int error = filecopy::OpenParent(entry.path, parent, entry.name);
    entry.folder = parent.Get();
    node = error == 0 ? InspectAt(parent.Get(), entry.name) : Node();
    if (!node.exists) {
        Ask(IDS_NOT_FOUND, entry.path, MbIcon::Stop, MbButtons::Ok, 0, NOT_FOUND_TEXT);
        return FSD_NOT_FOUND;
    }
    return FSD_OK;
}

uint32_t CFileWork::RecursiveDelete(const std::string& given)
{
    CDescriptor parent;
    Entry entry;
    Node node;
    if (const uint32_t status = OpenGivenPath(given, parent, entry, node); status != FSD_OK)
        return status;
    Totals totals;
    std::set<std::pair<dev_t, ino_t>> descent;
    CountEntry(parent.Get(), entry.name, node, false, descent, totals);
    m_ui.TotalKnown(totals.items, totals.bytes);
    return DeleteEntry(entry, node, false);
}

uint32_t CFileWork::DeleteEntry(const Entry& entry, const Node& node, bool readOnlyAnswered)
{
    m_ui.ItemStarted(DisplayPath(entry.path));
    if (IsReadOnly(node) && !readOnlyAnswered) {
        const int answer =
            Ask(IDS_DELETE_READONLY, entry.path, MbIcon::Question, MbButtons::YesNoCancel);
        if (answer == IDCANCEL)
            return FSD_CANCELLED;
        if (answer != IDYES)
            return FSD_SKIPPED;
    }
    if (!node.isFolder) {
        // Removing a name needs the right to write its folder, not the file: a read-only file
        // keeps its mode.
        if (const int error = filecopy::RemoveFileAt(entry.folder, entry.name))
            return Report(IDS_DELETE_FILE_FAILED, entry.path, error);
        m_ui.ItemDone();
        return FSD_OK;
    }
    CDescriptor folder;
    int error = filecopy::OpenFolderAt(entry.folder, entry.name, folder);
    mode_t originalMode = node.mode;
    bool changedMode = false;
    if (error == EACCES) {
        // A folder the owner may not read: an empty one goes without any change, a full one
        // gets the rights it needs to be emptied.
        if (filecopy::RemoveFolderAt(entry.folder, entry.name) == 0) {
            m_ui.ItemDone();
            return FSD_OK;
        }
        if (filecopy::SetModeAt(entry.folder, entry.name, node.mode | EMPTYING_RIGHTS) == 0) {
            changedMode = true;
            error = filecopy::OpenFolderAt(entry.folder, entry.name, folder);
        }
    }
    if (error != 0) {
        if (changedMode)
            filecopy::SetModeAt(entry.folder, entry.name, originalMode);
        return Report(IDS_READ_FOLDER_FAILED, entry.path, error);
    }
    const Node opened = InspectOpen(folder.Get());
    if (!changedMode) {
        originalMode = opened.mode;
        if ((opened.mode & EMPTYING_RIGHTS) != EMPTYING_RIGHTS) {
            if (const int modeError =
                    filecopy::SetMode(folder.Get(), opened.mode | EMPTYING_RIGHTS))
                return Report(IDS_ATTRIBUTES_FAILED, entry.path, modeError, FSD_ITEM_FAILED,
                              MbIcon::Stop);
            changedMode = true;
        }
    }
    // Whatever stops the delete, the folder that stays keeps the mode it had.
    const auto keep = [&](uint32_t status) {
        if (changedMode)
            filecopy::SetMode(folder.Get(), originalMode);
        Leave(opened);
        return status;
    };
    if (!Enter(opened)) {
        if (changedMode)
            filecopy::SetMode(folder.Get(), originalMode);
        return Report(IDS_FOLDER_LOOP, entry.path, ELOOP);
    }
    std::vector<std::string> names;
    if (const int listError = filecopy::ListFolder(folder.Get(), names))
        return keep(Report(IDS_READ_FOLDER_FAILED, entry.path, listError) == FSD_CANCELLED
                        ? uint32_t(FSD_CANCELLED)
                        : uint32_t(FSD_SKIPPED));
    bool skipped = false;
    for (const std::string& name : names) {
        if (m_ui.CancelRequested())
            return keep(FSD_CANCELLED);
        const Node child = InspectAt(folder.Get(), name);
        if (!child.exists)
            continue;  // gone already, which is what was asked
        const uint32_t status = DeleteEntry(Below(folder.Get(), entry.path, name), child, false);
        if (status == FSD_CANCELLED)
            return keep(FSD_CANCELLED);
        if (status != FSD_OK)
            skipped = true;
    }
    if (skipped)
        return keep(FSD_SKIPPED);
    // The name is removed only as the folder it was: a link put in its place since is no
    // folder, and the removal fails.
    if (const int removeError = filecopy::RemoveFolderAt(entry.folder, entry.name))
        return keep(Report(IDS_REMOVE_FOLDER_FAILED, entry.path, removeError));
    Leave(opened);
    m_ui.ItemDone();
    return FSD_OK;
}

uint32_t CFileWork::DeleteItems(const std::string& folderPath, const QStringList& names)
{
    m_deleted.clear();
    if (names.isEmpty())
        return FSD_OK;
    const bool trash = m_removal == Removal::Trash;
    if (Ask(trash ? IDS_TRASH_ITEMS : IDS_DELETE_ITEMS, std::string(), MbIcon::Question,
            MbButtons::YesNo) != IDYES)
        return FSD_OK;
    CDescriptor folder;
    filecopy::OpenFolder(folderPath, folder);
    if (folder.IsOpen()) {
        if (trash)
            m_ui.TotalKnown(uint64_t(names.size()) - uint64_t(names.count(QStringLiteral(".."))),
                            0);
        else
            CountNames(folder.Get(), names, false);
    }
    bool skipped = false;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString& name = names[i];
        if (name == u"..")
            continue;
        if (m_ui.CancelRequested())
            return FSD_CANCELLED;
        const Entry entry = Below(folder.Get(), folderPath, NativePath(name));
        const Node node = folder.IsOpen() ? InspectAt(folder.Get(), entry.name) : Node();
        if (!node.exists) {
            if (Ask(IDS_ITEM_MISSING, entry.path, MbIcon::Question, MbButtons::OkCancel) ==
                IDCANCEL)
                return FSD_CANCELLED;
            skipped = true;
            continue;
        }
        uint32_t status = FSD_OK;
        if (trash) {
            // A read-only item goes to the trash like any other: nothing of it is lost.
            status = TrashEntry(entry, folderPath, node, false);
        } else {
            if (IsReadOnly(node)) {
                const int answer =
                    Ask(IDS_DELETE_READONLY, entry.path, MbIcon::Question, MbButtons::YesNoCancel);
                if (answer == IDCANCEL)
                    return FSD_CANCELLED;
                if (answer != IDYES) {
                    skipped = true;
                    continue;
                }
            }
            status = DeleteEntry(entry, node, true);
        }
        if (status == FSD_CANCELLED)
            return FSD_CANCELLED;
        if (status == FSD_OK)
            m_deleted.append(name);
        else
            skipped = true;
    }
    if (skipped) {
        Ask(IDS_SKIPPED_SOME, std::string(), MbIcon::Exclamation, MbButtons::Ok);
        return FSD_SKIPPED;
    }
    return FSD_OK;
}

uint32_t CFileWork::RemovePath(const std::string& given)
{
    if (m_removal == Removal::ForGood)
        return RecursiveDelete(given);
    CDescriptor parent;
    Entry entry;
    Node node;
    if (const uint32_t status = OpenGivenPath(given, parent, entry, node); status != FSD_OK)
        return status;
    const size_t slash = entry.path.rfind('/');
    const std::string folderPath = slash == 0 ? "/" : entry.path.substr(0, slash);
    m_ui.TotalKnown(1, 0);
    return TrashEntry(entry, folderPath, node, false);
}

uint32_t CFileWork::TrashEntry(const Entry& entry, const std::string& folderPath, const Node& node,
                               bool readOnlyAnswered)
{
    m_ui.ItemStarted(DisplayPath(entry.path));
    filetrash::Trashed trashed;
    const int error =
        filetrash::MoveToTrash(entry.folder, folderPath, entry.name, trashed, m_places);
    if (error == 0) {
        m_trashed.push_back(std::move(trashed));
        m_ui.ItemDone();
        return FSD_OK;
    }
    if (error != EXDEV)
        return Report(IDS_TRASH_FAILED, entry.path, error);
    const int answer =
        Ask(IDS_TRASH_UNAVAILABLE, entry.path, MbIcon::Exclamation, MbButtons::YesNoCancel);
    if (answer == IDCANCEL)
        return FSD_CANCELLED;
    if (answer != IDYES)
        return FSD_SKIPPED;
    return DeleteEntry(entry, node, readOnlyAnswered);
}
