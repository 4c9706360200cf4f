#include "filesel/fileops/FileWork.h"

#include "filesel/fileops/FilePath.h"
#include "platform/resource/TextFormat.h"
#include "platform/window/DialogResult.h"
#include "res/ResourceIds.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

using filecopy::Inspect;
using filecopy::Node;

namespace {

// The program's own wording of the two texts that have no string of the table.
const QString OVERWRITE_READONLY_FILE_TEXT = QStringLiteral(
    "貼り付け先に同名の読み取り専用ファイルが存在します。読み取り専用属性を解除して強制的に上書き"
    "しますか？\n\n%s");
const QString NOT_FOUND_TEXT = QStringLiteral("下記ファイル・フォルダが見つかりません。\n\n%s");
const QString RESET_READONLY_TEXT =
    QStringLiteral("Do you want to reset read only attribute of this file?\n\n%s");

constexpr int LAST_COPY_NUMBER = 4095;

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Join(const std::string& folder, const QString& name)
{
    return Join(folder, NativePath(name));
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

int ClearReadOnly(const std::string& path, mode_t mode)
{
    return filecopy::SetMode(path, mode | S_IWUSR);
}

}  // namespace

bool IsReadOnly(const Node& node)
{
    return node.exists && !node.isLink && !(node.mode & S_IWUSR);
}

CFileWork::CFileWork(IFileOperationUi& ui, CopyNames copyNames)
    : m_ui(ui), m_copyNames(std::move(copyNames))
{
}

int CFileWork::Ask(unsigned stringId, const std::string& path, MbIcon icon, MbButtons buttons,
                   int error, const QString& fallback)
{
    FileMessage message;
    message.stringId = stringId;
    message.fallback = fallback;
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
    return Ask(stringId, path, icon, MbButtons::OkCancel, error) == IDCANCEL ? FSD_CANCELLED
                                                                             : failedStatus;
}

bool CFileWork::Enter(const Node& folder)
{
    return m_descent.insert({folder.device, folder.inode}).second;
}

void CFileWork::Leave(const Node& folder)
{
    m_descent.erase({folder.device, folder.inode});
}

filecopy::ByteProgress CFileWork::Progress()
{
    return [this](uint64_t bytes) { m_ui.BytesDone(bytes); };
}

bool CFileWork::FreeCopyName(const std::string& folder, const QString& name,
                             QString& copyName) const
{
    copyName = CTextFormat::Format(m_copyNames.first, {name});
    for (int number = 2; Inspect(Join(folder, copyName)).exists; ++number) {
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
    struct stat info;
    if (targetFolder.empty() || ::stat(targetFolder.c_str(), &info) != 0)
        return FSD_NOT_FOUND;
    if (!S_ISDIR(info.st_mode))
        return FSD_FILE_IN_THE_WAY;
    // Letter case matters on this system, so only the same folder, by name or by what the
    // names lead to, counts as the same.
    const std::string realSource = RealPath(sourceFolder);
    const std::string realTarget = RealPath(targetFolder);
    const bool same =
        sourceFolder == targetFolder || (!realSource.empty() && realSource == realTarget);
    if (!same && holdsFolder) {
        for (const QString& name : names) {
            const std::string folder = Join(sourceFolder, name);
            if (!Inspect(folder).isFolder)
                continue;
            const std::string realFolder = RealPath(folder);
            if (realFolder.empty())
                continue;
            if (realTarget == realFolder || realTarget.starts_with(realFolder + "/")) {
                Ask(IDS_INTO_SUBFOLDER, std::string(), MbIcon::Exclamation, MbButtons::Ok);
                return FSD_INVALID_ARGUMENT;
            }
        }
    }
    if (mode == Mode::Cut && same)
        return FSD_OK;
    bool skipped = false;
    for (const QString& name : names) {
        if (m_ui.CancelRequested())
            return FSD_CANCELLED;
        const std::string source = Join(sourceFolder, name);
        const Node node = Inspect(source);
        uint32_t status = FSD_OK;
        if (!node.exists) {
            if (Ask(IDS_ITEM_MISSING, source, MbIcon::Question, MbButtons::OkCancel) == IDCANCEL)
                return FSD_CANCELLED;
            status = FSD_SKIPPED;
        } else if (node.isFolder) {
            status = PasteFolder(source, Join(targetFolder, name), sourceFolder, name, same);
        } else {
            status = PasteFile(source, Join(targetFolder, name), sourceFolder, name, same);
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

uint32_t CFileWork::PasteFile(const std::string& source, const std::string& target,
                              const std::string& sourceFolder, const QString& name, bool same)
{
    m_ui.ItemStarted(DisplayPath(source));
    if (same) {
        QString copyName;
        if (!FreeCopyName(sourceFolder, name, copyName))
            return Report(IDS_TOO_MANY_COPIES, source, 0, FSD_NO_COPY_NAME);
        const std::string copy = Join(sourceFolder, copyName);
        if (const int error = filecopy::CopyFile(source, copy, Progress()))
            return Report(IDS_FILE_FAILED, copy, error);
        m_pasted.append(copyName);
        m_ui.ItemDone();
        return FSD_OK;
    }
    if (const uint32_t status = CheckCollision(target, false))
        return status;
    if (m_mode == Mode::Cut) {
        if (IsReadOnly(Inspect(source))) {
            const int answer =
                Ask(IDS_MOVE_READONLY_FILE, source, MbIcon::Question, MbButtons::YesNoCancel);
            if (answer == IDCANCEL)
                return FSD_CANCELLED;
            if (answer != IDYES)
                return FSD_SKIPPED;
        }
        // The target, when there is one, is replaced by the rename itself, so it stays whole
        // until the moved file is complete.
        const bool replacing = Inspect(target).exists;
        if (const int error = filecopy::MoveFile(source, target, Progress()))
            return Report(replacing ? IDS_OVERWRITE_FAILED : IDS_FILE_FAILED, target, error);
    } else if (const int error = filecopy::CopyFile(source, target, Progress())) {
        return Report(IDS_FILE_FAILED, target, error);
    }
    m_pasted.append(name);
    m_ui.ItemDone();
    return FSD_OK;
}

uint32_t CFileWork::PasteFolder(const std::string& source, const std::string& target,
                                const std::string& sourceFolder, const QString& name, bool same)
{
    QString pastedName = name;
    std::string destination = target;
    if (same) {
        if (!FreeCopyName(sourceFolder, name, pastedName))
            return Report(IDS_TOO_MANY_COPIES, source, 0, FSD_NO_COPY_NAME);
        destination = Join(sourceFolder, pastedName);
    }
    if (const uint32_t status = CheckCollision(destination, true))
        return status;
    const uint32_t status =
        m_mode == Mode::Cut ? MoveFolder(source, destination) : CopyFolder(source, destination);
    if (status == FSD_OK || Inspect(destination).isFolder)
        m_pasted.append(pastedName);
    return status;
}

uint32_t CFileWork::CheckCollision(const std::string& target, bool sourceIsFolder)
{
    const Node node = Inspect(target);
    if (!node.exists)
        return FSD_OK;
    if (sourceIsFolder && !node.isFolder)
        return Report(IDS_FILE_IN_THE_WAY, target, 0, FSD_FILE_IN_THE_WAY);
    if (!sourceIsFolder && node.isFolder)
        return Report(IDS_FOLDER_IN_THE_WAY, target, 0, FSD_FOLDER_IN_THE_WAY);
    if (IsReadOnly(node)) {
        const int answer = sourceIsFolder
                               ? Ask(IDS_OVERWRITE_READONLY_FOLDER, target, MbIcon::Question,
                                     MbButtons::YesNoCancel)
                               : Ask(IDS_OVERWRITE_READONLY_FILE, target, MbIcon::Question,
                                     MbButtons::YesNoCancel, 0, OVERWRITE_READONLY_FILE_TEXT);
        if (answer == IDCANCEL)
            return FSD_CANCELLED;
        if (answer != IDYES)
            return FSD_SKIPPED;
        if (const int error = ClearReadOnly(target, node.mode))
            return Report(IDS_ATTRIBUTES_FAILED, target, error);
        return FSD_OK;
    }
    if (!sourceIsFolder) {
        const int answer =
            Ask(IDS_OVERWRITE_FILE, target, MbIcon::Question, MbButtons::YesNoCancel);
        if (answer == IDCANCEL)
            return FSD_CANCELLED;
        if (answer != IDYES)
            return FSD_SKIPPED;
    }
    return FSD_OK;
}

uint32_t CFileWork::ClearReadOnlyAsking(unsigned stringId, const std::string& path, mode_t* mode)
{
    if (path.empty())
        return FSD_INVALID_ARGUMENT;
    const int answer =
        Ask(stringId, path, MbIcon::Question, MbButtons::YesNoCancel, 0, RESET_READONLY_TEXT);
    if (answer == IDCANCEL)
        return FSD_CANCELLED;
    if (answer != IDYES)
        return FSD_SKIPPED;
    if (const int error = ClearReadOnly(path, *mode))
        return Report(IDS_ATTRIBUTES_FAILED, path, error);
    *mode |= S_IWUSR;
    return FSD_OK;
}

CFileWork::FolderWalk CFileWork::WalkFolder(const std::string& source, const std::string& target,
                                            const EntryWork& work)
{
    FolderWalk walk;
    std::vector<std::string> names;
    if (const int error = filecopy::ListFolder(source, names)) {
        walk.cancelled = Report(IDS_FILE_FAILED, source, error) == FSD_CANCELLED;
        walk.skipped = true;
    }
    for (const std::string& name : names) {
        if (walk.cancelled)
            break;
        if (m_ui.CancelRequested()) {
            walk.cancelled = true;
            break;
        }
        const std::string from = Join(source, name);
        const std::string to = Join(target, name);
        const filecopy::Node entry = Inspect(from);
        uint32_t status = FSD_OK;
        if (!entry.exists) {
            // The entry vanished after the folder was read.
            status = Ask(IDS_ITEM_MISSING, from, MbIcon::Question, MbButtons::OkCancel) == IDCANCEL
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

uint32_t CFileWork::CopyFolder(const std::string& source, const std::string& target)
{
    const Node folder = Inspect(source);
    if (!folder.exists)
        return FSD_NOT_FOUND;
    if (!folder.isFolder)
        return FSD_FILE_IN_THE_WAY;
    if (!Enter(folder))
        return Report(IDS_FILE_FAILED, source, ELOOP);
    m_ui.ItemStarted(DisplayPath(source));
    const mode_t mode = folder.mode;
    struct timespec times[2];
    const bool haveTimes = filecopy::GetTimes(source, times) == 0;

    const auto finish = [&](uint32_t status) {
        Leave(folder);
        return status;
    };
    const Node existing = Inspect(target);
    if (!existing.exists) {
        if (const int error = filecopy::MakeFolder(target))
            return finish(Report(IDS_CREATE_FOLDER_FAILED, target, error));
    } else if (!existing.isFolder) {
        return finish(Report(IDS_FILE_IN_THE_WAY, target, 0, FSD_FILE_IN_THE_WAY));
    } else if (IsReadOnly(existing)) {
        mode_t targetMode = existing.mode;
        if (const uint32_t status =
                ClearReadOnlyAsking(IDS_OVERWRITE_READONLY_FOLDER, target, &targetMode))
            return finish(status);
    }

    const FolderWalk walk =
        WalkFolder(source, target,
                   [this](const std::string& from, const std::string& to,
                          const filecopy::Node& entry) -> uint32_t {
                       if (entry.isFolder)
                           return CopyFolder(from, to);
                       m_ui.ItemStarted(DisplayPath(from));
                       uint32_t status = CheckCollision(to, false);
                       if (status == FSD_OK) {
                           if (const int error = filecopy::CopyFile(from, to, Progress()))
                               status = Report(IDS_FILE_FAILED, to, error);
                           else
                               m_ui.ItemDone();
                       }
                       return status;
                   });
    const bool cancelled = walk.cancelled;
    const bool skipped = walk.skipped;

    // The copy takes the permissions and times the source folder had when the work began,
    // after a Cancel too; the times last, as filling the folder changed them.
    uint32_t attributeStatus = FSD_OK;
    int error = filecopy::SetMode(target, mode);
    if (error == 0 && haveTimes)
        error = filecopy::SetTimes(target, times);
    if (error != 0)
        attributeStatus = Report(IDS_ATTRIBUTES_FAILED, target, error);
    m_ui.ItemDone();
    if (cancelled || attributeStatus == FSD_CANCELLED)
        return finish(FSD_CANCELLED);
    return finish(skipped ? uint32_t(FSD_SKIPPED) : attributeStatus);
}

uint32_t CFileWork::MoveFolder(const std::string& source, const std::string& target)
{
    const Node folder = Inspect(source);
    if (!folder.exists)
        return FSD_NOT_FOUND;
    if (!folder.isFolder)
        return FSD_FILE_IN_THE_WAY;
    if (!Enter(folder))
        return Report(IDS_FILE_FAILED, source, ELOOP);
    m_ui.ItemStarted(DisplayPath(source));
    const auto finish = [&](uint32_t status) {
        Leave(folder);
        return status;
    };
    mode_t mode = folder.mode;
    struct timespec times[2];
    const bool haveTimes = filecopy::GetTimes(source, times) == 0;
    if (IsReadOnly(folder)) {
        if (const uint32_t status = ClearReadOnlyAsking(IDS_MOVE_READONLY_FOLDER, source, &mode))
            return finish(status);
    }
    const Node existing = Inspect(target);
    if (existing.exists && !existing.isFolder)
        return finish(Report(IDS_FILE_IN_THE_WAY, target, 0, FSD_FILE_IN_THE_WAY));
    if (existing.exists && IsReadOnly(existing)) {
        mode_t targetMode = existing.mode;
        if (const uint32_t status =
                ClearReadOnlyAsking(IDS_OVERWRITE_READONLY_FOLDER, target, &targetMode))
            return finish(status);
    }
    if (!existing.exists) {
        if (const int error = filecopy::MakeFolder(target))
            return finish(Report(IDS_CREATE_FOLDER_FAILED, target, error));
    }

    const FolderWalk walk = WalkFolder(
        source, target,
        [this](const std::string& from, const std::string& to,
               const filecopy::Node& entry) -> uint32_t {
            if (entry.isFolder)
                return MoveFolder(from, to);
            m_ui.ItemStarted(DisplayPath(from));
            uint32_t status = CheckCollision(to, false);
            if (status == FSD_OK && IsReadOnly(entry)) {
                const int answer =
                    Ask(IDS_MOVE_READONLY_FILE, from, MbIcon::Question, MbButtons::YesNoCancel);
                status = answer == IDCANCEL ? FSD_CANCELLED
                         : answer == IDYES  ? FSD_OK
                                            : FSD_SKIPPED;
            }
            if (status == FSD_OK) {
                const bool replacing = Inspect(to).exists;
                if (const int error = filecopy::MoveFile(from, to, Progress()))
                    status =
                        Report(replacing ? IDS_OVERWRITE_FAILED : IDS_FILE_FAILED, from, error);
                else
                    m_ui.ItemDone();
            }
            return status;
        });
    const bool cancelled = walk.cancelled;
    const bool skipped = walk.skipped;

    uint32_t status = FSD_OK;
    bool removalFailed = false;
    if (!cancelled && !skipped) {
        if (const int error = filecopy::RemoveFolder(source)) {
            status = Report(IDS_REMOVE_MOVED_FOLDER_FAILED, source, error);
            removalFailed = true;
        }
    }
    if (!removalFailed) {
        int error = filecopy::SetMode(target, mode);
        if (error == 0 && haveTimes)
            error = filecopy::SetTimes(target, times);
        if (error != 0)
            status = Report(IDS_ATTRIBUTES_FAILED, target, error);
    }
    m_ui.ItemDone();
    if (cancelled || status == FSD_CANCELLED)
        return finish(FSD_CANCELLED);
    return finish(skipped ? uint32_t(FSD_SKIPPED) : status);
}

uint32_t CFileWork::RecursiveDelete(const std::string& given)
{
    std::string path = given;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return FSD_INVALID_ARGUMENT;
    Node node = Inspect(path);
    if (!node.exists) {
        Ask(IDS_NOT_FOUND, path, MbIcon::Stop, MbButtons::Ok, 0, NOT_FOUND_TEXT);
        return FSD_NOT_FOUND;
    }
    m_ui.ItemStarted(DisplayPath(path));
    if (IsReadOnly(node)) {
        const int answer = Ask(IDS_DELETE_READONLY, path, MbIcon::Question, MbButtons::YesNoCancel);
        if (answer == IDCANCEL)
            return FSD_CANCELLED;
        if (answer != IDYES)
            return FSD_SKIPPED;
        if (const int error = ClearReadOnly(path, node.mode))
            return Report(IDS_ATTRIBUTES_FAILED, path, error, FSD_ITEM_FAILED, MbIcon::Stop);
    }
    if (!node.isFolder) {
        if (const int error = filecopy::RemoveFile(path))
            return Report(IDS_DELETE_FILE_FAILED, path, error);
        m_ui.ItemDone();
        return FSD_OK;
    }
    if (!Enter(node))
        return Report(IDS_DELETE_FOLDER_FAILED, path, ELOOP);
    const auto finish = [&](uint32_t status) {
        Leave(node);
        return status;
    };
    bool skipped = false;
    std::vector<std::string> names;
    if (const int error = filecopy::ListFolder(path, names)) {
        if (Report(IDS_DELETE_FOLDER_FAILED, path, error) == FSD_CANCELLED)
            return finish(FSD_CANCELLED);
        return finish(FSD_SKIPPED);
    }
    for (const std::string& name : names) {
        if (m_ui.CancelRequested())
            return finish(FSD_CANCELLED);
        const std::string entryPath = Join(path, name);
        const Node entry = Inspect(entryPath);
        if (!entry.exists)
            continue;  // gone already, which is what was asked
        if (entry.isFolder) {
            const uint32_t status = RecursiveDelete(entryPath);
            if (status == FSD_CANCELLED)
                return finish(FSD_CANCELLED);
            if (status != FSD_OK)
                skipped = true;
            continue;
        }
        m_ui.ItemStarted(DisplayPath(entryPath));
        if (IsReadOnly(entry)) {
            const int answer =
                Ask(IDS_DELETE_READONLY, entryPath, MbIcon::Question, MbButtons::YesNoCancel);
            if (answer == IDCANCEL)
                return finish(FSD_CANCELLED);
            if (answer != IDYES) {
                skipped = true;
                continue;
            }
            if (const int error = ClearReadOnly(entryPath, entry.mode)) {
                if (Report(IDS_ATTRIBUTES_FAILED, entryPath, error, FSD_ITEM_FAILED,
                           MbIcon::Stop) == FSD_CANCELLED)
                    return finish(FSD_CANCELLED);
                skipped = true;
                continue;
            }
        }
        if (const int error = filecopy::RemoveFile(entryPath)) {
            if (Report(IDS_FILE_FAILED, entryPath, error) == FSD_CANCELLED)
                return finish(FSD_CANCELLED);
            skipped = true;
            continue;
        }
        m_ui.ItemDone();
    }
    if (skipped)
        return finish(FSD_SKIPPED);
    if (const int error = filecopy::RemoveFolder(path))
        return finish(Report(IDS_DELETE_FOLDER_FAILED, path, error));
    m_ui.ItemDone();
    return finish(FSD_OK);
}

uint32_t CFileWork::DeleteItems(const std::string& folder, const QStringList& names)
{
    m_deleted.clear();
    if (names.isEmpty())
        return FSD_OK;
    if (Ask(IDS_DELETE_ITEMS, std::string(), MbIcon::Question, MbButtons::YesNo) != IDYES)
        return FSD_OK;
    bool skipped = false;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString& name = names[i];
        if (name == u"..")
            continue;
        if (m_ui.CancelRequested())
            return FSD_CANCELLED;
        const std::string path = Join(folder, name);
        Node node = Inspect(path);
        if (!node.exists) {
            if (Ask(IDS_ITEM_MISSING, path, MbIcon::Question, MbButtons::OkCancel) == IDCANCEL)
                return FSD_CANCELLED;
            skipped = true;
            continue;
        }
        if (IsReadOnly(node)) {
            const int answer =
                Ask(IDS_DELETE_READONLY, path, MbIcon::Question, MbButtons::YesNoCancel);
            if (answer == IDCANCEL)
                return FSD_CANCELLED;
            if (answer != IDYES) {
                skipped = true;
                continue;
            }
            if (const int error = ClearReadOnly(path, node.mode)) {
                if (Ask(IDS_ATTRIBUTES_NOT_CHANGED, path, MbIcon::None, MbButtons::OkCancel,
                        error) == IDCANCEL)
                    return FSD_CANCELLED;
                skipped = true;
                continue;
            }
        }
        if (node.isFolder) {
            const uint32_t status = RecursiveDelete(path);
            if (status == FSD_CANCELLED)
                return FSD_CANCELLED;
            if (status == FSD_OK)
                m_deleted.append(name);
            else
                skipped = true;
            continue;
        }
        m_ui.ItemStarted(DisplayPath(path));
        if (const int error = filecopy::RemoveFile(path)) {
            if (Ask(IDS_DELETE_FILE_FAILED, path, MbIcon::None, MbButtons::OkCancel, error) ==
                IDCANCEL)
                return FSD_CANCELLED;
            skipped = true;
            continue;
        }
        m_ui.ItemDone();
        m_deleted.append(name);
    }
    if (skipped) {
        Ask(IDS_SKIPPED_SOME, std::string(), MbIcon::Exclamation, MbButtons::Ok);
        return FSD_SKIPPED;
    }
    return FSD_OK;
}
