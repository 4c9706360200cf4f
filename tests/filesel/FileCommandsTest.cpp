// SPDX-License-Identifier: GPL-3.0-or-later
// The chooser's file commands end to end: the real dialog offscreen on real temporary
// folders, its panes driven by their keys and commands, the file operations doing the work
// and the panes showing the outcome.
#include "filesel/chooser/FileSelectPreferences.h"
#include "filesel/fileops/FileAttributes.h"
#include "filesel/ui/chooser/FileList.h"
#include "filesel/ui/chooser/FileSelectDlg.h"
#include "filesel/ui/chooser/FolderTree.h"
#include "filesel/ui/fileops/FilePropertyDlg.h"
#include "platform/resource/ResourceModule.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// Runs the real file chooser modally on a fresh temporary folder and checks both what its panes
// show and what is left on disk. SetUp installs the resources, the preferences and a message-box
// answerer that are shared by the whole program, and TearDown takes the last two away again.
// Choose opens the dialog and runs the case's body inside its modal loop, where the helpers send
// keys and commands to the list and the tree. Message boxes are recorded in order in m_boxes and
// answered from m_answers, so an answer must be set before the command that asks.
class FileCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CResources::SetCurrent(CResourceModule::Builtin());
        CDialog::SetScreenSize(QSize(240, 320));
        // The chooser works on the fixture's own preferences through this pointer, so a case can
        // preset a choice or read back what a command changed. The pointer must not outlive the
        // fixture, which is why TearDown resets it.
        CFileSelectPreferences::SetCommon(&m_preferences);
        // The cases delete for good unless they say otherwise.
        m_preferences.m_deleteForGood = true;
        // A box with no entry in m_answers is answered IDOK. A case that needs Yes or No must
        // therefore store IDYES or IDNO under the box's string id first, and the entry holds until
        // it is overwritten.
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box.stringId);
            const auto answer = m_answers.find(box.stringId);
            return answer != m_answers.end() ? answer->second : IDOK;
        });
        ASSERT_TRUE(m_dir.isValid());
        // The closing slash lets a name be appended directly, and it matches the form in which the
        // tree and the list report folders, so m_folder itself can be compared with CurrentPath()
        // and Folder().
        m_folder = m_dir.path() + u'/';
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it has to go before the fixture is destroyed.
        SetMessageBoxAnswerer({});
        CFileSelectPreferences::SetCommon(nullptr);
        // Pending events are handled first, so that a window still closing through the queue is
        // not counted as left over.
        QApplication::processEvents();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window was left over";
    }

    // Makes the parent folders too: "src/sub/inner.wav" creates src and src/sub. A file that
    // exists already is truncated and written anew.
    void Make(const QString& name, const QByteArray& data = "x") const
    {
        QDir().mkpath(QFileInfo(m_folder + name).path());
        QFile file(m_folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(data);
    }
    void MakeFolder(const QString& name) const { ASSERT_TRUE(QDir().mkpath(m_folder + name)); }
    bool Exists(const QString& name) const { return QFileInfo::exists(m_folder + name); }
    QByteArray Content(const QString& name) const
    {
        // A file that cannot be opened gives "<missing>" rather than an empty array, so an absent
        // file cannot pass for an empty one.
        QFile file(m_folder + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void SetReadOnly(const QString& name, bool readOnly) const
    {
        // The value is the whole attribute set, not a change to it: 0u takes the read-only mark
        // away. Set() returns 0 on success.
        ASSERT_EQ(CFileAttributes::Set(m_folder + name, readOnly ? CFileAttributes::READONLY : 0u),
                  0);
    }
    // Looks at the owner's write bit on disk instead of asking CFileAttributes, so the check does
    // not lean on the code that made the change. A file that is not there counts as not read-only.
    bool IsReadOnly(const QString& name) const
    {
        struct stat info;
        return ::stat(QFile::encodeName(m_folder + name).constData(), &info) == 0 &&
               !(info.st_mode & S_IWUSR);
    }

    // Runs the chooser in the temporary folder; body acts on the open dialog, which is
    // cancelled afterwards.
    void Choose(uint32_t mode, uint32_t flags, const std::function<void(CFSDFileSelectDlg&)>& body)
    {
        // Zeroed afresh for each run, because a case may call Choose more than once and a name
        // left by the first run must not be the second one's starting name.
        m_buffer.assign(1024, 0);
        m_request.lpstrFile = m_buffer.data();
        // Counts UTF-16 units, not bytes: 1024 here, although the buffer takes 2048 bytes.
        m_request.nMaxFile = uint32_t(m_buffer.size());
        m_request.lpstrInitialDir = m_dir.path();
        m_request.Flags = flags;
        // Has to be set up before FSDGetFileName, which does not return until the dialog is
        // closed. The body runs from inside that call.
        WhenModal([body](QWidget* modal) {
            auto* dialog = qobject_cast<CFSDFileSelectDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            body(*dialog);
            // A failed ASSERT in the body returns from the body alone, so control still arrives
            // here and the dialog is cancelled. Without this the modal loop would go on and the
            // test would hang. A body may also have closed the dialog itself.
            if (dialog->isVisible())
                dialog->OnCommand(IDCANCEL);
        });
        FSDGetFileName(&m_request, mode);
    }

    // The names come in row order, so comparing them checks the sorting and the place of new items
    // as well as their presence.
    static QStringList Names(const CFSDFileList& list)
    {
        QStringList names;
        for (int row = 0; row < list.Count(); ++row)
            names << list.Name(row);
        return names;
    }
    static QStringList SelectedNames(const CFSDFileList& list)
    {
        QStringList names;
        for (int row : list.SelectedRows())
            names << list.Name(row);
        return names;
    }
    // The list ghosts the rows whose names were copied or cut, so the cases read the clipboard's
    // effect on the shown folder from here.
    static QStringList GhostedNames(CFSDFileList& list)
    {
        QStringList names;
        for (int row = 0; row < list.Count(); ++row) {
            if (list.Model().IsGhosted(row))
                names << list.Name(row);
        }
        return names;
    }
    static int RowOf(const CFSDFileList& list, const QString& name)
    {
        const int row = int(Names(list).indexOf(name));
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. A missing
        // name is reported and -1 goes on to the caller.
        EXPECT_GE(row, 0) << "no row " << name.toStdString();
        return row;
    }
    static void Select(CFSDFileList& list, const QStringList& names)
    {
        list.View()->setFocus();
        // The old selection goes first and the rows are then added one by one, so exactly the
        // given names end up selected.
        list.View()->selectionModel()->clearSelection();
        for (const QString& name : names)
            list.SelectRow(RowOf(list, name), true);
    }
    static void Key(CFSDFileList& list, Qt::Key key,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The keys of the tree and the list mean different things, so the focus is moved to the
        // list before the key is sent.
        list.View()->setFocus();
        QTest::keyClick(list.View(), key, modifiers);
    }
    // Whether the list's own menu offers a command: -1 not at all, 0 greyed, 1 enabled.
    static int MenuState(CFSDFileList& list, int id)
    {
        // The menu is built anew for each question, so its state is that of this moment. The
        // caller owns it, and the action found below lives only as long as the menu does.
        std::unique_ptr<QMenu> menu(list.BuildContextMenu(-1));
        // Searches depth first through the submenus. It is a std::function because a lambda cannot
        // call itself by name. Separators are passed over, and an action that opens a submenu is
        // searched but never returned itself.
        std::function<QAction*(QMenu*)> find = [&](QMenu* in) -> QAction* {
            for (QAction* action : in->actions()) {
                if (action->menu()) {
                    if (QAction* found = find(action->menu()))
                        return found;
                } else if (!action->isSeparator() && action->data().toInt() == id) {
                    return action;
                }
            }
            return nullptr;
        };
        QAction* action = find(menu.get());
        return action ? int(action->isEnabled()) : -1;
    }
    // Whether Paste can be chosen in the list's own menu.
    static bool PasteEnabled(CFSDFileList& list)
    {
        // A menu without Paste is a failure of its own, so it is not mistaken for a Paste that is
        // merely greyed.
        const int state = MenuState(list, ID_PASTE);
        EXPECT_NE(state, -1) << "no Paste";
        return state == 1;
    }
    // Types text into the open folder name editor of the tree and ends the edit with Enter.
    static void TypeLabel(CFSDFolderTree& tree, const QString& text)
    {
        ASSERT_TRUE(tree.IsEditingLabel());
        // The editor is found through the focus, which the tree gives to it when an edit begins.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        // The editor opens with the old name in it. Selecting all and deleting makes the typed
        // text the whole name, which matters most for the case that types nothing but blanks.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits for the editor to close, but ignores a timeout: where a refused name opens the
        // editor again, the caller checks the state it expects.
        ProcessUntil([&] { return !tree.IsEditingLabel(); });
    }

    // With TAVREL_DIALOG_SHOTS set to a folder, writes a picture of the dialog there.
    static void Shoot(QWidget* dialog, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TAVREL_DIALOG_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    QTemporaryDir m_dir;
    QString m_folder;
    CFileSelectPreferences m_preferences;
    // Points into m_buffer, so both are members and live through the modal call.
    OPENFILENAME m_request;
    std::vector<char16_t> m_buffer;
    // The string ids of the boxes in the order they appeared. Comparing the whole vector also
    // catches a question too many.
    std::vector<unsigned> m_boxes;
    std::map<unsigned, int> m_answers;
};

// Runs body on the property dialog once it is the modal window, while the chooser waits
// under it; body closes it.
void WhenPropertyDialog(std::function<void(CFSDFilePropertyDlg&)> body)
{
    // The property dialog runs its own modal loop inside the command that opens it, so nothing
    // after that command can act on the dialog. A timer started beforehand is served by that inner
    // loop and reaches it.
    auto* timer = new QTimer;
    // Shared, because this function returns before the first tick and a local counter would be
    // gone by then.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, body] {
        // The active modal window is the chooser until the property dialog opens above it, so the
        // cast gives null while there is still something to wait for.
        auto* dialog = qobject_cast<CFSDFilePropertyDlg*>(QApplication::activeModalWidget());
        // Gives up at the 500th miss. At 10 ms a tick that is about five seconds.
        if (!dialog && ++*tries < 500)
            return;
        // Stopped before the body runs, since waiting for activation and the body itself may
        // handle events, and another tick would start the body a second time. The timer is deleted
        // later because this code runs from its own signal.
        timer->stop();
        timer->deleteLater();
        if (!dialog) {
            ADD_FAILURE() << "the property dialog was not opened";
            return;
        }
        // Keys go to the active window, as they do when the person looks at the dialog.
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            ADD_FAILURE() << "the property dialog did not become the active window";
        body(*dialog);
        // A body that stopped early must not leave the dialog waiting for ever.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the property dialog stayed open";
            dialog->EndDialog(IDCANCEL);
        }
    });
    timer->start();
}

// Pastes the same two names three times: into dst, into dst again over themselves, and back into
// src. Only the second paste asks, once for each file, which gives the two IDS_OVERWRITE_FILE
// entries at the end. The third gives the files new names without asking.
TEST_F(FileCommandsTest, CopyThenPasteShowsTheNewNamesSelectedAndKeepsTheClipboard)
{
    Make("src/a.wav", "alpha");
    Make("src/b.wav", "beta");
    Make("src/c.wav", "gamma");
    Make("dst/z.wav", "zulu");
    Choose(0, OFN_ALLOWMULTISELECT, [&](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree& tree = *dialog.Tree();
        CFSDFileList& list = *dialog.List();
        tree.SelectPath(m_folder + "src");
        EXPECT_FALSE(PasteEnabled(list));

        Select(list, {"a.wav", "c.wav"});
        Key(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(GhostedNames(list), QStringList({"a.wav", "c.wav"}));
        EXPECT_TRUE(PasteEnabled(list));
        // A copy may be pasted into its own folder.
        Select(list, {"b.wav"});
        list.OnCommand(ID_COPY);
        // A second copy replaces the first instead of adding to it, so a.wav and c.wav have to be
        // copied again below.
        EXPECT_EQ(GhostedNames(list), QStringList({"b.wav"}));
        Select(list, {"a.wav", "c.wav"});
        list.OnCommand(ID_COPY);

        tree.SelectPath(m_folder + "dst");
        ASSERT_EQ(Names(list), QStringList({"z.wav"}));
        Key(list, Qt::Key_V, Qt::ControlModifier);
        // The new items stand at the end, selected, until the next sort.
        EXPECT_EQ(Names(list), QStringList({"z.wav", "a.wav", "c.wav"}));
        EXPECT_EQ(SelectedNames(list), QStringList({"a.wav", "c.wav"}));
        // The record of a pasted row holds the real size at once: "gamma" is 5 bytes.
        EXPECT_EQ(list.Record(RowOf(list, "c.wav")).size, 5u);

        // The clipboard is kept after a copy: into the same folder again, then back home.
        m_answers[IDS_OVERWRITE_FILE] = IDYES;
        // Moves the selection off the pasted files, so that finding them selected afterwards is
        // the work of this second paste.
        Select(list, {"z.wav"});
        Key(list, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Names(list), QStringList({"z.wav", "a.wav", "c.wav"}));
        EXPECT_EQ(SelectedNames(list), QStringList({"a.wav", "c.wav"}));
        tree.SelectPath(m_folder + "src");
        list.OnCommand(ID_PASTE);
        EXPECT_EQ(SelectedNames(list), QStringList({"Copy - a.wav", "Copy - c.wav"}));
    });
    EXPECT_EQ(Content("dst/a.wav"), "alpha");
    EXPECT_EQ(Content("dst/c.wav"), "gamma");
    EXPECT_FALSE(Exists("dst/b.wav"));
    EXPECT_EQ(Content("src/a.wav"), "alpha");
    EXPECT_EQ(Content("src/Copy - c.wav"), "gamma");
    EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_OVERWRITE_FILE, IDS_OVERWRITE_FILE}));
}

// Covers the two ways a cut ends: pasted into its own folder, where nothing moves, and pasted into
// another, where the items leave the first. Either way the clipboard is empty afterwards, unlike
// after a copy.
TEST_F(FileCommandsTest, CutAndPasteMovesTheItemsAndEmptiesTheClipboard)
{
    Make("src/a.wav", "alpha");
    Make("src/keep.wav", "kept");
    Make("src/sub/inner.wav", "inner");
    MakeFolder("dst");
    Choose(FSDM_SHOW_FOLDERS, OFN_ALLOWMULTISELECT, [&](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree& tree = *dialog.Tree();
        CFSDFileList& list = *dialog.List();
        tree.SelectPath(m_folder + "src");
        ASSERT_EQ(Names(list), QStringList({"..", "sub", "a.wav", "keep.wav"}));

        // Pasted back where they were cut, the names change nothing and leave the clipboard.
        Select(list, {"keep.wav"});
        Key(list, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(GhostedNames(list), QStringList({"keep.wav"}));
        Key(list, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(GhostedNames(list).isEmpty());
        EXPECT_EQ(Names(list), QStringList({"..", "sub", "a.wav", "keep.wav"}));
        tree.SelectPath(m_folder + "dst");
        // Paste is greyed in a different folder too, which shows that the clipboard itself was
        // emptied and not just the ghosting removed.
        EXPECT_FALSE(PasteEnabled(list));
        tree.SelectPath(m_folder + "src");

        Select(list, {"..", "sub", "a.wav"});
        Key(list, Qt::Key_X, Qt::ControlModifier);
        // The parent entry ".." was selected as well, but it is not an item that can be cut, so
        // only the other two are ghosted.
        EXPECT_EQ(GhostedNames(list), QStringList({"sub", "a.wav"}));
        Shoot(&dialog, QStringLiteral("file-chooser-cut"));
        // Cut names go nowhere in their own folder.
        EXPECT_FALSE(PasteEnabled(list));

        tree.SelectPath(m_folder + "dst");
        EXPECT_TRUE(PasteEnabled(list));
        list.OnCommand(ID_PASTE);
        EXPECT_EQ(Names(list), QStringList({"..", "sub", "a.wav"}));
        EXPECT_FALSE(PasteEnabled(list));

        tree.SelectPath(m_folder + "src");
        // Selecting src again lists what the move left there: of the three items only keep.wav
        // remains.
        EXPECT_EQ(Names(list), QStringList({"..", "keep.wav"}));
        EXPECT_TRUE(GhostedNames(list).isEmpty());
    });
    EXPECT_EQ(Content("dst/a.wav"), "alpha");
    EXPECT_EQ(Content("dst/sub/inner.wav"), "inner");
    EXPECT_FALSE(Exists("src/a.wav"));
    EXPECT_FALSE(Exists("src/sub"));
    // Nothing in dst had the same names, so the move had no reason to ask.
    EXPECT_TRUE(m_boxes.empty());
}

// Deletes a selection that mixes a folder with content, a plain file, a read-only file and the
// parent entry. The rows removed must be exactly those whose items are gone from disk.
TEST_F(FileCommandsTest, DeleteRemovesTheDeletedItemsAndKeepsTheSkippedOnes)
{
    Make("a.wav");
    Make("b.wav");
    Make("locked.wav");
    Make("sub/inner.wav");
    SetReadOnly("locked.wav", true);
    Choose(FSDM_SHOW_FOLDERS, OFN_ALLOWMULTISELECT, [&](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        ASSERT_EQ(Names(list), QStringList({"..", "sub", "a.wav", "b.wav", "locked.wav"}));

        // No to the question: nothing happens.
        m_answers[IDS_DELETE_ITEMS] = IDNO;
        Select(list, {"a.wav"});
        Key(list, Qt::Key_Delete);
        EXPECT_EQ(list.Count(), 5);

        m_answers[IDS_DELETE_ITEMS] = IDYES;
        m_answers[IDS_DELETE_READONLY] = IDNO;
        // The ".." row is selected on purpose: it must be left out of the delete, or the parent
        // folder would be taken.
        Select(list, {"..", "sub", "a.wav", "locked.wav"});
        list.OnCommand(ID_DELETE);
        EXPECT_EQ(Names(list), QStringList({"..", "b.wav", "locked.wav"}));
    });
    EXPECT_FALSE(Exists("a.wav"));
    EXPECT_FALSE(Exists("sub"));
    EXPECT_TRUE(Exists("b.wav"));
    EXPECT_TRUE(Exists("locked.wav"));
    // One question for the delete answered No, one for the delete answered Yes, then the question
    // about locked.wav answered No, and last the note that something was skipped.
    EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_DELETE_ITEMS, IDS_DELETE_ITEMS,
                                              IDS_DELETE_READONLY, IDS_SKIPPED_SOME}));
}

TEST_F(FileCommandsTest, DeleteMovesToTheTrashAndUndoBringsTheItemsBack)
{
    // Overrides the fixture's setting, so that Delete goes through the trash and asks
    // IDS_TRASH_ITEMS instead of IDS_DELETE_ITEMS.
    m_preferences.m_deleteForGood = false;
    Make("a.wav");
    Make("b.wav");
    Make("c.wav");
    Choose(0, OFN_ALLOWMULTISELECT, [&](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        EXPECT_EQ(MenuState(list, ID_UNDO_DELETE), -1) << "nothing to undo yet";
        m_answers[IDS_TRASH_ITEMS] = IDYES;
        Select(list, {"a.wav", "c.wav"});
        Key(list, Qt::Key_Delete);
        EXPECT_EQ(Names(list), QStringList({"b.wav"}));
        list.View()->selectionModel()->clearSelection();
        EXPECT_EQ(MenuState(list, ID_UNDO_DELETE), 1);
        Key(list, Qt::Key_Z, Qt::ControlModifier);
        // The restored names are added after b.wav and selected, as pasted ones are. A sorted list
        // would have a.wav first.
        EXPECT_EQ(Names(list), QStringList({"b.wav", "a.wav", "c.wav"}));
        EXPECT_EQ(SelectedNames(list), QStringList({"a.wav", "c.wav"}));
        EXPECT_EQ(MenuState(list, ID_UNDO_DELETE), 0) << "one Undo for one delete";

        // Shift+Delete skips the trash this once.
        m_answers[IDS_DELETE_ITEMS] = IDYES;
        Select(list, {"c.wav"});
        Key(list, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(Names(list), QStringList({"b.wav", "a.wav"}));
        // Shift changed the meaning of one key press only; the stored setting is as it was.
        EXPECT_FALSE(m_preferences.m_deleteForGood);
        EXPECT_FALSE(Exists("c.wav"));
        EXPECT_EQ(MenuState(list, ID_UNDO_DELETE), -1);
        // Written behind the list's back, so the list needs Refresh() to show it before the next
        // step.
        Make("c.wav");
        list.Refresh();

        // The setting deletes for good, and then asks as before.
        list.OnCommand(ID_DELETE_FOR_GOOD);
        EXPECT_TRUE(m_preferences.m_deleteForGood);
        m_answers[IDS_DELETE_ITEMS] = IDYES;
        Select(list, {"b.wav"});
        list.OnCommand(ID_DELETE);
        EXPECT_EQ(Names(list), QStringList({"a.wav", "c.wav"}));
        EXPECT_EQ(MenuState(list, ID_UNDO_DELETE), -1) << "nothing in the trash to put back";
    });
    EXPECT_TRUE(Exists("a.wav"));
    EXPECT_FALSE(Exists("b.wav"));
    EXPECT_TRUE(Exists("c.wav"));
    // One trash question, then one for Shift+Delete and one for the delete under the changed
    // setting. The undo asks nothing.
    EXPECT_EQ(m_boxes,
              std::vector<unsigned>({IDS_TRASH_ITEMS, IDS_DELETE_ITEMS, IDS_DELETE_ITEMS}));
}

TEST_F(FileCommandsTest, LinksAreMarkedAndHiddenNamesFollowTheirToggle)
{
    Make("a.wav");
    Make(".hidden.wav");
    MakeFolder("sub");
    // The targets are relative and so are resolved from the link's own folder. "gone" names
    // nothing there, which makes the third link a dangling one.
    ASSERT_EQ(::symlink("a.wav", QFile::encodeName(m_folder + "to-a.wav").constData()), 0);
    ASSERT_EQ(::symlink("sub", QFile::encodeName(m_folder + "to-sub").constData()), 0);
    ASSERT_EQ(::symlink("gone", QFile::encodeName(m_folder + "dangling.wav").constData()), 0);
    Choose(FSDM_SHOW_FOLDERS, 0, [&](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        // A link to a folder stands among the folders, while a dangling link, whose target cannot
        // be a folder, stands among the files.
        ASSERT_EQ(Names(list), QStringList({"..", "sub", "to-sub", ".hidden.wav", "a.wav",
                                            "dangling.wav", "to-a.wav"}));
        const CFileListModel& model = list.Model();
        auto cell = [&](const QString& name, int role) {
            return model.data(model.index(RowOf(list, name), CFileListModel::COLUMN_NAME), role);
        };
        for (const char* link : {"to-sub", "dangling.wav", "to-a.wav"})
            EXPECT_TRUE(cell(link, Qt::FontRole).value<QFont>().italic()) << link;
        for (const char* plain : {"sub", "a.wav"})
            EXPECT_FALSE(cell(plain, Qt::FontRole).value<QFont>().italic()) << plain;
        EXPECT_EQ(cell("to-sub", Qt::AccessibleTextRole).toString(), "to-sub, link to a folder");
        // More text follows the comma, so only the start is compared.
        EXPECT_TRUE(cell("to-a.wav", Qt::AccessibleTextRole)
                        .toString()
                        .startsWith(u"to-a.wav, link to a file, "));
        EXPECT_EQ(cell("sub", Qt::AccessibleTextRole).toString(), "sub, folder");

        // The tree marks its links to folders alike.
        CFSDFolderTree& tree = *dialog.Tree();
        // Reads the folder's children into the tree first, because ItemOfPath below has to find
        // their items.
        tree.ReadChildren(tree.currentItem());
        QTreeWidgetItem* toSub = tree.ItemOfPath(m_folder + "to-sub/");
        QTreeWidgetItem* sub = tree.ItemOfPath(m_folder + "sub/");
        ASSERT_NE(toSub, nullptr);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(toSub->font(0).italic());
        EXPECT_FALSE(sub->font(0).italic());
        EXPECT_EQ(toSub->data(0, Qt::AccessibleTextRole).toString(), "to-sub, link to a folder");

        // Hidden names leave the list and come back; the choice is remembered.
        list.OnCommand(ID_SHOW_HIDDEN);
        EXPECT_FALSE(m_preferences.m_showHidden);
        EXPECT_FALSE(Names(list).contains(".hidden.wav"));
        // The command stays enabled while hidden names are off; it is also the way to bring them
        // back.
        EXPECT_EQ(MenuState(list, ID_SHOW_HIDDEN), 1);
        list.OnCommand(ID_SHOW_HIDDEN);
        EXPECT_TRUE(Names(list).contains(".hidden.wav"));
    });
    // A second chooser opens with the choice already off. Without FSDM_SHOW_FOLDERS its list has
    // neither ".." nor folders, so only the three visible files remain.
    m_preferences.m_showHidden = false;
    Choose(0, 0, [&](CFSDFileSelectDlg& dialog) {
        EXPECT_EQ(Names(*dialog.List()), QStringList({"a.wav", "dangling.wav", "to-a.wav"}));
    });
}

TEST_F(FileCommandsTest, TheFolderQuestionNamesItsThreeAnswers)
{
    Make("src/songs/a.wav");
    MakeFolder("dst/songs");
    QStringList labels;
    // Replaces the fixture's answerer in order to catch the button labels, so it has to record the
    // string id itself. It answers No throughout, which is the middle button, Keep Both: the
    // pasted folder becomes "Copy - songs" beside the old one.
    SetMessageBoxAnswerer([&](const MessageBoxRecord& box) {
        m_boxes.push_back(box.stringId);
        labels = box.labels;
        return IDNO;
    });
    Choose(FSDM_SHOW_FOLDERS, 0, [&](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree& tree = *dialog.Tree();
        CFSDFileList& list = *dialog.List();
        tree.SelectPath(m_folder + "src");
        Select(list, {"songs"});
        list.OnCommand(ID_COPY);
        tree.SelectPath(m_folder + "dst");
        list.OnCommand(ID_PASTE);
        // The new folder is added after the others; the folder's watch may have read the
        // list again, sorted, by now, so the names are compared without their order.
        QStringList names = Names(list);
        names.sort();
        EXPECT_EQ(names, QStringList({"..", "Copy - songs", "songs"}));
    });
    EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_FOLDER_EXISTS}));
    EXPECT_EQ(labels, QStringList({"Merge", "Keep Both", "Skip"}));
    EXPECT_TRUE(Exists("dst/Copy - songs/a.wav"));
}

TEST_F(FileCommandsTest, ShiftCtrlAndTheSelectionModeChooseTheItemsTheCommandsTake)
{
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"})
        Make(name);
    Choose(0, OFN_ALLOWMULTISELECT, [&](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        QAbstractItemView* view = list.View();
        view->setFocus();
        auto click = [&](const QString& name, Qt::KeyboardModifiers modifiers) {
            // The row's rectangle is in viewport coordinates, so the click goes to the viewport
            // and not to the view around it.
            const QRect rect = view->visualRect(list.Model().index(RowOf(list, name), 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
        };
        // The plain click selects a.wav, Shift extends the range to c.wav and takes b.wav in
        // between, and Ctrl adds e.wav without d.wav.
        click("a.wav", Qt::NoModifier);
        click("c.wav", Qt::ShiftModifier);
        click("e.wav", Qt::ControlModifier);
        EXPECT_EQ(SelectedNames(list), QStringList({"a.wav", "b.wav", "c.wav", "e.wav"}));
        Key(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(GhostedNames(list), QStringList({"a.wav", "b.wav", "c.wav", "e.wav"}));

        // Without keys: the selection mode makes each tap add or take away one item.
        list.OnCommand(ID_MULTIPLE_SELECTION);
        ASSERT_TRUE(list.IsMultipleSelectionMode());
        // Starting from a, b, c and e, the taps take b away, add d and take e away, which leaves
        // a, c and d.
        click("b.wav", Qt::NoModifier);
        click("d.wav", Qt::NoModifier);
        click("e.wav", Qt::NoModifier);
        EXPECT_EQ(SelectedNames(list), QStringList({"a.wav", "c.wav", "d.wav"}));
        m_answers[IDS_DELETE_ITEMS] = IDYES;
        list.OnCommand(ID_DELETE);
        // The delete also ends the selection mode, so the next tap selects in the usual way.
        EXPECT_FALSE(list.IsMultipleSelectionMode());
        EXPECT_EQ(Names(list), QStringList({"b.wav", "e.wav"}));
    });
    EXPECT_FALSE(Exists("a.wav"));
    EXPECT_TRUE(Exists("b.wav"));
    EXPECT_FALSE(Exists("d.wav"));
}

TEST_F(FileCommandsTest, AnItemWhoseNameIsNotTextIsLeftAloneAndTheUserIsTold)
{
    // The byte 0xff cannot occur in UTF-8, so this name has no exact QString. The file is
    // therefore created with open() on the raw bytes instead of through Make().
    const QByteArray bad = QFile::encodeName(m_folder) + "bad\xff.wav";
    const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    Make("ok.wav");
    Make("other.wav");
    Choose(0, OFN_ALLOWMULTISELECT, [&](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        ASSERT_EQ(list.Count(), 3);
        // The row is looked up by its record's flag, since the shown form of the name is not
        // something to search for.
        const int badRow = list.Record(0).undecodable ? 0 : 1;
        ASSERT_TRUE(list.Record(badRow).undecodable);

        Select(list, {list.Name(badRow), "ok.wav"});
        list.OnCommand(ID_COPY);
        // The rest of a mixed selection is still copied; only the item without a usable name is
        // dropped, with a box to say so.
        EXPECT_EQ(GhostedNames(list), QStringList({"ok.wav"}));

        m_answers[IDS_DELETE_ITEMS] = IDYES;
        Select(list, {list.Name(badRow), "ok.wav"});
        list.OnCommand(ID_DELETE);
        EXPECT_EQ(list.Count(), 2);
        EXPECT_TRUE(list.Record(badRow).undecodable);

        Select(list, {list.Name(badRow)});
        // Refused with a box and no property dialog, so none is waited for here.
        list.OnCommand(ID_PROPERTY);
    });
    // The temporary folder cannot remove a name that is not text by itself.
    EXPECT_EQ(::unlink(bad.constData()), 0);
    EXPECT_FALSE(Exists("ok.wav"));
    EXPECT_TRUE(Exists("other.wav"));
    // In order: the copy's notice, the delete's notice followed by its question for ok.wav, and
    // the notice for the properties.
    EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_UNDECODABLE_ITEM, IDS_UNDECODABLE_ITEM,
                                              IDS_DELETE_ITEMS, IDS_UNDECODABLE_ITEM}));
}

TEST_F(FileCommandsTest, DeletingTheTreesFolderRemovesItsItemOrReadsItAgain)
{
    Make("gone/deep/a.wav");
    Make("stays/locked.wav");
    Make("stays/free.wav");
    SetReadOnly("stays/locked.wav", true);
    Choose(FSDM_SHOW_FOLDERS, 0, [&](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree& tree = *dialog.Tree();
        CFSDFileList& list = *dialog.List();
        // Visiting gone/deep first opens the branch above it, so the refused delete below can be
        // seen to leave gone expanded.
        tree.SelectPath(m_folder + "gone/deep");
        tree.SelectPath(m_folder + "gone");
        tree.setFocus();

        m_answers[IDS_DELETE_FOLDER] = IDNO;
        QTest::keyClick(&tree, Qt::Key_Delete);
        EXPECT_EQ(tree.CurrentPath(), m_folder + "gone/");
        EXPECT_TRUE(tree.currentItem()->isExpanded());

        m_answers[IDS_DELETE_FOLDER] = IDYES;
        QTest::keyClick(&tree, Qt::Key_Delete);
        // The parent takes the selection and the list shows it without the folder.
        EXPECT_EQ(tree.CurrentPath(), m_folder);
        EXPECT_EQ(tree.ItemOfPath(m_folder + "gone/"), nullptr);
        EXPECT_EQ(list.Folder(), m_folder);
        EXPECT_EQ(Names(list), QStringList({"..", "stays"}));

        // A folder that keeps a skipped file stays, and its item is read again.
        m_answers[IDS_DELETE_READONLY] = IDNO;
        tree.SelectPath(m_folder + "stays");
        tree.OnCommand(ID_DELETE_FOLDER);
        EXPECT_EQ(tree.CurrentPath(), m_folder + "stays/");
        EXPECT_NE(tree.ItemOfPath(m_folder + "stays/"), nullptr);
        EXPECT_EQ(Names(list), QStringList({"..", "locked.wav"}));
    });
    EXPECT_FALSE(Exists("gone"));
    EXPECT_TRUE(Exists("stays/locked.wav"));
    EXPECT_FALSE(Exists("stays/free.wav"));
    // The folder question comes three times: No and Yes for gone, then Yes for stays. The last
    // delete also asks about locked.wav and, after No, reports that something was skipped.
    EXPECT_EQ(m_boxes,
              std::vector<unsigned>({IDS_DELETE_FOLDER, IDS_DELETE_FOLDER, IDS_DELETE_FOLDER,
                                     IDS_DELETE_READONLY, IDS_SKIPPED_SOME}));
}

TEST_F(FileCommandsTest, NewFolderOpensItsLabelAndTheTypedNameRenamesIt)
{
    // With the numbers 1 and 2 taken, the new folder has to be number 3.
    MakeFolder("NewFolder(1)");
    MakeFolder("NewFolder(2)");
    Choose(0, 0, [&](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree& tree = *dialog.Tree();
        CFSDFileList& list = *dialog.List();
        tree.setFocus();
        tree.OnCommand(ID_NEW_FOLDER);
        // The folder is on disk before a name is typed, so ending the edit renames an existing
        // folder rather than creating one.
        EXPECT_TRUE(Exists("NewFolder(3)"));
        ASSERT_TRUE(tree.IsEditingLabel());
        EXPECT_EQ(tree.CurrentPath(), m_folder + "NewFolder(3)/");
        // The new folder is listed once, at the end of its parent.
        QTreeWidgetItem* parent = tree.currentItem()->parent();
        // Two folders made above plus the new one. A fourth child would mean that the new folder
        // was added twice.
        ASSERT_EQ(parent->childCount(), 3);
        EXPECT_EQ(parent->child(2), tree.currentItem());
        Shoot(&dialog, QStringLiteral("file-chooser-new-folder"));

        // Blanks around the name are trimmed: "  Songs " becomes "Songs".
        TypeLabel(tree, QStringLiteral("  Songs "));
        EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("Songs"));
        EXPECT_EQ(tree.CurrentPath(), m_folder + "Songs/");
        EXPECT_EQ(list.Folder(), m_folder + "Songs/");
        // The Enter that ended the edit must stay in the editor; taken by the dialog as OK, it
        // would close the chooser.
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_TRUE(Exists("Songs"));
    EXPECT_FALSE(Exists("NewFolder(3)"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(FileCommandsTest, FolderRenameOutcomesInTheTree)
{
    // Each row is one typed name with the boxes it brings, whether the editor opens again, and the
    // folder's name afterwards. A name of blanks is refused without a box, but the editor still
    // comes back.
    const struct
    {
        const char* typed;
        std::vector<unsigned> boxes;
        bool editAgain;
        const char* onDisk;  // the folder's name afterwards
    } cases[] = {
        {"Renamed", {}, false, "Renamed"},
        {"OLD", {}, false, "OLD"},  // letter case is a rename of its own here
        {"a?b", {IDS_BAD_CHARACTERS}, true, "old"},
        {"taken", {IDS_SAME_NAME_FOLDER}, true, "old"},
        {"   ", {}, true, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The folder inside goes along with a rename, so finding "inner" under the final name
        // shows that the folder itself was moved and not made anew.
        MakeFolder("old/inner");
        MakeFolder("taken");
        // The rows share one fixture, so the boxes of the row before must not count for this one.
        m_boxes.clear();
        Choose(0, 0, [&](CFSDFileSelectDlg& dialog) {
            CFSDFolderTree& tree = *dialog.Tree();
            tree.SelectPath(m_folder + "old");
            tree.setFocus();
            ASSERT_TRUE(tree.EditLabel(tree.currentItem()));
            TypeLabel(tree, QLatin1String(c.typed));
            if (c.editAgain) {
                EXPECT_TRUE(ProcessUntil([&] { return tree.IsEditingLabel(); }));
                EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("old"));
                // Leaves the reopened editor without a change, so that the paths below are read
                // with no edit in progress.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                EXPECT_TRUE(ProcessUntil([&] { return !tree.IsEditingLabel(); }));
            } else {
                // The editor opens again through a queued call, if at all.
                ASSERT_TRUE(ProcessPosted());
                EXPECT_FALSE(tree.IsEditingLabel());
                EXPECT_EQ(tree.currentItem()->text(0), QLatin1String(c.onDisk));
            }
            const QString path = m_folder + QLatin1String(c.onDisk) + u'/';
            EXPECT_EQ(tree.CurrentPath(), path);
            EXPECT_EQ(dialog.List()->Folder(), path);
        });
        EXPECT_EQ(m_boxes, c.boxes);
        EXPECT_TRUE(Exists(QLatin1String(c.onDisk) + "/inner"));
        // The next row makes "old" and "taken" again and has to start without the renamed folder
        // or its content.
        QDir(m_folder + QLatin1String(c.onDisk)).removeRecursively();
        QDir(m_folder + "taken").removeRecursively();
    }
}

TEST_F(FileCommandsTest, AFailedRenameIsReportedAndTheLabelStays)
{
    MakeFolder("old");
    Choose(0, 0, [&](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree& tree = *dialog.Tree();
        tree.SelectPath(m_folder + "old");
        ASSERT_TRUE(tree.EditLabel(tree.currentItem()));
        // Gone behind the chooser's back while its name was edited.
        ASSERT_TRUE(QDir(m_folder).rmdir("old"));
        // The rename has no source folder any more, so it must fail with a box, and the tree must
        // put the old label back in place of the typed one.
        TypeLabel(tree, QStringLiteral("new"));
        ASSERT_TRUE(ProcessPosted());
        EXPECT_FALSE(tree.IsEditingLabel());
        EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("old"));
    });
    EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_RENAME_FAILED}));
    EXPECT_FALSE(Exists("new"));
}

TEST_F(FileCommandsTest, PropertyDialogChangesReadOnlyAndTheListRecordFollows)
{
    Make("bell.wav", QByteArray(9876, 'x'));
    SetReadOnly("bell.wav", true);
    Choose(FSDM_SHOW_FOLDERS, 0, [&](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        // Nothing focused: the list asks for a file first.
        list.View()->selectionModel()->clear();
        // clear() above also drops the current row, which clearSelection() would keep, so the
        // command has no file to fall back on.
        list.OnCommand(ID_PROPERTY);
        EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_SELECT_ON_LIST}));

        const int row = RowOf(list, "bell.wav");
        Select(list, {"bell.wav"});
        ASSERT_TRUE(list.Record(row).attributes & FILE_ATTRIBUTE_READONLY);
        // Two passes in opposite directions: the first finds the box checked and clears it, the
        // second finds it clear and checks it. The file ends read-only, as it began.
        for (bool readOnly : {true, false}) {
            // Has to be arranged before the command below, which returns only once the dialog is
            // closed. That also keeps readOnly alive for the reference taken here.
            WhenPropertyDialog([&](CFSDFilePropertyDlg& property) {
                EXPECT_EQ(property.GetDlgItemText(CFSDFilePropertyDlg::IDC_FOLDER), m_folder);
                EXPECT_EQ(property.GetDlgItemText(CFSDFilePropertyDlg::IDC_NAME), "bell.wav");
                EXPECT_EQ(property.GetDlgItemText(CFSDFilePropertyDlg::IDC_SIZE),
                          CFSDFilePropertyDlg::SizeText(9876));
                auto* box = property.Item<QAbstractButton>(CFSDFilePropertyDlg::IDC_READONLY);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->isChecked(), readOnly);
                box->setChecked(!readOnly);
                property.OnCommand(IDOK);
            });
            list.OnCommand(ID_PROPERTY);
            EXPECT_EQ(IsReadOnly("bell.wav"), !readOnly);
            // The record is right without a Refresh(), so the list itself took over the change
            // made in the dialog.
            EXPECT_EQ(bool(list.Record(row).attributes & FILE_ATTRIBUTE_READONLY), !readOnly);
        }
        // A folder item shows the folder's path and no name.
        Select(list, {".."});
        WhenPropertyDialog([&](CFSDFilePropertyDlg& property) {
            EXPECT_EQ(property.GetDlgItemText(CFSDFilePropertyDlg::IDC_FOLDER), m_folder + "..");
            EXPECT_EQ(property.GetDlgItemText(CFSDFilePropertyDlg::IDC_NAME), QString());
            EXPECT_EQ(property.GetDlgItemText(CFSDFilePropertyDlg::IDC_SIZE),
                      CFSDFilePropertyDlg::SizeText(0));
            property.EndDialog(IDCANCEL);
        });
        list.OnCommand(ID_PROPERTY);
    });
    // Still the one box from the start: neither the changes nor the folder's properties brought up
    // another.
    EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_SELECT_ON_LIST}));
}

TEST_F(FileCommandsTest, TreePropertiesShowTheRootAndRefuseAFolderThatIsGone)
{
    MakeFolder("gone");
    Choose(0, 0, [&](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree& tree = *dialog.Tree();
        tree.SelectPath(QStringLiteral("/"));
        tree.setFocus();
        // Set inside the callback, so the check after the command proves that a property dialog
        // really opened.
        bool shown = false;
        WhenPropertyDialog([&](CFSDFilePropertyDlg& property) {
            shown = true;
            EXPECT_EQ(property.GetDlgItemText(CFSDFilePropertyDlg::IDC_FOLDER), "/");
            EXPECT_EQ(property.GetDlgItemText(CFSDFilePropertyDlg::IDC_NAME), QString());
            EXPECT_FALSE(property.GetDlgItem(CFSDFilePropertyDlg::IDC_NAME_LABEL)->isVisible());
            property.EndDialog(IDOK);
        });
        // The chooser's own Property command, with the tree focused.
        dialog.OnCommand(ID_PROPERTY);
        EXPECT_TRUE(shown);

        tree.SelectPath(m_folder + "gone");
        // Removed from disk while the tree still has its item, so the command meets a path that no
        // longer exists.
        ASSERT_TRUE(QDir(m_folder).rmdir("gone"));
        tree.OnCommand(ID_FOLDER_PROPERTY);
        // The chooser is again the topmost modal window, so no property dialog was left open for
        // the missing folder; the box recorded below is the answer instead.
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    });
    EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_FOLDER_GONE}));
}

}  // namespace
