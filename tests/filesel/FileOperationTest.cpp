// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileTreeFixture.h"
#include "res/ResourceIds.h"

#include "filesel/ui/fileops/FileProgressDlg.h"

#include "platform/ui/MessageBox.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Strings = std::vector<std::string>;

// The tests share one pattern: they build a small tree, script an answer for each message box in
// m_ui, run one operation and compare its status, the boxes asked and the tree left on disk.
// Tree() writes an entry as "d path", "f path=content" or "l path->target", relative to the folder
// it is given. An answer has to be scripted before the operation that raises its box.
class FileOperationTest : public FileTreeFixture
{
};

TEST_F(FileOperationTest, CopiesIntoTheSameFolderTakeTheNextFreeCopyName)
{
    Write("song.wav", "abc");
    ASSERT_EQ(m_operation.Copy(Q(""), {QStringLiteral("song.wav")}).size(), 1);
    for (int round = 0; round < 3; ++round)
        ASSERT_EQ(m_operation.Paste(Q("")), FSD_OK);
    // The first paste yields a name without a number and counting starts at 2, so the third paste
    // ends at 3. PastedNames() holds the result of the last paste alone, not of all three.
    EXPECT_THAT(m_operation.PastedNames(), ElementsAre(QStringLiteral("Copy(3)-song.wav")));
    EXPECT_THAT(Tree(), ElementsAre("f Copy - song.wav=abc", "f Copy(2)-song.wav=abc",
                                    "f Copy(3)-song.wav=abc", "f song.wav=abc"));
    EXPECT_THAT(m_ui.Ids(), IsEmpty());
    // A copy stays on the clipboard for further pastes.
    EXPECT_TRUE(m_operation.HasClipboard());
}

TEST_F(FileOperationTest, AFolderCopiedIntoItsOwnFolderIsCopiedWhole)
{
    Folder("a");
    Folder("a/b");
    Write("a/b/x", "1");
    // The link leads back to the folder that holds both the source and its copy. It has to be
    // copied as a link with its target text unchanged; following it would draw the growing copy
    // into itself.
    Link("a/up", "..");
    m_operation.Copy(Q(""), {QStringLiteral("a")});
    ASSERT_EQ(m_operation.Paste(Q("")), FSD_OK);
    EXPECT_THAT(m_operation.PastedNames(), ElementsAre(QStringLiteral("Copy - a")));
    // Listings are relative to the folder asked for, so the two trees compare equal although their
    // top folders have different names.
    EXPECT_EQ(Tree("Copy - a"), Tree("a"));
    EXPECT_THAT(Tree("Copy - a"), ElementsAre("d b", "f b/x=1", "l up->.."));
}

TEST_F(FileOperationTest, CutAndPasteIntoTheSameFolderChangesNothing)
{
    Write("a.wav", "a");
    Folder("f");
    const Strings before = Tree();
    m_operation.Cut(Q(""), {QStringLiteral("a.wav"), QStringLiteral("f")});
    // The extra slash spells the source folder in another way, so the same-folder case must be
    // recognised even when the two path texts differ.
    EXPECT_EQ(m_operation.Paste(Q("") + u'/'), FSD_OK);
    EXPECT_EQ(Tree(), before);
    // A cut is used up by its paste even when nothing had to move, unlike a copy, which stays for
    // further pastes.
    EXPECT_FALSE(m_operation.HasClipboard());
    EXPECT_THAT(m_ui.Ids(), IsEmpty());
}

TEST_F(FileOperationTest, AFolderIsNeverPastedIntoItsOwnSubfolder)
{
    Folder("a");
    Folder("a/sub");
    Write("a/sub/x", "1");
    // This link reaches the subfolder by a path that does not begin with "a", so comparing path
    // prefixes would not be enough to refuse the paste.
    Link("via", "a/sub");
    const Strings before = Tree();
    for (const bool cut : {true, false}) {
        // The folder itself, a folder below it and a link to that folder are all refused alike,
        // for a cut as well as for a copy.
        for (const char* target : {"a/sub", "a", "via"}) {
            m_ui.Clear();
            m_ui.Answer(IDS_INTO_SUBFOLDER, IDOK);
            if (cut)
                m_operation.Cut(Q(""), {QStringLiteral("a")});
            else
                m_operation.Copy(Q(""), {QStringLiteral("a")});
            EXPECT_EQ(m_operation.Paste(Q(target)), FSD_INVALID_ARGUMENT) << target;
            // The expected ids are written as numbers while the answers use the constants, so a
            // changed resource number shows up here.
            EXPECT_THAT(m_ui.Ids(), ElementsAre(30508u)) << target;
            EXPECT_THAT(m_operation.PastedNames(), IsEmpty());
        }
    }
    // Checked once after all six refused pastes, two modes times three targets, so a stray change
    // left by one of them is still caught.
    EXPECT_EQ(Tree(), before);
}

TEST_F(FileOperationTest, AReadOnlyTargetIsReplacedOnlyAfterYes)
{
    Folder("from");
    Folder("to");
    Write("from/a.wav", "new");
    Write("to/a.wav", "old");
    ReadOnly("to/a.wav");
    // This one Copy serves both pastes below, since even a paste that ended in a skip leaves a
    // copied selection in place.
    m_operation.Copy(Q("from"), {QStringLiteral("a.wav")});

    m_ui.Answer(IDS_OVERWRITE_READONLY_FILE, IDNO);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("to")), FSD_SKIPPED);
    // The read-only question stands in for the ordinary overwrite question rather than following
    // it; the second box is the closing report that something was skipped.
    EXPECT_THAT(m_ui.Ids(), ElementsAre(44350u, 30401u));
    // The box names the file that would be lost, which is the one in the target folder.
    EXPECT_EQ(m_ui.AskedBoxes()[0].path, Q("to/a.wav"));
    EXPECT_EQ(Read("to/a.wav"), "old");
    EXPECT_EQ(Read("from/a.wav"), "new");

    m_ui.Clear();
    m_ui.Answer(IDS_OVERWRITE_READONLY_FILE, IDYES);
    EXPECT_EQ(m_operation.Paste(Q("to")), FSD_OK);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(44350u));
    EXPECT_EQ(Read("to/a.wav"), "new");
    EXPECT_THAT(m_operation.PastedNames(), ElementsAre(QStringLiteral("a.wav")));
}

TEST_F(FileOperationTest, AnExistingFileIsOverwrittenOnlyAfterYes)
{
    Folder("from");
    Folder("to");
    Write("from/a", "new");
    Write("from/b", "new");
    Write("to/a", "old");
    Folder("to/b");
    // The two items meet different conflicts: a meets a file, which can be replaced after a Yes,
    // while b meets a folder, which a file cannot replace, so that box is only acknowledged.
    m_operation.Cut(Q("from"), {QStringLiteral("a"), QStringLiteral("b")});
    m_ui.Answer(IDS_OVERWRITE_FILE, IDNO);
    m_ui.Answer(IDS_FOLDER_IN_THE_WAY, IDOK);  // a folder stands where b was to go
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("to")), FSD_SKIPPED);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30333u, 30364u, 30401u));
    EXPECT_THAT(Tree(), ElementsAre("d from", "f from/a=new", "f from/b=new", "d to", "f to/a=old",
                                    "d to/b"));
    // The cut is spent although neither item moved, so another attempt needs a new Cut.
    EXPECT_FALSE(m_operation.HasClipboard());
}

TEST_F(FileOperationTest, AMovedFolderKeepsWhatWasSkippedInItsSource)
{
    Folder("src");
    Folder("src/inner");
    Write("src/inner/keep.wav", "k");
    Write("src/inner/go.wav", "g");
    Write("src/top.wav", "t");
    ReadOnly("src/inner/keep.wav");
    Folder("dst");
    m_operation.Cut(Q(""), {QStringLiteral("src")});
    // Only keep.wav is read-only, so it is the one file asked about. The No keeps it in place,
    // together with the folders src and src/inner that lead to it, while go.wav and top.wav still
    // move.
    m_ui.Answer(IDS_MOVE_READONLY_FILE, IDNO);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_SKIPPED);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30358u, 30401u));
    EXPECT_EQ(m_ui.AskedBoxes()[0].path, Q("src/inner/keep.wav"));
    EXPECT_THAT(Tree(), ElementsAre("d dst", "d dst/src", "d dst/src/inner",
                                    "f dst/src/inner/go.wav=g", "f dst/src/top.wav=t", "d src",
                                    "d src/inner", "f src/inner/keep.wav=k"));
    // The folder counts as pasted even though a part of it stayed behind in the source.
    EXPECT_THAT(m_operation.PastedNames(), ElementsAre(QStringLiteral("src")));
}

TEST_F(FileOperationTest, AMoveWithinOneFileSystemKeepsEverything)
{
    Folder("src");
    Folder("src/d");
    Write("src/d/x", "1");
    // A link to the file system root makes any attempt to walk through links during the move
    // obvious.
    Link("src/l", "/");
    ::chmod(P("src/d").c_str(), 0700);
    struct stat before;
    // The inode number is read before the move because the old path is gone afterwards. A copy
    // made beside the original would have a different number, so an equal one proves a rename.
    ASSERT_EQ(::stat(P("src/d/x").c_str(), &before), 0);
    Folder("dst");
    m_operation.Cut(Q(""), {QStringLiteral("src")});
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_OK);
    EXPECT_THAT(Tree(), ElementsAre("d dst", "d dst/src", "d dst/src/d", "f dst/src/d/x=1",
                                    "l dst/src/l->/"));
    struct stat after;
    ASSERT_EQ(::stat(P("dst/src/d/x").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a move on one file system is a rename";
    ASSERT_EQ(::stat(P("dst/src/d").c_str(), &after), 0);
    // The mask drops the file type bits from st_mode and leaves the permission, set-id and sticky
    // bits.
    EXPECT_EQ(after.st_mode & 07777, 0700u);
}

TEST_F(FileOperationTest, CancelInARecursiveCopyStopsAtOnce)
{
    Folder("src");
    for (const char* name : {"a", "b", "c"}) {
        Folder(std::string("src/") + name);
        Write(std::string("src/") + name + "/1", name);
        Write(std::string("src/") + name + "/2", name);
    }
    Write("src/z", "z");
    Folder("dst");
    Folder("dst/src");
    Folder("dst/src/b");
    // The only file conflict lies in the middle of the tree. Folder a and b/1 are finished before
    // the question about b/2, while c and z come after it, so the result shows exactly where the
    // Cancel took effect.
    Write("dst/src/b/2", "old");
    m_operation.Copy(Q(""), {QStringLiteral("src")});
    m_ui.Answer(IDS_FOLDER_EXISTS, IDYES);
    m_ui.Answer(IDS_OVERWRITE_FILE, IDCANCEL);
    m_ui.Answer(IDS_COPY_STOPPED, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_CANCELLED);
    // No IDS_SKIPPED_SOME after a Cancel, and nothing after b/2 was touched; the user is told that
    // the copy is a part, which keeps its own times instead of the source's.
    EXPECT_THAT(m_ui.Ids(), ElementsAre(unsigned(IDS_FOLDER_EXISTS), 30333u, 44375u));
    // The third box is the report of the stopped copy, and it names the target folder that is now
    // incomplete.
    EXPECT_EQ(m_ui.AskedBoxes()[2].path, Q("dst/src"));
    EXPECT_THAT(Tree("dst"), ElementsAre("d src", "d src/a", "f src/a/1=a", "f src/a/2=a",
                                         "d src/b", "f src/b/1=b", "f src/b/2=old"));
    // An incomplete folder is still listed as pasted, because it exists in the target.
    EXPECT_THAT(m_operation.PastedNames(), ElementsAre(QStringLiteral("src")));
}

TEST_F(FileOperationTest, AFolderPastedOntoOneOfItsNameIsMergedKeptBesideOrSkipped)
{
    // One row holds the answer to the question about the existing folder, the tree expected in dst
    // and the status expected from Paste.
    struct Case
    {
        int answer;
        Strings target;
        uint32_t status;
    };
    // Yes merges: a is replaced, b is added and keep stays. No puts the whole folder beside the
    // old one under a copy name. Cancel gives up this one item and ends as skipped, not as
    // cancelled, unlike a Cancel given to the overwrite question.
    const Case cases[] = {
        {IDYES, {"d songs", "f songs/a=new", "f songs/b=b", "f songs/keep=k"}, FSD_OK},
        {IDNO,
         {"d Copy - songs", "f Copy - songs/a=new", "f Copy - songs/b=b", "d songs", "f songs/a=old",
          "f songs/keep=k"},
         FSD_OK},
        {IDCANCEL, {"d songs", "f songs/a=old", "f songs/keep=k"}, FSD_SKIPPED},
    };
    for (const bool cut : {false, true}) {
        for (const Case& c : cases) {
            // Both loops share the checks below, so the trace tells which mode and answer a
            // failure belongs to.
            SCOPED_TRACE(std::string(cut ? "move " : "copy ") + std::to_string(c.answer));
            Folder("src");
            Folder("src/songs");
            Write("src/songs/a", "new");
            Write("src/songs/b", "b");
            Folder("dst");
            Folder("dst/songs");
            Write("dst/songs/a", "old");
            Write("dst/songs/keep", "k");
            m_ui.Clear();
            m_ui.Answer(IDS_FOLDER_EXISTS, c.answer);
            // Merging still asks about each file of the same name.
            if (c.answer == IDYES)
                m_ui.Answer(IDS_OVERWRITE_FILE, IDYES);
            // The closing report is scripted only for the row that skips; the other rows finish
            // without one.
            if (c.status == FSD_SKIPPED)
                m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
            if (cut)
                m_operation.Cut(Q("src"), {QStringLiteral("songs")});
            else
                m_operation.Copy(Q("src"), {QStringLiteral("songs")});
            EXPECT_EQ(m_operation.Paste(Q("dst")), c.status);
            EXPECT_EQ(Tree("dst"), c.target);
            EXPECT_EQ(m_ui.AskedBoxes().at(0).path, Q("dst/songs"));
            // The source stays after a copy and after a skipped move.
            EXPECT_EQ(Exists("src/songs/b"), !cut || c.status == FSD_SKIPPED);
            // Each round needs an empty root. A "Copy - songs" left from the copy round, for
            // instance, would push the move round on to the next free copy name.
            RemoveBelow(m_root);
        }
    }
}

TEST_F(FileOperationTest, CancelInARecursiveDeleteLeavesTheRest)
{
    Folder("t");
    Folder("t/a");
    Write("t/a/1", "1");
    Write("t/b", "b");
    ReadOnly("t/b");
    Write("t/c", "c");
    // The folder t/a comes first and is already gone when the read-only b raises its question.
    // Cancel does not bring it back; it only keeps b and the untouched c, and no closing report
    // follows.
    m_ui.Answer(IDS_DELETE_READONLY, IDCANCEL);
    EXPECT_EQ(m_operation.RecursiveDelete(Q("t")), FSD_CANCELLED);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30327u));
    EXPECT_THAT(Tree(), ElementsAre("d t", "f t/b=b", "f t/c=c"));
}

TEST_F(FileOperationTest, CancelOnTheProgressDialogStopsAtTheNextItem)
{
    Folder("src");
    for (const char* name : {"1", "2", "3", "4"})
        Write(std::string("src/") + name, name);
    Folder("dst");
    Write("dst/2", "old");
    // Without a delay the progress dialog is already on screen when the question about 2 opens,
    // and the handler below only presses Cancel on a visible dialog.
    m_operation.SetProgressDelay(0);
    m_operation.Copy(Q("src"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4")});
    // A failing ASSERT inside the handler leaves only the handler, not the test, and no dialog at
    // all would pass through it silently. This flag proves that the button really was pressed.
    bool pressed = false;
    // The handler runs while the box is being asked, before the scripted Yes reaches the work, so
    // both the Cancel and the Yes are in effect when the copy goes on.
    m_ui.onAsk = [&](const FileMessage&) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CFileProgressDlg*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            // The dialog's controls carry their numeric id as object name, which is how a button
            // or label is found without access to the dialog's members.
            auto* cancel =
                dialog->findChild<QAbstractButton*>(QString::number(CFileProgressDlg::IDC_CANCEL));
            ASSERT_NE(cancel, nullptr);
            // A picture of the dialog is saved only when the environment variable names a folder;
            // an ordinary run writes nothing.
            const QString shots = qEnvironmentVariable("TAVREL_DIALOG_SHOTS");
            if (!shots.isEmpty())
                dialog->grab().save(shots + QStringLiteral("/file-progress.png"));
            cancel->click();
            pressed = true;
        }
    };
    // The person presses Cancel while the question about 2 is open and then says Yes: the
    // copy of 2 stops at once and leaves the old 2, and 3 and 4 are not started.
    m_ui.Answer(IDS_OVERWRITE_FILE, IDYES);
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_CANCELLED);
    EXPECT_TRUE(pressed);
    EXPECT_THAT(Tree("dst"), ElementsAre("f 1=1", "f 2=old"));
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30333u));
    // The file 2 was answered with Yes but not replaced, so it must not be counted among the
    // pasted names.
    EXPECT_THAT(m_operation.PastedNames(), ElementsAre(QStringLiteral("1")));
}

// Keeps what the work says of its whole and of what it has done.
class CountingUi : public CScriptedUi
{
public:
    void TotalKnown(uint64_t items, uint64_t bytes) override
    {
        // The totals are appended, not overwritten, so a second announcement would appear as an
        // extra pair and fail the comparison with a one-element list.
        totals.push_back({items, bytes});
    }
    void ItemDone() override { ++items; }
    // The parts are summed, so the tests do not depend on how many pieces a file is copied in. The
    // parameter hides the member, hence this->.
    void BytesDone(uint64_t bytes) override { this->bytes += bytes; }

    std::vector<std::pair<uint64_t, uint64_t>> totals;
    uint64_t items = 0;
    uint64_t bytes = 0;
};

TEST_F(FileOperationTest, TheWorkCountsItsWholeFirstAndEndsAtIt)
{
    using Totals = std::vector<std::pair<uint64_t, uint64_t>>;
    // The files hold 3, 5 and 7 bytes, which makes the 15 expected below. The folder and the link
    // add to the item count but not to the bytes.
    const auto fill = [this] {
        Folder("src");
        Write("src/a", "aaa");
        Folder("src/sub");
        Write("src/sub/b", "bbbbb");
        Write("src/sub/c", "ccccccc");
        Link("src/sub/up", "..");
    };
    // Only the contents of src are selected, so src itself is not one of the counted items.
    const QStringList names{QStringLiteral("a"), QStringLiteral("sub")};
    // The first pattern takes the name alone and serves the first copy; the second takes the
    // number and then the name, as in "Copy(2)-song.wav".
    const CFileWork::CopyNames copyNames{QStringLiteral("Copy - %s"),
                                         QStringLiteral("Copy(%s)-%s")};
    fill();
    Folder("dst");
    {
        // Every block has its own CountingUi and CFileWork, so no count carries over from the step
        // before. The blocks still build on each other's files: the delete uses what the move put
        // into moved, and the trash step uses what the copy put into dst.
        CountingUi ui;
        CFileWork work(ui, copyNames);
        EXPECT_EQ(work.Paste(CFileWork::Mode::Copy, true, P("src"), names, P("dst")), FSD_OK);
        // a, sub, b, c and the link (which is no folder to enter): 15 bytes of files.
        EXPECT_EQ(ui.totals, Totals({{5, 15}}));
        EXPECT_EQ(ui.items, 5u);
        EXPECT_EQ(ui.bytes, 15u);
    }
    {
        // A move on one disk renames and writes nothing.
        CountingUi ui;
        CFileWork work(ui, copyNames);
        Folder("moved");
        EXPECT_EQ(work.Paste(CFileWork::Mode::Cut, true, P("src"), names, P("moved")), FSD_OK);
        // The byte total is 0 because a rename writes no data, yet the items are still counted one
        // by one.
        EXPECT_EQ(ui.totals, Totals({{5, 0}}));
        EXPECT_EQ(ui.items, 5u);
    }
    {
        CountingUi ui;
        CFileWork work(ui, copyNames);
        work.SetRemoval(CFileWork::Removal::ForGood);
        ui.Answer(IDS_DELETE_ITEMS, IDYES);
        EXPECT_EQ(work.DeleteItems(P("moved"), names), FSD_OK);
        // Deleting for good visits every entry, so a, sub and the three entries in sub make five
        // items, again without any bytes.
        EXPECT_EQ(ui.totals, Totals({{5, 0}}));
        EXPECT_EQ(ui.items, 5u);
    }
    {
        // The trash takes each item whole.
        CountingUi ui;
        CFileWork work(ui, copyNames);
        filetrash::Places places;
        // The trash is placed below the test's own root, so the deleted items do not end up in the
        // trash of the person who runs the test.
        places.home = P("trash");
        work.SetRemoval(CFileWork::Removal::Trash, places);
        ui.Answer(IDS_TRASH_ITEMS, IDYES);
        // The list view's ".." entry is part of the selection but is neither asked about as an
        // item nor counted, which leaves a and sub as the two items of the total.
        EXPECT_EQ(work.DeleteItems(P("dst"), {QStringLiteral(".."), QStringLiteral("a"),
                                              QStringLiteral("sub")}),
                  FSD_OK);
        EXPECT_EQ(ui.totals, Totals({{2, 0}}));
        EXPECT_EQ(ui.items, 2u);
    }
}

TEST(FileProgress, TheDialogTellsThePartDoneAndTheTimeLeft)
{
    // In both expected values -1 means that nothing can be said yet, which differs from 0: a
    // fraction of 0 is no progress, and 0 seconds left is finished.
    struct Case
    {
        uint64_t items, bytes, totalItems, totalBytes;
        int64_t elapsedMs;
        double fraction;
        int64_t secondsLeft;
    };
    constexpr uint64_t MB = 1024 * 1024;
    // The time left follows from the time spent: half done after 4000 ms leaves another 4 seconds.
    // In the last row no item is complete but half the bytes are written, and the fraction is
    // still about a half, so a single large file shows progress before it ends.
    const Case cases[] = {
        {3, 0, 0, 0, 5000, -1, -1},           // no total yet
        {0, 0, 10, 0, 5000, 0, -1},           // nothing done: no guess
        {5, 0, 10, 0, 1000, 0.5, -1},         // too early to tell
        {5, 0, 10, 0, 4000, 0.5, 4},          // items alone
        {12, 0, 10, 0, 4000, 1, 0},           // more than counted: done, never past it
        {1, 512 * MB, 2, 1024 * MB, 10000, 0.5, 10},  // one large file of two: bytes weigh most
        {0, 512 * MB, 1, 1024 * MB, 3000, 0.49997, 3},
    };
    for (const Case& c : cases) {
        CFileProgressDlg::Progress progress;
        progress.items = c.items;
        progress.bytes = c.bytes;
        progress.totalItems = c.totalItems;
        progress.totalBytes = c.totalBytes;
        progress.elapsedMs = c.elapsedMs;
        // The fraction is a double and is compared with a tolerance, while the seconds are whole
        // numbers and have to match exactly.
        EXPECT_NEAR(DoneFraction(progress), c.fraction, 0.0001) << c.items << " " << c.bytes;
        EXPECT_EQ(SecondsLeft(progress), c.secondsLeft) << c.items << " " << c.bytes;
    }
    // Minutes are padded to two digits only when hours stand before them: 750 is 12 minutes and 30
    // seconds, and 3723 is 3600 + 120 + 3, shown as one hour, 02 and 03.
    EXPECT_EQ(FormatDuration(5), "0:05");
    EXPECT_EQ(FormatDuration(750), "12:30");
    EXPECT_EQ(FormatDuration(3723), "1:02:03");

    CFileProgressDlg dialog;
    CFileProgressDlg::Progress progress;
    // Items and bytes are both exactly half done after 4000 ms, which gives the 4 seconds expected
    // in the label.
    progress.items = 5;
    progress.bytes = 512;
    progress.totalItems = 10;
    progress.totalBytes = 1024;
    progress.elapsedMs = 4000;
    dialog.Show(progress);
    auto text = [&dialog](int id) {
        return dialog.findChild<QLabel*>(QString::number(id))->text();
    };
    EXPECT_EQ(text(CFileProgressDlg::IDC_COUNTS),
              "5 of 10 items, " + FormatByteCount(512) + " of " + FormatByteCount(1024));
    EXPECT_EQ(text(CFileProgressDlg::IDC_TIME_LEFT), "About 0:04 left");
    // The same dialog is shown again on purpose. Without a byte total the byte part has to go, and
    // after only 100 ms the earlier estimate must be cleared instead of staying on screen.
    progress.totalBytes = 0;
    progress.elapsedMs = 100;
    dialog.Show(progress);
    EXPECT_EQ(text(CFileProgressDlg::IDC_COUNTS), "5 of 10 items");
    EXPECT_EQ(text(CFileProgressDlg::IDC_TIME_LEFT), "");
}

TEST_F(FileOperationTest, ItemsThatVanishedAreReportedAndSkipped)
{
    Write("a", "a");
    Write("b", "b");
    Folder("dst");
    // The name "gone" never existed, so Copy drops it without a box. The file a is removed later,
    // between Copy and Paste, and that case does raise a report.
    m_operation.Copy(Q(""), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("gone")});
    EXPECT_EQ(m_operation.Names().size(), 2) << "a name that is gone is not taken";
    ASSERT_EQ(::unlink(P("a").c_str()), 0);
    m_ui.Answer(IDS_ITEM_MISSING, IDOK);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_SKIPPED);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30329u, 30401u));
    EXPECT_EQ(m_ui.AskedBoxes()[0].path, Q("a"));
    // The report about a does not end the paste; b is still copied.
    EXPECT_THAT(Tree("dst"), ElementsAre("f b=b"));

    m_ui.Clear();
    ASSERT_EQ(::unlink(P("b").c_str()), 0);
    m_ui.Answer(IDS_DELETE_ITEMS, IDNO);
    // Declining the first question counts as success with nothing done, not as a cancellation. The
    // question comes before any look at the file, so the missing b is not reported here.
    EXPECT_EQ(m_operation.DeleteItems(Q(""), {QStringLiteral("b")}), FSD_OK);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30400u));
    m_ui.Clear();
    m_ui.Answer(IDS_DELETE_ITEMS, IDYES);
    // Cancel on the report about a missing item stops the whole delete, whereas OK in the paste
    // above only skipped that item.
    m_ui.Answer(IDS_ITEM_MISSING, IDCANCEL);
    EXPECT_EQ(m_operation.DeleteItems(Q(""), {QStringLiteral("b")}), FSD_CANCELLED);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30400u, 30329u));
}

TEST_F(FileOperationTest, DeletingListItemsAsksForReadOnlyOnes)
{
    Write("a", "a");
    Write("b", "b");
    ReadOnly("b");
    Folder("c");
    Write("c/x", "x");
    m_ui.Answer(IDS_DELETE_ITEMS, IDYES);
    m_ui.Answer(IDS_DELETE_READONLY, IDNO);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    // The ".." entry is passed in as a list selection would contain it, and it must be ignored,
    // since deleting it would mean the parent folder.
    EXPECT_EQ(m_operation.DeleteItems(Q(""), {QStringLiteral(".."), QStringLiteral("a"),
                                              QStringLiteral("b"), QStringLiteral("c")}),
              FSD_SKIPPED);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30400u, 30327u, 30401u));
    // From the last item to the first.
    EXPECT_THAT(m_operation.DeletedNames(), ElementsAre(QStringLiteral("c"), QStringLiteral("a")));
    // Only the refused read-only b is left; its No did not stop the rest of the list.
    EXPECT_THAT(Tree(), ElementsAre("f b=b"));
}

TEST_F(FileOperationTest, TheTreesFolderDeleteNeverTakesTheRoot)
{
    // A root spelled with one or two slashes and an empty path must be refused before any question
    // is put, so even a scripted Yes could not start such a delete.
    for (const QString& root : {QStringLiteral("/"), QStringLiteral("//"), QString()}) {
        const CFSDFileOperation::FolderDeleteResult result = m_operation.DeleteFolder(root);
        EXPECT_FALSE(result.asked);
        EXPECT_FALSE(result.removed);
    }
    EXPECT_THAT(m_ui.Ids(), IsEmpty());
    Folder("f");
    Write("f/x", "x");
    m_ui.Answer(IDS_DELETE_FOLDER, IDYES);
    const CFSDFileOperation::FolderDeleteResult result = m_operation.DeleteFolder(Q("f") + u'/');
    EXPECT_EQ(result.status, FSD_OK);
    EXPECT_TRUE(result.removed);
    // The trailing slash is taken off before the path reaches the box.
    EXPECT_EQ(m_ui.AskedBoxes()[0].path, Q("f"));
    EXPECT_THAT(Tree(), IsEmpty());
}

TEST_F(FileOperationTest, DeletingATreeOfLinksTouchesNothingOutsideIt)
{
    Folder("outside");
    Write("outside/keep", "k");
    Folder("t");
    Folder("t/sub");
    // These links lead to the file system root, to their own folder, upwards and to a folder and a
    // file outside the tree. Each has to be removed as a link; walking through one would delete
    // the outside files or never come to an end.
    Link("t/root", "/");
    Link("t/loop", ".");
    Link("t/sub/back", "../..");
    Link("t/out", P("outside"));
    Link("t/keep", P("outside/keep"));
    // A link into a loop made by a bind mount of the tree's own folder, where one is allowed.
    Folder("t/bind");
    // Bind mounts need privileges that an ordinary run usually lacks. When the command fails, the
    // test goes on without the mount and expects a complete delete instead.
    const bool bound =
        std::system(("mount --bind '" + P("t") + "' '" + P("t/bind") + "' 2>/dev/null").c_str()) ==
        0;
    if (bound) {
        m_ui.AlwaysAnswer(IDS_REMOVE_FOLDER_FAILED,
                          IDOK);  // the mounted folder itself cannot be removed
        m_ui.AlwaysAnswer(IDS_FOLDER_LOOP, IDOK);
    }
    m_ui.Answer(IDS_DELETE_FOLDER, IDYES);
    m_ui.AlwaysAnswer(IDS_SKIPPED_SOME, IDOK);
    m_ui.AlwaysAnswer(IDS_FOLDER_NOT_DELETED, IDOK);
    const CFSDFileOperation::FolderDeleteResult result = m_operation.DeleteFolder(Q("t"));
    // The mount is taken away before any tree is listed, since below it the folder t would show up
    // again inside itself.
    if (bound)
        std::system(("umount '" + P("t/bind") + "' 2>/dev/null").c_str());
    EXPECT_THAT(Tree("outside"), ElementsAre("f keep=k"));
    if (bound) {
        // The folder met again below itself is reported as a loop and left alone.
        const auto& asked = m_ui.AskedBoxes();
        // Any of the boxes may carry the loop report, because the mounted case also raises others
        // whose number and order are not fixed here.
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [&](const CScriptedUi::Asked& box) {
            return box.path == Q("t/bind") &&
                   box.reason == QString::fromLocal8Bit(filecopy::ErrorText(ELOOP));
        }));
    } else {
        EXPECT_EQ(result.status, FSD_OK);
        EXPECT_TRUE(result.removed);
        EXPECT_THAT(Tree(), ElementsAre("d outside", "f outside/keep=k"));
    }
}

TEST_F(FileOperationTest, NewFolderTakesTheFirstFreeNumber)
{
    Folder("NewFolder(1)");
    Folder("NewFolder(2)");
    // This is a file and it lies beyond the gap: the search stops at the free 3 and does not
    // continue after the highest number in use.
    Write("NewFolder(4)", "");
    const CFSDFileOperation::NewFolderResult result = m_operation.NewFolder(Q(""));
    EXPECT_EQ(result.status, FSD_OK);
    EXPECT_EQ(result.name, QStringLiteral("NewFolder(3)"));
    EXPECT_TRUE(Exists("NewFolder(3)"));

    // A folder that cannot be written gives a report naming it and why.
    if (::geteuid() != 0) {
        ReadOnly("NewFolder(3)");
        m_ui.Answer(IDS_NEW_FOLDER_FAILED, IDOK);
        EXPECT_TRUE(m_operation.NewFolder(Q("NewFolder(3)")).name.isEmpty());
        EXPECT_FALSE(m_ui.AskedBoxes().at(0).reason.isEmpty());
    }
}

TEST_F(FileOperationTest, RenamingAFolder)
{
    using Outcome = CFSDFileOperation::RenameOutcome;
    Folder("Music");
    Folder("Other");
    Write("file", "");
    struct Case
    {
        QString typed;
        Outcome outcome;
        std::vector<unsigned> boxes;
        // The name expected on disk after the attempt, which for a refused or failed rename is
        // still the old one.
        const char* after;  // the folder's name afterwards
    };
    // The rows run in order on one folder, so an accepted rename is the starting point of the next
    // row: "-rf" renames "music", not "Music". Surrounding blanks are trimmed. Keeping the same
    // name is accepted without being taken for a conflict with itself. The name of 256 characters
    // passes the checks on characters and duplicates and only fails when the rename is tried.
    const Case cases[] = {
        {QString(), Outcome::Unchanged, {}, "Music"},
        {QStringLiteral("   "), Outcome::EditAgain, {}, "Music"},
        {QStringLiteral("Music"), Outcome::Accepted, {}, "Music"},
        {QStringLiteral("Mu?sic"), Outcome::EditAgain, {IDS_BAD_CHARACTERS}, "Music"},
        {QStringLiteral("a\\b"), Outcome::EditAgain, {IDS_BAD_CHARACTERS}, "Music"},
        {QStringLiteral("Other"), Outcome::EditAgain, {IDS_SAME_NAME_FOLDER}, "Music"},
        {QStringLiteral("file"), Outcome::EditAgain, {IDS_SAME_NAME_FILE}, "Music"},
        {QString(256, u'n'), Outcome::Failed, {IDS_RENAME_FAILED}, "Music"},
        // Letter case tells names apart here, so another case is a real rename.
        {QStringLiteral(" music "), Outcome::Accepted, {}, "music"},
        {QStringLiteral("-rf"), Outcome::Accepted, {}, "-rf"},
    };
    // Follows the folder through its accepted renames; a stale path here would make the later rows
    // fail for the wrong reason.
    QString current = Q("Music");
    for (const Case& c : cases) {
        m_ui.Clear();
        for (unsigned id : c.boxes)
            m_ui.Answer(id, IDOK);
        const CFSDFileOperation::RenameResult result = m_operation.RenameFolder(current, c.typed);
        EXPECT_EQ(result.outcome, c.outcome) << c.typed.toStdString();
        EXPECT_EQ(m_ui.Ids(), c.boxes) << c.typed.toStdString();
        EXPECT_TRUE(Exists(c.after)) << c.typed.toStdString();
        if (result.outcome == Outcome::Accepted) {
            EXPECT_EQ(result.newPath, Q(c.after));
            current = result.newPath;
        }
    }
    EXPECT_THAT(Tree(), ElementsAre("d -rf", "d Other", "f file="));
    m_ui.Clear();
    m_ui.Answer(IDS_RENAME_FAILED, IDOK);
    // The root cannot be renamed, and this ends in a report like any other failed rename.
    EXPECT_EQ(m_operation.RenameFolder(QStringLiteral("/"), QStringLiteral("x")).outcome,
              Outcome::Failed);
}

TEST_F(FileOperationTest, UnusualNamesAreWorkedOnAsTheyAre)
{
    // A name that is not UTF-8, one that begins with "-" and one of 255 bytes, inside a folder
    // that is copied, then deleted.
    Folder("src");
    // The byte e9 followed by a dot is not valid UTF-8. The name is not handed over as a QString;
    // the copy meets it while reading src and has to pass the bytes on unchanged.
    const std::string latin1 = "caf\xe9.wav";
    const std::string longName(255, 'x');
    Write("src/" + latin1, "l");
    Write("src/-rf", "r");
    Write("src/" + longName, "n");
    Folder("dst");
    m_operation.Copy(Q(""), {QStringLiteral("src")});
    ASSERT_EQ(m_operation.Paste(Q("dst")), FSD_OK);
    EXPECT_EQ(Tree("dst/src"), Tree("src"));
    EXPECT_EQ(Read("dst/src/" + latin1), "l");

    // "Copy - " makes the 255-byte name too long: a report that names the file and says why,
    // and no file left behind.
    m_operation.Copy(Q("src"), {QString::fromStdString(longName)});
    m_ui.Answer(IDS_COPY_FAILED, IDOK);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("src")), FSD_SKIPPED);
    ASSERT_THAT(m_ui.Ids(), ElementsAre(44370u, 30401u));
    // The prefix has 7 bytes, so the new name would have 262 where 255 are allowed. Four x in the
    // literal and 251 more make up the full 255, so the box must show the untruncated name.
    EXPECT_TRUE(
        m_ui.AskedBoxes()[0].path.endsWith(QStringLiteral("Copy - xxxx") + QString(251, u'x')));
    EXPECT_EQ(m_ui.AskedBoxes()[0].reason,
              QString::fromLocal8Bit(filecopy::ErrorText(ENAMETOOLONG)));
    // The copy in dst was made before the failed paste, so equality shows that no partial file was
    // left in src.
    EXPECT_EQ(Tree("src"), Tree("dst/src"));

    m_ui.Clear();
    m_ui.Answer(IDS_DELETE_ITEMS, IDYES);
    EXPECT_EQ(m_operation.DeleteItems(Q(""), {QStringLiteral("dst")}), FSD_OK);
    EXPECT_FALSE(Exists("dst"));
}

// A tree of depth levels named name below folder, with a file at the bottom; the paths of its
// deepest entries are far longer than PATH_MAX, so it is built and read one level at a time.
void BuildDeep(const std::string& folder, const std::string& name, int depth)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        // Each call passes only one name relative to the open folder, so the length of the whole
        // path never matters. A failed ASSERT returns from this helper alone; the caller goes on.
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        // The parent was closed just before this check, so a failure here leaves no descriptor
        // open, and the loop holds only one at a time.
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "bottom.wav", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(file, "deep", 4), 4);
    ::close(file);
    ::close(fd);
}

// The content of the bottom file, or what stops the way down.
std::string ReadDeep(const std::string& folder, const std::string& name, int depth)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        // With O_NOFOLLOW a link in place of a level counts as missing, so the copy passes only
        // with real folders all the way down.
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        ::close(fd);
        // The failure is returned as text instead of asserted, so the comparison in the test
        // prints the level at which the tree breaks off.
        if (next < 0)
            return "<missing level " + std::to_string(level) + ">";
        fd = next;
    }
    const int file = ::openat(fd, "bottom.wav", O_RDONLY);
    ::close(fd);
    char buffer[16] = {};
    // A file that could not be opened is turned into a count of -1, which gives the same "<no
    // file>" as a failed read.
    const ssize_t n = file >= 0 ? ::read(file, buffer, sizeof buffer) : -1;
    ::close(file);
    return n < 0 ? "<no file>" : std::string(buffer, size_t(n));
}

TEST_F(FileOperationTest, ATreeDeeperThanAPathCanNameIsCopiedMovedAndDeletedWhole)
{
    // Forty levels of 200-byte names: the deepest paths are about 8,000 bytes long.
    constexpr int DEPTH = 40;
    const std::string level(200, 'd');
    Folder("deep");
    BuildDeep(P("deep"), level, DEPTH);
    Folder("dst");
    m_operation.Copy(Q(""), {QStringLiteral("deep")});
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_OK);
    EXPECT_THAT(m_ui.Ids(), IsEmpty());
    EXPECT_EQ(ReadDeep(P("dst/deep"), level, DEPTH), "deep");

    Folder("moved");
    m_operation.Cut(Q("dst"), {QStringLiteral("deep")});
    EXPECT_EQ(m_operation.Paste(Q("moved")), FSD_OK);
    EXPECT_EQ(ReadDeep(P("moved/deep"), level, DEPTH), "deep");
    EXPECT_FALSE(Exists("dst/deep"));

    m_ui.Answer(IDS_DELETE_FOLDER, IDYES);
    const CFSDFileOperation::FolderDeleteResult result = m_operation.DeleteFolder(Q("deep"));
    EXPECT_EQ(result.status, FSD_OK);
    EXPECT_TRUE(result.removed);
    m_ui.Answer(IDS_DELETE_ITEMS, IDYES);
    EXPECT_EQ(m_operation.DeleteItems(Q("moved"), {QStringLiteral("deep")}), FSD_OK);
    // The boxes were never cleared in this test, so these two confirmations also prove that the
    // copy and the move raised none.
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30324u, 30400u));
    EXPECT_THAT(Tree(), ElementsAre("d dst", "d moved"));
}

// Another user who shares the folder swaps a folder of the tree for a link to somewhere else
// while a question is open. The work goes on in the folder it opened, and nothing outside the
// tree is touched.
class SwappedFolderTest : public FileOperationTest
{
protected:
    void SetUp() override
    {
        // The base class has to prepare its tree first, because the victim folder is created
        // inside it. Its files bear the names used in the trees under attack below, so work that
        // followed the link would hit a real file.
        FileOperationTest::SetUp();
        Folder("victim");
        Write("victim/important.txt", "precious");
        Write("victim/a-readonly.txt", "theirs");
    }
    // At the first box of id, folder is renamed away and a link to the victim takes its name.
    void SwapAtBox(unsigned id, const std::string& folder)
    {
        // The id and the folder are captured by value because the handler outlives this call and
        // runs only when the box opens. Once the renamed folder exists the handler does nothing,
        // so the swap happens a single time even if the same box comes again.
        m_ui.onAsk = [this, id, folder](const FileMessage& message) {
            if (message.stringId != id || Exists(folder + ".real"))
                return;
            ASSERT_EQ(::rename(P(folder).c_str(), P(folder + ".real").c_str()), 0);
            Link(folder, P("victim"));
        };
    }
    // The victim's listing in the form of Tree(), compared after each operation to show that both
    // files are still there with their content.
    const std::vector<std::string> m_victim{"f a-readonly.txt=theirs", "f important.txt=precious"};
};

TEST_F(SwappedFolderTest, ADeleteNeverFollowsAFolderSwappedForALink)
{
    Folder("shared");
    Folder("shared/sub");
    Write("shared/sub/a-readonly.txt", "r");
    ReadOnly("shared/sub/a-readonly.txt");
    Write("shared/sub/important.txt", "mine");
    // The question about a-readonly.txt comes up when the delete is already inside shared/sub, so
    // the name changes its meaning while the work is under way.
    SwapAtBox(IDS_DELETE_READONLY, "shared/sub");
    m_ui.Answer(IDS_DELETE_FOLDER, IDYES);
    // The No keeps one file, so the renamed folder must survive with just that file, while
    // important.txt is deleted from it and not from the victim.
    m_ui.Answer(IDS_DELETE_READONLY, IDNO);
    m_ui.AlwaysAnswer(IDS_SKIPPED_SOME, IDOK);
    m_operation.DeleteFolder(Q("shared"));
    EXPECT_EQ(Tree("victim"), m_victim);
    // The folder that was opened is the one emptied, under its new name.
    EXPECT_THAT(Tree("shared"),
                ElementsAre("l sub->" + P("victim"), "d sub.real", "f sub.real/a-readonly.txt=r"));
}

TEST_F(SwappedFolderTest, ACopyOrMoveNeverWritesThroughATargetFolderSwappedForALink)
{
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "move" : "copy");
        Folder("src");
        Folder("src/sub");
        Write("src/sub/important.txt", "new");
        Write("src/sub/z.txt", "z");
        Folder("dst");
        Folder("dst/src");
        Folder("dst/src/sub");
        Write("dst/src/sub/important.txt", "old");
        // The swap comes at the question about important.txt, which has a file of that name in the
        // victim. Both that file and z.txt, written later, must land in the folder that was
        // opened, now called sub.real.
        SwapAtBox(IDS_OVERWRITE_FILE, "dst/src/sub");
        m_ui.Answer(IDS_FOLDER_EXISTS, IDYES);
        m_ui.Answer(IDS_OVERWRITE_FILE, IDYES);
        if (cut)
            m_operation.Cut(Q(""), {QStringLiteral("src")});
        else
            m_operation.Copy(Q(""), {QStringLiteral("src")});
        EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_OK);
        EXPECT_EQ(Tree("victim"), m_victim);
        EXPECT_THAT(Tree("dst/src/sub.real"), ElementsAre("f important.txt=new", "f z.txt=z"));
        m_ui.Clear();
        // This also removes sub.real, without which the second round would not swap anything, as
        // SwapAtBox does nothing while that folder exists. RemoveBelow empties the folder but
        // leaves it standing, hence the rmdir after it.
        RemoveBelow(P("dst"));
        ::rmdir(P("dst").c_str());
        RemoveBelow(P("src"));
        ::rmdir(P("src").c_str());
    }
}

TEST_F(FileOperationTest, AStoppedDeleteGivesBackTheModesItChanged)
{
    // An empty folder nobody may read or write is removed without a change of its mode.
    Folder("closed");
    // With mode 0 an ordinary user cannot list the folder, but removing an empty one needs rights
    // only on its parent. It still counts as read-only and is asked about.
    ASSERT_EQ(::chmod(P("closed").c_str(), 0), 0);
    m_ui.Answer(IDS_DELETE_ITEMS, IDYES);
    m_ui.Answer(IDS_DELETE_READONLY, IDYES);
    EXPECT_EQ(m_operation.DeleteItems(Q(""), {QStringLiteral("closed")}), FSD_OK);
    EXPECT_FALSE(Exists("closed"));

    // A read-only folder whose one file is kept stays with the mode it had.
    Folder("ro");
    Write("ro/keep", "k");
    ReadOnly("ro/keep");
    // The mode is set only after the file has been created, because a folder without write
    // permission would not let an ordinary user add it.
    ASSERT_EQ(::chmod(P("ro").c_str(), 0555), 0);
    m_ui.Clear();
    m_ui.Answer(IDS_DELETE_ITEMS, IDYES);
    // The two answers to the same question are used in the order they were scripted: the folder is
    // asked about before its content.
    m_ui.Answer(IDS_DELETE_READONLY, IDYES);  // the folder
    m_ui.Answer(IDS_DELETE_READONLY, IDNO);   // the file in it
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.DeleteItems(Q(""), {QStringLiteral("ro")}), FSD_SKIPPED);
    struct stat info;
    ASSERT_EQ(::stat(P("ro").c_str(), &info), 0);
    // Yes to the folder lets the work make it writable in order to empty it. Since the file was
    // kept, the folder stays as well and must be back at exactly 0555.
    EXPECT_EQ(info.st_mode & 07777, 0555u);
    ASSERT_EQ(::stat(P("ro/keep").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

TEST_F(FileOperationTest, APipeInACopiedFolderIsReportedAndNeverOpened)
{
    Folder("src");
    Write("src/a", "a");
    // Opening a pipe for reading waits until someone writes to it, so a copy that opened this one
    // like a file would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(P("src/pipe").c_str(), 0600), 0);
    Write("src/z", "z");
    Folder("dst");
    m_operation.Copy(Q(""), {QStringLiteral("src")});
    m_ui.Answer(IDS_COPY_FAILED, IDOK);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_SKIPPED);
    ASSERT_THAT(m_ui.Ids(), ElementsAre(44370u, 30401u));
    // The report names the place where the copy would have gone, not the source, and z behind the
    // pipe is still copied.
    EXPECT_EQ(m_ui.AskedBoxes()[0].path, Q("dst/src/pipe"));
    EXPECT_EQ(m_ui.AskedBoxes()[0].reason, QString::fromLocal8Bit(filecopy::ErrorText(ENOTSUP)));
    EXPECT_THAT(Tree("dst"), ElementsAre("d src", "f src/a=a", "f src/z=z"));
}

TEST_F(FileOperationTest, ACopyKeepsPermissionsAndTimes)
{
    Folder("src");
    Write("src/a", "data");
    ::chmod(P("src/a").c_str(), 0640);
    // The first entry is the access time and the second the modification time. The 500 nanoseconds
    // reveal a copy that keeps whole seconds only.
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, P("src/a").c_str(), times, 0), 0);
    // The folder's time is set after its file was written, since creating an entry changes it. The
    // copy faces the same order: it can give dst/src its time only once the content is complete.
    ASSERT_EQ(::utimensat(AT_FDCWD, P("src").c_str(), times, 0), 0);
    ::chmod(P("src").c_str(), 0750);
    Folder("dst");
    m_operation.Copy(Q(""), {QStringLiteral("src")});
    ASSERT_EQ(m_operation.Paste(Q("dst")), FSD_OK);
    for (const char* path : {"dst/src/a", "dst/src"}) {
        struct stat info;
        ASSERT_EQ(::stat(P(path).c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, times[1].tv_sec) << path;
        EXPECT_EQ(info.st_mtim.tv_nsec, times[1].tv_nsec) << path;
    }
    struct stat info;
    ASSERT_EQ(::stat(P("dst/src/a").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(::stat(P("dst/src").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
}

TEST_F(FileOperationTest, AReadOnlyFolderMovesOnlyAfterYes)
{
    Folder("src");
    Write("src/a", "a");
    ReadOnly("src");
    Folder("dst");
    const Strings before = Tree();
    m_operation.Cut(Q(""), {QStringLiteral("src")});
    m_ui.Answer(IDS_MOVE_READONLY_FOLDER, IDNO);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_SKIPPED);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(30342u, 30401u));
    EXPECT_EQ(m_ui.AskedBoxes()[0].path, Q("src"));
    // The question concerns the folder as a whole, so after the No not even its writable file has
    // moved.
    EXPECT_EQ(Tree(), before);

    m_ui.Clear();
    // The skipped paste has used up the first cut, so the selection has to be cut anew.
    m_operation.Cut(Q(""), {QStringLiteral("src")});
    m_ui.Answer(IDS_MOVE_READONLY_FOLDER, IDYES);
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_OK);
    EXPECT_THAT(Tree(), ElementsAre("d dst", "d dst/src", "f dst/src/a=a"));
}

// The boxes as the user gets them: composed from the string table with the path, and a box
// closed without an answer counts as Cancel.
TEST_F(FileOperationTest, TheRealBoxesNameTheFileAndCloseAsCancel)
{
    Folder("to");
    Write("a", "new");
    Write("to/a", "old");
    // Without the scripted UI the operation raises its real message boxes, which the answerer
    // below intercepts.
    m_operation.SetUi(nullptr);
    m_operation.Copy(Q(""), {QStringLiteral("a")});

    std::vector<MessageBoxRecord> records;
    SetMessageBoxAnswerer([&](const MessageBoxRecord& record) {
        records.push_back(record);
        // Every box gets No, including the closing report about the skipped file, which is why the
        // paste ends as skipped and leaves two records.
        return IDNO;
    });
    EXPECT_EQ(m_operation.Paste(Q("to")), FSD_SKIPPED);
    // The answerer is removed so that the next paste opens a real dialog on screen, the one the
    // Escape key is sent to.
    SetMessageBoxAnswerer({});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].stringId, 30333u);
    EXPECT_EQ(records[0].buttons, MbButtons::YesNoCancel);
    EXPECT_EQ(records[0].icon, MbIcon::Question);
    EXPECT_TRUE(records[0].text.endsWith(QStringLiteral("\n\n") + Q("to/a")))
        << records[0].text.toStdString();
    EXPECT_EQ(records[1].stringId, 30401u);

    bool defaultIsNo = false;
    // This has to be set up before Paste, because Paste does not return until the box is closed.
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        // No must be the default button, so that a hasty Enter does not overwrite the file. The
        // cast is there because the two calls return different button types.
        defaultIsNo =
            static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // The copied selection is still there after the first paste. Escape counts as Cancel for the
    // whole operation, not as a No for this one file, so the status differs from the skipped one
    // above.
    EXPECT_EQ(m_operation.Paste(Q("to")), FSD_CANCELLED);
    EXPECT_TRUE(defaultIsNo);
    EXPECT_EQ(Read("to/a"), "old");
}

}  // namespace
