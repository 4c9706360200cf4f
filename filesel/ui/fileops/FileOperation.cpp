// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/fileops/FileOperation.h"

#include "filesel/fileops/FilePath.h"
#include "filesel/ui/fileops/FileWorkRunner.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/Dialog.h"
#include "res/ResourceIds.h"

#include <QApplication>

#include <cerrno>

using filecopy::Inspect;

namespace {

// Carries out file commands: copy and cut to a clipboard of its own, paste, delete, undo of a
// delete, new folder and rename. Copy and Cut only note the names and their folder, which Paste
// reads later. Pastes and deletes go through RunWork, in the calling thread or by way of
// CFileWorkRunner, and their results reach the members only after it returns. m_trashed holds what
// UndoDelete can bring back; starting another paste, delete, new folder or rename drops it.
constexpr int LAST_NEW_FOLDER_NUMBER = 4095;

// The characters a typed name may not hold; "\" stands with "/" so that paths still read the
// way people type them.
constexpr QStringView BAD_NAME_CHARACTERS = u"\\/:*?\"<>|";

// Strips spaces and tabs from both ends and keeps those inside: " a b " gives "a b". Text of
// blanks alone gives an empty string, which RenameFolder answers with EditAgain.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

std::string NativeFolder(const QString& folder)
{
    return NativePath(WithoutTrailingSeparator(folder));
}

}  // namespace

// Without a QApplication instance the cast gives null, and the work then runs in the calling
// thread.
CFSDFileOperation::CFSDFileOperation(QWidget* parent)
    : m_parent(parent), m_boxes(parent),
      m_threading(qobject_cast<QApplication*>(QCoreApplication::instance())
                      ? Threading::Worker
                      : Threading::CallingThread),
      m_progressDelayMs(CFileWorkRunner::PROGRESS_DELAY_MS)
{
}

CFSDFileOperation::~CFSDFileOperation() = default;

void CFSDFileOperation::SetUi(IFileOperationUi* ui)
{
    m_ui = ui;
}

IFileOperationUi& CFSDFileOperation::Ui()
{
    // Falls back on the built-in boxes, so callers need no null check when SetUi was not called or
    // was given null.
    return m_ui ? *m_ui : m_boxes;
}

// Builds one message and returns the answer of the user interface. The error is an errno value; 0
// means there is no reason to add.
int CFSDFileOperation::Tell(unsigned stringId, const QString& path, MbIcon icon, MbButtons buttons,
                            int error)
{
    FileMessage message;
    message.stringId = stringId;
    message.path = path;
    if (error != 0)
        message.reason = QString::fromLocal8Bit(filecopy::ErrorText(error));
    message.icon = icon;
    message.buttons = buttons;
    return Ui().Ask(message);
}

// The work gets its user interface as an argument and must use that one, so the same function
// serves both ways of running. Callers pass lambdas that capture their locals by reference, so the
// work must be over when this returns.
uint32_t CFSDFileOperation::RunWork(const std::function<uint32_t(IFileOperationUi&)>& work)
{
    if (m_threading == Threading::CallingThread)
        return work(Ui());
    return CFileWorkRunner::Run(m_parent, Ui(), work, m_progressDelayMs);
}

// Replaces the clipboard with those names that exist now; empty names, ".." and missing items are
// dropped. For "..", "a" and a vanished "b" it holds and returns just "a". When none is left the
// clipboard is empty, not what it was before.
QStringList CFSDFileOperation::Take(int mode, const QString& folder, const QStringList& names)
{
    ClearClipboard();
    m_sourceFolder = WithTrailingSeparator(folder);
    m_mode = mode;
    for (const QString& name : names) {
        if (name.isEmpty() || name == u"..")
            continue;
        const filecopy::Node node = Inspect(NativePath(JoinPath(folder, name)));
        if (!node.exists)
            continue;
        m_names.append(name);
        if (node.isFolder)
            m_holdsFolder = true;
    }
    return m_names;
}

QStringList CFSDFileOperation::Copy(const QString& folder, const QStringList& names)
{
    return Take(MODE_COPY, folder, names);
}

QStringList CFSDFileOperation::Cut(const QString& folder, const QStringList& names)
{
    return Take(MODE_CUT, folder, names);
}

void CFSDFileOperation::ClearClipboard()
{
    // The empty name list is what marks the clipboard as empty; the mode merely goes back to
    // copying.
    m_mode = MODE_COPY;
    m_holdsFolder = false;
    m_sourceFolder.clear();
    m_names.clear();
}

uint32_t CFSDFileOperation::Paste(const QString& targetFolder)
{
    // The results of earlier commands are dropped first, even when the call then ends without
    // pasting anything.
    m_pasted.clear();
    m_trashed.clear();
    if (targetFolder.isEmpty())
        return FSD_INVALID_ARGUMENT;
    if (m_names.isEmpty())
        return FSD_OK;
    // The work may run on a worker, which reads no resources: the copy name patterns are
    // read here.
    CFileWork::CopyNames copyNames{
        LoadResString(IDS_COPY_NAME, QStringLiteral("Copy - %s")),
        LoadResString(IDS_COPY_NAME_NUMBERED, QStringLiteral("Copy(%s)-%s"))};
    const CFileWork::Mode mode = m_mode == MODE_CUT ? CFileWork::Mode::Cut : CFileWork::Mode::Copy;
    const std::string source = NativeFolder(m_sourceFolder);
    const std::string target = NativeFolder(targetFolder);
    // The lambda works on local copies and fills a local list, so it touches no member of this
    // object while it may be running on a worker.
    const QStringList names = m_names;
    const bool holdsFolder = m_holdsFolder;
    QStringList pasted;
    const uint32_t status = RunWork([&](IFileOperationUi& ui) {
        CFileWork work(ui, copyNames);
        const uint32_t result = work.Paste(mode, holdsFolder, source, names, target);
        pasted = work.Pasted();
        return result;
    });
    m_pasted = pasted;
    // A cut serves for one paste, whatever its status: after a failed or cancelled one the names
    // must be cut again. Copied names stay and can be pasted repeatedly.
    if (m_mode == MODE_CUT)
        ClearClipboard();
    return status;
}

void CFSDFileOperation::SetRemoval(CFileWork::Removal removal, filetrash::Places places)
{
    m_removal = removal;
    m_places = std::move(places);
}

uint32_t CFSDFileOperation::DeleteItems(const QString& folder, const QStringList& names)
{
    m_deleted.clear();
    m_trashed.clear();
    const std::string native = NativeFolder(folder);
    QStringList deleted;
    std::vector<filetrash::Trashed> trashed;
    const uint32_t status = RunWork([&](IFileOperationUi& ui) {
        CFileWork work(ui, {});
        // Read from the members while the work runs, so SetRemoval must not be called until
        // RunWork has returned.
        work.SetRemoval(m_removal, m_places);
        const uint32_t result = work.DeleteItems(native, names);
        deleted = work.Deleted();
        // Collected whatever the result, so that what was trashed before a failure stays open to
        // UndoDelete.
        trashed = work.TrashedItems();
        return result;
    });
    m_deleted = deleted;
    m_trashed = std::move(trashed);
    return status;
}

QStringList CFSDFileOperation::UndoDelete()
{
    QStringList restored;
    std::vector<filetrash::Trashed> items;
    // Empties m_trashed before restoring, so a second call finds nothing. An item that cannot be
    // restored is reported and left out of the returned paths, and is not tried again.
    items.swap(m_trashed);
    // The last one trashed goes back first, so that an item and a folder it was in come back
    // in the order they went.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // The root already ends in a slash: "/" and "a" give "/a", while "/home" and "a" give
        // "/home/a".
        const QString path = DisplayPath(it->folder == "/" ? "/" + it->original
                                                           : it->folder + "/" + it->original);
        if (const int error = filetrash::Restore(*it); error != 0) {
            Tell(IDS_UNDO_FAILED, path, MbIcon::Stop, MbButtons::Ok, error);
            continue;
        }
        restored << path;
    }
    return restored;
}

// Asks no question of its own and does not pass on the mode chosen with SetRemoval. The lists of
// deleted and trashed items stay as they were.
uint32_t CFSDFileOperation::RecursiveDelete(const QString& path)
{
    const std::string native = NativePath(path);
    return RunWork([&](IFileOperationUi& ui) { return CFileWork(ui, {}).RecursiveDelete(native); });
}

// Deletes one folder after a question, and records in the result how far it got: asked, confirmed,
// removed. An empty path and the root are turned down before the question, with asked still at its
// initial value.
CFSDFileOperation::FolderDeleteResult CFSDFileOperation::DeleteFolder(const QString& path)
{
    FolderDeleteResult result;
    const QString folder = WithoutTrailingSeparator(path);
    if (folder.isEmpty() || folder == u"/") {
        result.status = FSD_INVALID_ARGUMENT;
        return result;
    }
    result.asked = true;
    m_trashed.clear();
    const bool trash = m_removal == CFileWork::Removal::Trash;
    if (Tell(trash ? IDS_TRASH_FOLDER : IDS_DELETE_FOLDER, folder, MbIcon::Question,
             MbButtons::YesNo) != IDYES) {
        result.status = FSD_SKIPPED;
        return result;
    }
    result.confirmed = true;
    const std::string native = NativePath(folder);
    std::vector<filetrash::Trashed> trashed;
    result.status = RunWork([&](IFileOperationUi& ui) {
        CFileWork work(ui, {});
        work.SetRemoval(m_removal, m_places);
        const uint32_t status = work.RemovePath(native);
        trashed = work.TrashedItems();
        return status;
    });
    m_trashed = std::move(trashed);
    // Here the user has already said yes, so a skip concerns something met during the work. A
    // cancel gets no message, since it was the user's own choice.
    if (result.status == FSD_SKIPPED)
        Tell(IDS_SKIPPED_SOME, QString(), MbIcon::Exclamation, MbButtons::Ok);
    else if (result.status != FSD_OK && result.status != FSD_CANCELLED)
        Tell(IDS_FOLDER_NOT_DELETED, folder, MbIcon::Stop, MbButtons::Ok);
    // Looks at the disk instead of trusting the status, so the caller learns whether the folder is
    // really gone.
    result.removed = !Inspect(NativePath(folder)).exists;
    return result;
}

CFSDFileOperation::NewFolderResult CFSDFileOperation::NewFolder(const QString& parent)
{
    NewFolderResult result;
    m_trashed.clear();
    // Takes the lowest free number: with the default pattern, when NewFolder(1) and NewFolder(3)
    // exist, the new one is NewFolder(2). When all numbers up to the limit are taken, the user is
    // told and no name is returned.
    for (int number = 1; number <= LAST_NEW_FOLDER_NUMBER; ++number) {
        const QString name = CTextFormat::Format(
            LoadResString(IDS_NEW_FOLDER_NAME, QStringLiteral("NewFolder(%d)")), {number});
        const QString path = JoinPath(parent, name);
        const std::string native = NativePath(path);
        if (Inspect(native).exists)
            continue;
        const int error = filecopy::MakeFolder(native);
        if (error == EEXIST)
            continue;  // made by someone else since the look
        if (error != 0) {
            Tell(IDS_NEW_FOLDER_FAILED, path, MbIcon::Stop, MbButtons::Ok, error);
            result.status = FSD_ITEM_FAILED;
            return result;
        }
        result.name = name;
        return result;
    }
    Tell(IDS_NO_MORE_FOLDERS, QString(), MbIcon::Exclamation, MbButtons::Ok);
    result.status = FSD_NO_COPY_NAME;
    return result;
}

// Turns the text of a label edit into a rename. EditAgain stands for a name the user can correct
// (empty, a forbidden character, already taken), Failed for a rename that cannot be done, and
// Accepted comes with the path now valid.
CFSDFileOperation::RenameResult CFSDFileOperation::RenameFolder(const QString& oldPath,
                                                                const QString& newText)
{
    RenameResult result;
    // Null differs from empty: it returns the default result, with no message and with the undo
    // list kept.
    if (newText.isNull())
        return result;
    m_trashed.clear();
    const QString old = WithoutTrailingSeparator(oldPath);
    if (old.isEmpty() || old == u"/") {
        Tell(IDS_RENAME_FAILED, old, MbIcon::Stop, MbButtons::Ok);
        result.outcome = RenameOutcome::Failed;
        return result;
    }
    const QString name = TrimBlanks(newText);
    if (name.isEmpty()) {
        result.outcome = RenameOutcome::EditAgain;
        return result;
    }
    // Names differ by letter case on this system, so only the very same name changes
    // nothing; another case is a rename like any other.
    if (name == LastComponent(old)) {
        result.outcome = RenameOutcome::Accepted;
        result.newPath = old;
        return result;
    }
    for (QChar c : name) {
        if (BAD_NAME_CHARACTERS.contains(c)) {
            Tell(IDS_BAD_CHARACTERS, QString(), MbIcon::Stop, MbButtons::Ok);
            result.outcome = RenameOutcome::EditAgain;
            return result;
        }
    }
    const QString newPath = JoinPath(ParentFolder(old), name);
    // The rename itself refuses an existing target with EEXIST, so nothing is checked beforehand
    // and no item made in between can be overwritten.
    const int error = filecopy::RenameNoReplace(NativePath(old), NativePath(newPath));
    if (error == EEXIST) {
        // This look only picks the wording of the message; the rename has already been refused.
        const bool folder = Inspect(NativePath(newPath)).isFolder;
        Tell(folder ? IDS_SAME_NAME_FOLDER : IDS_SAME_NAME_FILE, QString(), MbIcon::Stop,
             MbButtons::Ok);
        result.outcome = RenameOutcome::EditAgain;
        return result;
    }
    if (error != 0) {
        Tell(IDS_RENAME_FAILED, newPath, MbIcon::Stop, MbButtons::Ok, error);
        result.outcome = RenameOutcome::Failed;
        return result;
    }
    result.outcome = RenameOutcome::Accepted;
    result.newPath = newPath;
    return result;
}
