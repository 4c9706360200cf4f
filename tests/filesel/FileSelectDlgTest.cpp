// SPDX-License-Identifier: GPL-3.0-or-later
// The file chooser through FSDGetFileName on real temporary folders: the dialog runs modally
// offscreen and is driven through its controls and commands while it is open.
#include "filesel/ui/chooser/FileSelectDlg.h"
#include "filesel/chooser/FileSelectPreferences.h"
#include "filesel/ui/chooser/FileList.h"
#include "filesel/ui/chooser/FileListCommands.h"
#include "filesel/ui/chooser/FolderTree.h"
#include "filesel/ui/controls/FSDComboBox.h"
#include "filesel/ui/pickers/FSDRenameDlg.h"
#include "platform/resource/ResourceModule.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RawNameFile.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The filter is a list of text and pattern pairs split by "|", and nFilterIndex counts the pairs
// from 1: index 1 selects the WAV entry, index 2 the entry for all files.
const QString WAV_FILTER = QStringLiteral("WAV File(*.WAV)|*.WAV|All Files(*.*)|*.*||");

// One message box that came up during a test, kept so that the test can check which question was
// asked and with what text.
struct Box
{
    unsigned id;
    QString text;
};

// Each test gets its own temporary folder, a fresh request and an answerer that records message
// boxes instead of showing them. A test makes files, fills m_request, runs Choose with a body that
// acts on the open dialog, and then checks Result() for the names handed back and BoxIds() for the
// messages. m_buffer, m_boxes and m_request stay as they are between two Choose calls of one test,
// so a test that loops over cases has to reset what must not carry over.
class FileSelectDlgTest : public ::testing::Test
{
protected:
    // Resources, screen size, common preferences, last split and the message box answerer are
    // global to the process. They are set anew here so that no test depends on which one ran
    // before it.
    void SetUp() override
    {
        CResources::SetCurrent(CResourceModule::Builtin());
        CDialog::SetScreenSize(QSize(240, 320));
        CFileSelectPreferences::SetCommon(&m_preferences);
        // The last pane split is static and outlives a dialog. Without the reset, a test that
        // enlarges a pane would change the starting heights of the next test's chooser.
        CFSDFileSelectDlg::ResetLastSplit();
        // The answer is read from m_answer when the box comes up, not when the answerer is set, so
        // a test can change it between two runs. The lambda holds this fixture, which is why
        // TearDown has to take it out again.
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back({box.stringId, box.text});
            return m_answer;
        });
        // A fatal failure in SetUp keeps the test body from running, so no test works on paths
        // below a folder that was not made.
        ASSERT_TRUE(m_dir.isValid());
        // m_folder ends with a slash, as the folder paths of the tree and the list do, so the two
        // can be compared directly and a file name can be appended as it is.
        m_folder = m_dir.path() + QLatin1Char('/');
    }
    // The answerer and the common preferences point into this fixture, which is destroyed after
    // this method, so both are unhooked first.
    void TearDown() override
    {
        SetMessageBoxAnswerer({});
        CFileSelectPreferences::SetCommon(nullptr);
        // Events still waiting in the queue are delivered before the check, because a window may
        // need them to finish closing.
        QApplication::processEvents();
        // topLevelWidgets also lists hidden windows, so a dialog or menu that was closed but never
        // destroyed fails the test too.
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window was left over";
    }

    // Parent folders are made as needed: "sub/three.txt" also makes "sub". A file that exists is
    // emptied and written again. The ASSERT leaves only this helper, so a test goes on after a
    // failure here.
    void Make(const QString& name, const QByteArray& data = "x") const
    {
        QDir().mkpath(QFileInfo(m_folder + name).path());
        QFile file(m_folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(data);
    }
    void MakeFolder(const QString& name) const { ASSERT_TRUE(QDir().mkpath(m_folder + name)); }

    // Runs the chooser; body acts on the open dialog, which is cancelled afterwards unless
    // body closed it.
    bool Choose(uint32_t mode, const std::function<void(CFSDFileSelectDlg&)>& body,
                uint32_t maxFile = 1024, bool useCommon = false)
    {
        // The buffer is filled with "#" rather than zeros, so a double NUL can only be found where
        // the chooser wrote one. A result with a missing end is thus noticed instead of being
        // completed by leftover zeros.
        m_buffer.assign(maxFile, u'#');
        // An empty string at the start means that no name is proposed to the chooser.
        m_buffer[0] = 0;
        m_request.lpstrFile = m_buffer.data();
        m_request.nMaxFile = maxFile;
        // Only a null folder is replaced by the temporary one. A test that wants to pass an empty
        // folder gives "", which is empty but not null. The value stays in m_request for the next
        // run.
        if (m_request.lpstrInitialDir.isNull())
            m_request.lpstrInitialDir = m_dir.path();
        // The action has to be set up before the chooser is called, since FSDGetFileName returns
        // only once its modal dialog has closed.
        WhenModal([body](QWidget* modal) {
            auto* dialog = qobject_cast<CFSDFileSelectDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            body(*dialog);
            // A body that ended with a successful OK has already closed the dialog. In every other
            // case it must be cancelled here, or the modal call below would not come back.
            if (dialog->isVisible())
                dialog->OnCommand(IDCANCEL);
        });
        // True means that a choice was taken; a cancel, including the one above, gives false. The
        // options, style and folders arguments are null here, so tests that need them call
        // FSDGetFileName themselves.
        return FSDGetFileName(&m_request, mode, QString(), QString(), nullptr, nullptr, nullptr,
                              useCommon);
    }

    // The result up to its final double NUL.
    std::u16string Result() const
    {
        // Writing the bound as i + 1 < size keeps the look at the next character inside the buffer
        // and also holds for an empty buffer, where size - 1 would wrap around.
        for (size_t i = 0; i + 1 < m_buffer.size(); ++i) {
            // Both NULs are part of the returned string, so a comparison also checks the end. For
            // "/t/a" followed by two NULs, i is 4 and six characters are returned. Single NULs
            // between the names of a multiple selection are passed over.
            if (m_buffer[i] == 0 && m_buffer[i + 1] == 0)
                return std::u16string(m_buffer.data(), i + 2);
        }
        // An empty string tells that no double NUL was found, which no successful result can
        // equal.
        return {};
    }
    static std::u16string U16(const QString& text) { return text.toStdU16String(); }

    // Gives the texts as the user sees them, in row order. They can differ from the file names
    // that RowOf looks for: "to-sub.lnk" is shown as "to-sub".
    static QStringList Shown(const CFSDFileList& list)
    {
        QStringList names;
        for (int row = 0; row < list.Count(); ++row)
            names << list.Record(row).display;
        return names;
    }
    // Looks for the exact file name, letter case and extension included, not for the shown text.
    static int RowOf(const CFSDFileList& list, const QString& name)
    {
        for (int row = 0; row < list.Count(); ++row) {
            if (list.Record(row).name == name)
                return row;
        }
        // ADD_FAILURE marks the test as failed without leaving the function, which an ASSERT could
        // not do in a function that returns a value. The caller goes on with row -1.
        ADD_FAILURE() << "no row " << name.toStdString();
        return -1;
    }
    // Replaces the text of the Name box through real key events. Typed keys make a QLineEdit emit
    // textEdited, which setText does not, so the dialog sees the same signals as with a user at
    // the keyboard.
    static void TypeName(CFSDFileSelectDlg& dialog, const QString& text)
    {
        QLineEdit* box = dialog.NameBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // The numbers come in the order in which the boxes appeared, so comparing with a list checks
    // their order and that there was no further box.
    std::vector<unsigned> BoxIds() const
    {
        std::vector<unsigned> ids;
        for (const Box& box : m_boxes)
            ids.push_back(box.id);
        return ids;
    }

    // The folder and everything in it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_folder;
    CFileSelectPreferences m_preferences;
    OPENFILENAME m_request;
    // m_request.lpstrFile points into this vector. After each assign the pointer has to be taken
    // again, because the storage may have moved.
    std::vector<char16_t> m_buffer;
    std::vector<Box> m_boxes;
    int m_answer = IDOK;
};

// The chooser is called directly because Choose has no way to pass the options. Option texts and a
// valid index are given here but the label is empty, and the row is expected to stay hidden;
// OptionsRowGivesTheChosenIndex passes a label and gets the row.
TEST_F(FileSelectDlgTest, WithoutAFilterOneAllFilesEntryAndNoOptionsRow)
{
    Make("bell.wav");
    Make("README");
    int option = 1;
    m_buffer.assign(260, 0);
    m_request.lpstrFile = m_buffer.data();
    m_request.nMaxFile = 260;
    m_request.lpstrInitialDir = m_dir.path();
    WhenModal([](QWidget* modal) {
        auto& dialog = *qobject_cast<CFSDFileSelectDlg*>(modal);
        ASSERT_EQ(dialog.TypeList()->count(), 1);
        EXPECT_EQ(dialog.TypeList()->itemText(0), QStringLiteral("All Files(*.*)"));
        EXPECT_FALSE(dialog.OptionsList()->isVisible());
        // The order ignores letter case: by character code "README" would come before "bell.wav".
        EXPECT_EQ(Shown(*dialog.List()), QStringList({"bell.wav", "README"}));
        dialog.OnCommand(IDCANCEL);
    });
    EXPECT_FALSE(FSDGetFileName(&m_request, FSDM_SHOW_OPTIONS, QString(),
                                QStringLiteral("One|Two||"), &option));
}

// Each case opens the chooser once on the same five files and checks which type is selected and
// which files pass. The names mix upper and lower case, so the patterns prove to ignore it:
// "*.WAV" lets "ring.wav" through.
TEST_F(FileSelectDlgTest, TypeListAndExtensionFilterFollowTheFilter)
{
    for (const char* name : {"bell.WAV", "ring.wav", "song.mp3", "notes.txt", "README"})
        Make(QLatin1String(name));
    // Index 0 selects no entry and lists every file. In "*.wav; *.MP3" the blank after the
    // semicolon does not spoil the second pattern. "*.*" also matches "README", which has no dot.
    const struct
    {
        const char* filter;
        // Counted from 1 as in the request, with 0 for no choice, whereas selected below is the
        // row of the type list counted from 0, or -1 for none. Index 2 therefore goes with
        // selected 1.
        uint32_t index;
        int selected;
        QStringList shown;
        bool nulSeparated = false;
    } cases[] = {
        {"WAV File(*.WAV)|*.WAV|All Files(*.*)|*.*||", 1, 0, {"bell.WAV", "ring.wav"}},
        {"WAV File(*.WAV)|*.WAV|All Files(*.*)|*.*||",
         0,
         -1,
         {"bell.WAV", "notes.txt", "README", "ring.wav", "song.mp3"}},
        {"WAV File(*.WAV)|*.WAV|All Files(*.*)|*.*||",
         2,
         1,
         {"bell.WAV", "notes.txt", "README", "ring.wav", "song.mp3"}},
        {"Sounds|*.wav; *.MP3|", 1, 0, {"bell.WAV", "ring.wav", "song.mp3"}},
        {"Any|*.txt;*.*|", 1, 0, {"bell.WAV", "notes.txt", "README", "ring.wav", "song.mp3"}},
        // A filter without its end is read as far as it goes.
        {"Text|*.txt|Broken", 1, 0, {"notes.txt"}},
        // NUL-separated with index 0: the filter read up to its first NUL is the first
        // entry's text, which is therefore selected ("|" below stands for NUL).
        {"WAV File(*.WAV)|*.WAV|All Files(*.*)|*.*||", 0, 0, {"bell.WAV", "ring.wav"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // A new request per case drops what the case before left in it. The initial folder becomes
        // null again, so Choose fills in the temporary one.
        m_request = OPENFILENAME();
        m_request.lpstrFilter = QLatin1String(c.filter);
        // A QString can hold NUL characters in its middle, so the separators can be swapped
        // without cutting the filter short.
        if (c.nulSeparated)
            m_request.lpstrFilter.replace(QLatin1Char('|'), QChar(0));
        m_request.nFilterIndex = c.index;
        // The count is taken inside the dialog and checked after it. If the body never ran, it
        // would still be 0 and the test would fail instead of passing with nothing checked.
        int entries = 0;
        Choose(0, [&](CFSDFileSelectDlg& dialog) {
            entries = dialog.TypeList()->count();
            EXPECT_EQ(dialog.TypeList()->currentIndex(), c.selected);
            EXPECT_EQ(Shown(*dialog.List()), c.shown);
        });
        EXPECT_GE(entries, 1);
    }
}

// A path whose end is missing is shortened until a folder exists: "a/b/missing/deeper" gives
// "a/b/". An empty or relative path leads to the root folder. The tree and the list must agree on
// the folder in every case.
TEST_F(FileSelectDlgTest, InitialFolderFallsBackToItsDeepestExistingAncestor)
{
    MakeFolder("a/b");
    const struct
    {
        QString initial;
        QString selected;
    } cases[] = {
        {m_dir.path() + "/a/b/missing/deeper", m_folder + "a/b/"},
        {m_dir.path() + "/a/b/", m_folder + "a/b/"},
        {QString(), QStringLiteral("/")},
        {QStringLiteral("relative/a"), QStringLiteral("/")},
    };
    for (const auto& c : cases) {
        // Choose writes the temporary folder into a request without one, so the request is made
        // anew before each case.
        m_request = OPENFILENAME();
        // The null string marks the case without a folder. It is passed on as "", since Choose
        // would replace a null folder by the temporary one and the case would test something else.
        m_request.lpstrInitialDir = c.initial.isNull() ? QStringLiteral("") : c.initial;
        Choose(0, [&](CFSDFileSelectDlg& dialog) {
            EXPECT_EQ(dialog.Tree()->CurrentPath(), c.selected) << c.initial.toStdString();
            EXPECT_EQ(dialog.List()->Folder(), c.selected);
        });
    }
}

// With FSDM_DEFAULT_EXT the first OK only completes the name and keeps the dialog open, so that
// the user sees what will be taken; the second OK takes it. The extension comes from the selected
// filter entry.
TEST_F(FileSelectDlgTest, DefaultExtensionTakesTwoOks)
{
    Make("Bell.wav");
    m_request.lpstrFilter = WAV_FILTER;
    m_request.nFilterIndex = 1;
    ASSERT_TRUE(Choose(FSDM_DEFAULT_EXT, [](CFSDFileSelectDlg& dialog) {
        TypeName(dialog, QStringLiteral("bell"));
        dialog.OnCommand(IDOK);
        ASSERT_TRUE(dialog.isVisible());
        // The letter case of the file that exists is taken.
        EXPECT_EQ(dialog.NameBox()->text(), QStringLiteral("Bell.wav"));
        dialog.OnCommand(IDOK);
    }));
    EXPECT_EQ(Result(), U16(m_folder + "Bell.wav") + u'\0' + u'\0');
    // The index of the selected type is still 1 in the request afterwards, and the second run
    // below starts from it.
    EXPECT_EQ(m_request.nFilterIndex, 1u);

    ASSERT_TRUE(Choose(FSDM_DEFAULT_EXT, [](CFSDFileSelectDlg& dialog) {
        TypeName(dialog, QStringLiteral("new"));
        dialog.OnCommand(IDOK);
        // No "new" file exists whose letter case could be taken, so the extension stays as the
        // filter spells it, in capitals.
        EXPECT_EQ(dialog.NameBox()->text(), QStringLiteral("new.WAV"));
        dialog.OnCommand(IDOK);
    }));
    EXPECT_EQ(Result(), U16(m_folder + "new.WAV") + u'\0' + u'\0');
}

// A name with "*" or "?" that is no existing file works as a filter: OK lists the matches and
// leaves the dialog open. The folder "sub" does not show up in the lists because folders are only
// listed with FSDM_SHOW_FOLDERS.
TEST_F(FileSelectDlgTest, TypedPatternsList)
{
    Make("one.txt");
    Make("two.wav");
    MakeFolder("sub");
    Make("sub/three.txt");
    Choose(0, [this](CFSDFileSelectDlg& dialog) {
        TypeName(dialog, QStringLiteral("*.TXT"));
        dialog.OnCommand(IDOK);
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(Shown(*dialog.List()), QStringList({"one.txt"}));

        // A pattern with a folder part selects that folder and keeps only the pattern.
        TypeName(dialog, QStringLiteral("sub/t*"));
        dialog.OnCommand(IDOK);
        EXPECT_EQ(dialog.Tree()->CurrentPath(), m_folder + "sub/");
        EXPECT_EQ(dialog.NameBox()->text(), QStringLiteral("t*"));
        EXPECT_EQ(Shown(*dialog.List()), QStringList({"three.txt"}));
    });
}

// Any character but "/" may stand in a Linux name: typed or taken from the list, such a name is
// chosen as it is, and a "*" or "?" in it is no filter once the file is there.
TEST_F(FileSelectDlgTest, NamesWithAnyCharacterCanBeChosen)
{
    for (const char* name :
         {"alarm 10:30.wav", "a|b<c>.wav", "back\\slash.wav", "why?.wav", "star*.wav"}) {
        SCOPED_TRACE(name);
        Make(QString::fromUtf8(name));
        // The boxes of an earlier name would otherwise be counted against this one.
        m_boxes.clear();
        ASSERT_TRUE(Choose(0, [name](CFSDFileSelectDlg& dialog) {
            TypeName(dialog, QString::fromUtf8(name));
            dialog.OnCommand(IDOK);
        }));
        // The name went through without a question or a complaint, so the result below was not
        // reached by way of a message box.
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(Result(), U16(m_folder + QString::fromUtf8(name)) + u'\0' + u'\0');
    }
    // From the list: the keys put the name into the Name box.
    ASSERT_TRUE(Choose(0, [this](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        list.View()->setFocus();
        list.SelectRow(RowOf(list, QStringLiteral("star*.wav")), true);
        // The name with "*" must stand in the box unchanged, since OK takes the text from there
        // and has to find the file rather than list a pattern.
        EXPECT_EQ(dialog.NameBox()->text(), QStringLiteral("star*.wav"));
        dialog.OnCommand(IDOK);
    }));
    EXPECT_EQ(Result(), U16(m_folder + QStringLiteral("star*.wav")) + u'\0' + u'\0');
}

// The first OK opens the typed folder and empties the Name box. Only because the box is empty then
// does the second OK return the folder itself; FSDM_ALLOW_FOLDER is what permits that in place of
// a message.
TEST_F(FileSelectDlgTest, TypedFolderOpensItAndEmptyNameWithFoldersAllowedReturnsTheFolder)
{
    MakeFolder("sub");
    ASSERT_TRUE(Choose(FSDM_ALLOW_FOLDER, [this](CFSDFileSelectDlg& dialog) {
        TypeName(dialog, QStringLiteral("sub"));
        dialog.OnCommand(IDOK);
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Tree()->CurrentPath(), m_folder + "sub/");
        EXPECT_TRUE(dialog.NameBox()->text().isEmpty());
        dialog.OnCommand(IDOK);
    }));
    // A folder is handed back with its trailing slash, which tells it apart from a file.
    EXPECT_EQ(Result(), U16(m_folder + "sub/") + u'\0' + u'\0');
}

// OK with nothing chosen must mention only the ways of choosing that are on screen: both of them,
// the list alone when the Name box is hidden, or the name alone when the list is hidden.
TEST_F(FileSelectDlgTest, NothingChosenNamesWhatIsMissing)
{
    Make("a.wav");
    const struct
    {
        uint32_t mode;
        unsigned message;
    } cases[] = {
        {0, IDS_SELECT_OR_ENTER},
        {FSDM_HIDE_NAME, IDS_SELECT_ON_LIST},
        {FSDM_HIDE_LIST, IDS_ENTER_NAME},
    };
    for (const auto& c : cases) {
        m_boxes.clear();
        EXPECT_FALSE(Choose(c.mode, [](CFSDFileSelectDlg& dialog) {
            dialog.OnCommand(IDOK);
            // The message does not close the chooser. Choose cancels it afterwards, which is why
            // the result is false.
            EXPECT_TRUE(dialog.isVisible());
        }));
        EXPECT_EQ(BoxIds(), std::vector<unsigned>{c.message}) << c.mode;
    }
}

// Three rows are selected and then one of these files is typed in another letter case. The typed
// name comes first in the result and the selected row with the same name, ignoring case, is left
// out, so no file appears twice.
TEST_F(FileSelectDlgTest, MultiSelectionListsEveryNameOnce)
{
    for (const char* name : {"bell.wav", "ring.wav", "song.wav"})
        Make(QLatin1String(name));
    m_request.Flags = OFN_ALLOWMULTISELECT;
    ASSERT_TRUE(Choose(0, [](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        // With false, SelectRow adds the row to the selection instead of replacing it.
        for (const char* name : {"bell.wav", "ring.wav", "song.wav"})
            list.SelectRow(RowOf(list, QLatin1String(name)), false);
        TypeName(dialog, QStringLiteral("RING.wav"));
        dialog.OnCommand(IDOK);
    }));
    // The result is the folder, each name and a final empty name, all split by NULs. The length is
    // given because the literal begins with a NUL and would otherwise be read as empty: 1 + 3 * (8
    // + 1) + 1 = 29 characters.
    EXPECT_EQ(Result(), U16(m_folder) + std::u16string(u"\0RING.wav\0bell.wav\0song.wav\0\0", 29));
}

// A result needs room for two closing NULs, not one. Both sides of that limit are tried: one
// character too few, then exactly enough.
TEST_F(FileSelectDlgTest, AResultTooLongForTheCallerIsRefusedWithAMessage)
{
    Make("x.wav");
    const QString path = m_folder + "x.wav";
    // Room for the path and a single NUL. With a path of 20 characters maxFile is 21, but 22 are
    // needed.
    const auto maxFile = uint32_t(path.size() + 1);
    EXPECT_FALSE(Choose(
        0,
        [](CFSDFileSelectDlg& dialog) {
            TypeName(dialog, QStringLiteral("x.wav"));
            dialog.OnCommand(IDOK);
            // The chooser stays open, so that the user can choose something shorter.
            EXPECT_TRUE(dialog.isVisible());
            // The refused name is left selected, so the next key typed replaces it.
            EXPECT_EQ(dialog.NameBox()->selectedText(), QStringLiteral("x.wav"));
        },
        maxFile));
    ASSERT_EQ(BoxIds(), std::vector<unsigned>{IDS_PATH_TOO_LONG});
    // The message names the longest path that fits, which is the buffer size less the two NULs: 19
    // for a buffer of 21.
    EXPECT_TRUE(m_boxes[0].text.contains(QString::number(maxFile - 2)))
        << m_boxes[0].text.toStdString();
    EXPECT_TRUE(m_boxes[0].text.contains(path));
    // Choose put a NUL here before the call. It must still be there, since a refused path may not
    // leave a part of itself in the caller's buffer.
    EXPECT_EQ(m_buffer[0], 0) << "nothing written";

    // The same path fits one character more.
    m_boxes.clear();
    EXPECT_TRUE(Choose(
        0,
        [](CFSDFileSelectDlg& dialog) {
            TypeName(dialog, QStringLiteral("x.wav"));
            dialog.OnCommand(IDOK);
        },
        maxFile + 1));
    EXPECT_EQ(Result(), U16(path) + u'\0' + u'\0');
    EXPECT_TRUE(m_boxes.empty());
}

// The keys move the choice as taps do, and OK (Enter) takes the name that is shown.
TEST_F(FileSelectDlgTest, TheNameBoxFollowsTheKeysInTheList)
{
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        Make(QLatin1String(name));
    ASSERT_TRUE(Choose(0, [this](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        list.View()->setFocus();
        // Focus may arrive only after some events have been handled, and the key presses below are
        // meant for a list that has it.
        ASSERT_TRUE(ProcessUntil([&] { return list.View()->hasFocus(); }));
        list.onTap(RowOf(list, QStringLiteral("a.wav")));
        list.SelectRow(RowOf(list, QStringLiteral("a.wav")), true);
        // Two steps down from "a.wav" lead to "c.wav". The Name box has to follow both moves and
        // not stay with the tapped file.
        QTest::keyClick(list.View(), Qt::Key_Down);
        QTest::keyClick(list.View(), Qt::Key_Down);
        EXPECT_EQ(dialog.NameBox()->text(), QStringLiteral("c.wav"));
        QTest::keyClick(list.View(), Qt::Key_Return);
        // Enter may be carried out later from the event loop, so the test waits for the dialog to
        // close instead of checking at once.
        EXPECT_TRUE(ProcessUntil([&] { return !dialog.isVisible(); }));
    }));
    EXPECT_EQ(Result(), U16(m_folder + "c.wav") + u'\0' + u'\0');
}

// A typed name that is not there is reported in the language of the interface.
TEST_F(FileSelectDlgTest, AMissingTypedNameIsReportedFromTheStringTable)
{
    m_request.Flags = OFN_FILEMUSTEXIST;
    Choose(0, [](CFSDFileSelectDlg& dialog) {
        TypeName(dialog, QStringLiteral("gone.wav"));
        dialog.OnCommand(IDOK);
        EXPECT_TRUE(dialog.isVisible());
    });
    ASSERT_EQ(BoxIds(), std::vector<unsigned>{IDS_NOT_FOUND});
    // The expected text is built from the same string table entry with the full path in place of
    // "%s", so the test does not have to repeat the wording.
    EXPECT_EQ(m_boxes[0].text,
              LoadResString(IDS_NOT_FOUND).replace(QLatin1String("%s"), m_folder + "gone.wav"));
    // If the table gave an empty string, both sides above would be equal and prove nothing. This
    // checks that there is a real text.
    EXPECT_TRUE(m_boxes[0].text.startsWith(QLatin1String("The following")));
}

// The sizes 10, 300 and 2000 give an order by size, b, a, c, that differs from the order by name.
// The second half opens another chooser to see what was kept of the sorting.
TEST_F(FileSelectDlgTest, SortingTheSameKeyTwiceReversesAndOnlyTheKeyIsRemembered)
{
    Make("a.wav", QByteArray(300, 'x'));
    Make("b.wav", QByteArray(10, 'x'));
    Make("c.wav", QByteArray(2000, 'x'));
    Choose(FSDM_SHOW_FOLDERS, [](CFSDFileSelectDlg& dialog) {
        dialog.OnCommand(ID_SORT_SIZE);
        // The entry ".." stays on top in both directions; only the files below it are reversed.
        EXPECT_EQ(Shown(*dialog.List()), QStringList({"..", "b.wav", "a.wav", "c.wav"}));
        dialog.OnCommand(ID_SORT_SIZE);
        EXPECT_EQ(Shown(*dialog.List()), QStringList({"..", "c.wav", "a.wav", "b.wav"}));
        // Row 1 is "c.wav", the first file after "..", and column 1 is the size. 2000 bytes are a
        // little less than two times 1024 and show as "2K", so the size is not cut down to whole
        // kilobytes.
        EXPECT_EQ(dialog.List()
                      ->Model()
                      .data(dialog.List()->Model().index(1, 1), Qt::DisplayRole)
                      .toString(),
                  QStringLiteral("2K"));
    });
    // The key is stored although the dialog was cancelled.
    EXPECT_EQ(m_preferences.m_sortKey, 1);
    Choose(
        0,
        [](CFSDFileSelectDlg& dialog) {
            EXPECT_EQ(dialog.List()->SortKey(), 1);
            // The first run ended in descending order, but a new chooser begins ascending again.
            EXPECT_TRUE(dialog.List()->IsAscending());
            // The entry ".." appears even though the mode given is 0. With useCommon the folders
            // are thus not decided by the mode argument.
            EXPECT_EQ(Shown(*dialog.List()), QStringList({"..", "b.wav", "a.wav", "c.wav"}));
        },
        1024, true);
}

// Covers four kinds of shortcut, to a folder, to a file, to a missing target and with unreadable
// content, along with files that have no extension and the date and size columns. Shortcuts are
// looked up by file name, "to-sub.lnk", but shown without the extension when their target is
// found.
TEST_F(FileSelectDlgTest, ShortcutsAndExtensionlessFilesInTheList)
{
    MakeFolder("sub");
    Make("bell.wav");
    Make("zz");
    Make("aa");
    Make("to-sub.lnk", "1#" + QFile::encodeName(m_folder + "sub") + "\r\n");
    Make("to-bell.lnk", "1#" + QFile::encodeName(m_folder + "bell.wav") + "\r\n");
    Make("dead.lnk", "1#" + QFile::encodeName(m_folder + "gone.wav") + "\r\n");
    // The length is given because the third byte is a NUL, which would otherwise end the data
    // after two bytes.
    Make("junk.lnk", QByteArray("\x01\x02\x00\xff", 4));
    // A file from another day shows its date.
    const QByteArray old = QFile::encodeName(m_folder + "aa");
    // The two values are the access and the modification time. Nine in the morning UTC falls on
    // the same calendar day in time zones from nine hours behind to fourteen hours ahead, so the
    // date expected below rarely depends on where the test runs.
    struct utimbuf times = {1230886800, 1230886800};  // 2 January 2009, 9:00 UTC
    ASSERT_EQ(::utime(old.constData(), &times), 0);

    m_request.lpstrFilter = WAV_FILTER;
    m_request.nFilterIndex = 1;
    Choose(FSDM_SHOW_FOLDERS, [this](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        // The folder shortcut is among the folders whatever the filter; the shortcut to a WAV
        // file is not a ".WAV" file itself.
        EXPECT_EQ(Shown(list), QStringList({"..", "sub", "to-sub", "bell.wav"}));
        EXPECT_EQ(list.Record(RowOf(list, "to-sub.lnk")).image, IMAGE_FOLDER_SHORTCUT);

        dialog.TypeList()->setCurrentIndex(1);
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the signal is sent by hand to make the dialog apply the new filter.
        emit dialog.TypeList()->activated(1);
        dialog.OnCommand(ID_SORT_TYPE);
        // The two files without extension come first and are equal to each other, so they
        // keep the order the folder gave them.
        QStringList shown = Shown(list);
        // Positions 0 to 2 are "..", "sub" and "to-sub", so 3 and 4 hold "aa" and "zz" in
        // whichever order the folder gave them. Sorting just these two makes the comparison stable
        // without hiding a misplaced entry elsewhere.
        std::sort(shown.begin() + 3, shown.begin() + 5);
        // By type, the files without extension come first, then the ".lnk" files, then ".wav".
        // "to-bell" is therefore sorted as a shortcut and not as the sound it leads to. The two
        // shortcuts without a usable target keep their full names.
        EXPECT_EQ(shown, QStringList({"..", "sub", "to-sub", "aa", "zz", "dead.lnk", "junk.lnk",
                                      "to-bell", "bell.wav"}));
        EXPECT_EQ(list.Record(RowOf(list, "dead.lnk")).image, IMAGE_OTHER);
        EXPECT_EQ(list.Record(RowOf(list, "junk.lnk")).image, IMAGE_OTHER);
        // A shortcut to a sound has its own picture, one after that of a plain sound, so the
        // picture follows the target's kind.
        EXPECT_EQ(list.Record(RowOf(list, "to-bell.lnk")).image, IMAGE_SOUND + 1);
        const QString oldDate =
            list.Model().data(list.Model().index(RowOf(list, "aa"), 2), Qt::DisplayRole).toString();
        EXPECT_EQ(oldDate, QStringLiteral("09/01/02"));
        // Folders leave the size column empty.
        EXPECT_EQ(list.Model()
                      .data(list.Model().index(RowOf(list, "sub"), 1), Qt::DisplayRole)
                      .toString(),
                  QString());

        // A double tap on the folder shortcut opens its target.
        list.onDoubleTap(RowOf(list, "to-sub.lnk"));
        EXPECT_TRUE(
            ProcessUntil([&] { return dialog.Tree()->CurrentPath() == m_folder + "sub/"; }));
    });
}

// Enter on a folder goes into it instead of closing the dialog, and ".." leads back up. Both are
// waited for, as the folder may change only when the event loop runs.
TEST_F(FileSelectDlgTest, EnterOnAFolderInTheListOpensIt)
{
    MakeFolder("inner");
    Choose(FSDM_SHOW_FOLDERS, [this](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        list.View()->setFocus();
        list.SelectRow(RowOf(list, "inner"), true);
        QTest::keyClick(list.View(), Qt::Key_Return);
        EXPECT_TRUE(
            ProcessUntil([&] { return dialog.Tree()->CurrentPath() == m_folder + "inner/"; }));
        list.SelectRow(0, true);  // ".."
        QTest::keyClick(list.View(), Qt::Key_Return);
        EXPECT_TRUE(ProcessUntil([&] { return dialog.Tree()->CurrentPath() == m_folder; }));
    });
}

// No action is set up for a modal dialog here. If one did open, nothing would close it and the
// call would not return, so a null request, a missing buffer and a size of 0 must all be turned
// down before that point.
TEST_F(FileSelectDlgTest, BadRequestsAreRefusedWithoutADialog)
{
    EXPECT_FALSE(FSDGetFileName(nullptr, 0));
    OPENFILENAME request;
    EXPECT_FALSE(FSDGetFileName(&request, 0));  // no buffer
    // The buffer exists this time, so it is the size of 0 alone that causes the refusal.
    char16_t one[1] = {0};
    request.lpstrFile = one;
    request.nMaxFile = 0;
    EXPECT_FALSE(FSDGetFileName(&request, 0));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The folder holds entries that are hard to handle: a name of the greatest length, a name that is
// not valid text, a pipe and a folder without permissions. All must be listed, and only the one
// that cannot be written as text is refused.
TEST_F(FileSelectDlgTest, StrangeNamesAndEntries)
{
    // 251 letters and ".wav" make 255 bytes, the longest file name that Linux allows.
    const QString longName = QString(251, QLatin1Char('n')) + ".wav";
    Make(longName);
    // The byte 0xFF never occurs in UTF-8, so this name cannot be turned into text and back. It is
    // made through its raw bytes because a QString could not carry it.
    const CRawNameFile bad(QFile::encodeName(m_folder) + "bad\xff.wav");
    ASSERT_TRUE(bad.Made());
    // Opening a pipe for reading blocks until someone writes to it. A list that opened its files
    // to look inside would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_folder + "pipe.wav").constData(), 0600), 0);
    MakeFolder("locked");
    ::chmod(QFile::encodeName(m_folder + "locked").constData(), 0);

    ASSERT_TRUE(Choose(FSDM_SHOW_FOLDERS, [&](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        EXPECT_EQ(list.Count(), 5);  // "..", locked, the long name, the bad name, the pipe
        // The name that is not valid text cannot be handed back.
        for (int row = 0; row < list.Count(); ++row) {
            if (list.Record(row).undecodable)
                list.SelectRow(row, true);
        }
        dialog.OnCommand(IDOK);
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(BoxIds(), std::vector<unsigned>{IDS_UNDECODABLE_NAME});

        // An unreadable folder lists nothing but its "..".
        dialog.Tree()->SelectPath(m_folder + "locked");
        EXPECT_EQ(dialog.Tree()->CurrentPath(), m_folder + "locked/");
        // Either no row or the ".." row alone is accepted.
        EXPECT_LE(list.Count(), 1);
        dialog.Tree()->SelectPath(m_folder);

        list.SelectRow(RowOf(list, longName), true);
        dialog.OnCommand(IDOK);
    }));
    EXPECT_EQ(Result(), U16(m_folder + longName) + u'\0' + u'\0');
    ::chmod(QFile::encodeName(m_folder + "locked").constData(), 0700);
}

// With FSDM_TITLE_IN_CAPTION the title goes to the caption of the main window while the chooser is
// open, and the label in the dialog is hidden. The old caption must come back even when the user
// cancels.
TEST_F(FileSelectDlgTest, TheMainWindowCaptionIsPutBackAfterCancel)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("Tavrel"));
    // The owner given to the chooser is a child and not the window itself, so the caption has to
    // be found by way of the owner's top-level window. It is declared after main and so is
    // destroyed before it, as Qt's ownership of children on the stack requires.
    QWidget owner(&main);
    m_request.hwndOwner = &owner;
    m_request.lpstrTitle = QStringLiteral("Select Sound File");
    QString during;
    EXPECT_FALSE(Choose(FSDM_TITLE_IN_CAPTION, [&](CFSDFileSelectDlg& dialog) {
        during = main.windowTitle();
        EXPECT_FALSE(dialog.GetDlgItem(CFSDFileSelectDlg::IDC_TITLE)->isVisible());
    }));
    EXPECT_EQ(during, QStringLiteral("Select Sound File"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tavrel"));
}

// A tap on the empty part of a pane gives it three quarters of the shared height, and a second tap
// on it goes back to equal halves.
TEST_F(FileSelectDlgTest, TapOnEmptyPaneAreaGivesThatPaneTheLargerShare)
{
    Make("a.wav");
    Choose(FSDM_TAP_RESIZE, [](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree* tree = dialog.Tree();
        CFSDFileList* list = dialog.List();
        const int even = tree->height();
        // An odd total cannot be halved evenly, so one pixel of difference is allowed.
        EXPECT_LE(std::abs(tree->height() - list->height()), 1);
        // To the right of the root item's text there is no item.
        const QRect root = tree->visualItemRect(tree->topLevelItem(0));
        const QPoint below(tree->viewport()->width() - 3, root.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        const int d = tree->height() + list->height();
        // The smaller pane gets a quarter, rounded down: of 202 pixels together the list keeps 50
        // and the tree takes 152.
        EXPECT_EQ(list->height(), d / 4);
        EXPECT_EQ(CFSDFileSelectDlg::LastSplit(), CFSDFileSelectDlg::PaneSplit::TreeLarger);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        EXPECT_EQ(tree->height(), even);
    });
}

// The file commands as the panes hand them on, recorded.
class CRecordingCommands : public IFileListCommands
{
public:
    void Cut(CFSDFileList&) override { calls << "cut"; }
    void Copy(CFSDFileList& list) override
    {
        // The number of selected rows is noted at the moment of the call, which shows that the
        // command got the list with its selection in place.
        calls << QStringLiteral("copy %1").arg(list.SelectedCount());
    }
    void Paste(CFSDFileList&) override { calls << "paste"; }
    void DeleteItems(CFSDFileList&) override { calls << "delete items"; }
    void DeleteItemsForGood(CFSDFileList&) override { calls << "delete items for good"; }
    void UndoDelete(CFSDFileList&) override { calls << "undo delete"; }
    bool CanUndoDelete() const override { return true; }
    void ItemProperties(CFSDFileList&) override { calls << "properties"; }
    void RenameItem(CFSDFileList& list) override
    {
        // The command works on the focused row of the list it is handed, so that row has to be
        // valid when it is called.
        calls << "rename item " + list.Record(list.FocusedRow()).name;
    }
    void DeleteFolder(CFSDFolderTree& tree) override { calls << "delete " + tree.CurrentPath(); }
    void NewFolder(CFSDFolderTree&) override { calls << "new folder"; }
    // Only records the request and renames nothing on disk, which is why the tree still shows the
    // old name afterwards.
    void RenameFolder(CFSDFolderTree&, const QString& oldPath, const QString& newName) override
    {
        calls << "rename " + oldPath + " to " + newName;
    }
    void FolderProperties(CFSDFolderTree&) override { calls << "folder properties"; }
    int ClipboardCount() const override { return 1; }
    bool ClipboardIsCutFrom(const QString&) const override { return false; }

    // List and tree commands go into one list, so a comparison also checks the order between the
    // panes.
    QStringList calls;
};

// Recorded commands stand in for the real ones, so keys can be tried without touching the files.
// The expected list at the end also proves what was not called, such as a delete of the root.
TEST_F(FileSelectDlgTest, PaneKeysAndTheFolderLabelEditReachTheFileCommands)
{
    MakeFolder("old");
    Make("a.wav");
    // The dialog is given a pointer to this object, so it is declared outside the body and lives
    // longer than the dialog.
    CRecordingCommands commands;
    Choose(FSDM_SHOW_FOLDERS, [&](CFSDFileSelectDlg& dialog) {
        dialog.SetCommands(&commands);
        CFSDFolderTree& tree = *dialog.Tree();
        CFSDFileList& list = *dialog.List();

        list.View()->setFocus();
        list.SelectRow(RowOf(list, "a.wav"), true);
        QTest::keyClick(list.View(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(list.View(), Qt::Key_Delete);
        QTest::keyClick(list.View(), Qt::Key_F2);

        // Delete on the root item deletes nothing; on a folder it asks for that folder.
        tree.SelectPath(QStringLiteral("/"));
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_Delete);
        tree.SelectPath(m_folder + "old");
        QTest::keyClick(&tree, Qt::Key_Delete);

        // The root item has no name that could be changed, so it refuses to be edited.
        EXPECT_FALSE(tree.EditLabel(tree.topLevelItem(0)));
        ASSERT_TRUE(tree.EditLabel(tree.currentItem()));
        // The tree opens its editor inside the item and gives it the focus, so the focused widget
        // is how the test gets hold of it.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        // All the text is selected first, so that "new" replaces "old" instead of being added to
        // it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("new"));
        // Enter ends the edit and nothing more: the dialog stays open.
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(ProcessUntil([&] { return !tree.IsEditingLabel(); }));
        EXPECT_TRUE(dialog.isVisible());
        // The recorder renamed nothing, and the tree must show what is on disk rather than what
        // was typed.
        EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("old"));
    });
    // The list has a single "delete" with a folder: the key pressed on the root left no entry. The
    // folder is passed with its trailing slash, the new name without a path.
    EXPECT_EQ(commands.calls,
              QStringList({"copy 1", "delete items", "rename item a.wav",
                           "delete " + m_folder + "old/", "rename " + m_folder + "old/ to new"}));
}

// F2 and the tap-and-hold menus rename existing files and folders, with the checks of a new
// folder's name.
TEST_F(FileSelectDlgTest, AnExistingFileOrFolderIsRenamed)
{
    Make("old.wav");
    Make("taken.wav");
    MakeFolder("dir");
    Choose(0, [this](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        list.View()->setFocus();
        list.SelectRow(RowOf(list, "old.wav"), true);
        // A name that is taken is refused and asked for again; then the new one is taken.
        // Each Rename dialog that opens gets the next answer; the chooser itself is modal
        // too, so only a Rename dialog counts.
        QStringList asked;
        // The first answer is the name of an existing file and is refused; the second is free. The
        // dialog that opens again starts with the refused name, so the texts found on opening are
        // "old.wav" and then "taken.wav".
        const QStringList answers{QStringLiteral("taken.wav"), QStringLiteral("new.wav")};
        // The F2 key press below does not return until the Rename dialogs are done, so they have
        // to be answered from within their own event loop. A timer fires there as well.
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* rename = qobject_cast<CFSDRenameDlg*>(QApplication::activeModalWidget());
            // A tick may come when no Rename dialog is open, or after both answers were used. It
            // then does nothing, which also keeps the index into answers in range.
            if (!rename || !rename->isVisible() || asked.size() >= answers.size())
                return;
            auto* edit = rename->Item<QLineEdit>(CFSDRenameDlg::IDC_NAME);
            if (!edit)
                return;
            // The text is noted before it is replaced, so asked holds what the dialog offered. Its
            // new size, less one, is the index of the answer that belongs to it.
            asked << edit->text();
            edit->setText(answers[asked.size() - 1]);
            rename->OnCommand(IDOK);
        });
        answerer.start();
        QTest::keyClick(list.View(), Qt::Key_F2);
        EXPECT_EQ(asked, QStringList({"old.wav", "taken.wav"}));
        EXPECT_EQ(BoxIds(), std::vector<unsigned>{IDS_SAME_NAME_FILE});
        // No commands were set in this test, so the chooser's own ones are at work and the rename
        // reaches the disk.
        EXPECT_TRUE(QFile::exists(m_folder + "new.wav"));
        EXPECT_FALSE(QFile::exists(m_folder + "old.wav"));
        EXPECT_TRUE(Shown(list).contains(QStringLiteral("new.wav")));
        EXPECT_FALSE(Shown(list).contains(QStringLiteral("old.wav")));

        // In the tree F2 opens the folder's name for editing.
        CFSDFolderTree& tree = *dialog.Tree();
        tree.SelectPath(m_folder + "dir");
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_F2);
        // The edit is left open on purpose of the next step: Choose cancels the dialog in this
        // state, and TearDown then checks that no window remains.
        EXPECT_TRUE(tree.IsEditingLabel());
    });
}

// The texts of the next pop-up menu that opens, which is then closed.
QStringList TextsOfNextPopup(const std::function<void()>& open)
{
    QStringList texts;
    // A menu may run its own event loop, in which case open() returns only after the menu has
    // closed. The timer goes on ticking in that loop, reads the menu and closes it.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Until the menu is there the ticks pass without effect, so it may open at once or only
        // after a hold.
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        menu->close();
    });
    timer.start();
    open();
    // Where open() returns before the menu appears, as with a touch that must first be held, the
    // wait happens here. An empty result means that no menu with texts came up.
    ProcessUntil([&] { return !texts.isEmpty(); });
    return texts;
}

// The same menu of the list has to come up for a mouse request and for a held finger, and the tree
// must answer the keyboard. Events go to the viewport, since that is the widget of a scrolling
// view that receives pointer input.
TEST_F(FileSelectDlgTest, TapAndHoldOpensThePaneMenusByTouchMouseAndKey)
{
    Make("a.wav");
    Choose(0, [&](CFSDFileSelectDlg& dialog) {
        QWidget* viewport = dialog.List()->DetailView()->viewport();
        const QPoint onItem =
            dialog.List()->DetailView()->visualRect(dialog.List()->Model().index(0, 0)).center();
        const QStringList byMouse = TextsOfNextPopup([&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, onItem,
                                    viewport->mapToGlobal(onItem));
            QApplication::sendEvent(viewport, &event);
        });
        // The held item became the selection; the .lnk item is only for readable shortcuts.
        EXPECT_EQ(dialog.List()->SelectedRows(), QVector<int>{0});
        EXPECT_FALSE(byMouse.contains("Select a .lnk File"));
        EXPECT_TRUE(byMouse.contains("Edit"));
        EXPECT_TRUE(byMouse.contains("Sort"));

        const QStringList byKey = TextsOfNextPopup([&] {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                    dialog.Tree()->viewport()->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(dialog.Tree()->viewport(), &event);
        });
        ASSERT_FALSE(byKey.isEmpty());
        EXPECT_EQ(byKey.first(), QStringLiteral("New Folder"));

        // Creating a touch device registers it with Qt, so one is made for the whole process and
        // kept.
        static QPointingDevice* touch = QTest::createTouchDevice();
        // Only the press is sent. The finger stays down while the helper waits, and it is this
        // holding that brings up the menu.
        const QStringList byTouch = TextsOfNextPopup(
            [&] { QTest::touchEvent(viewport, touch).press(0, onItem, viewport); });
        // The touch is ended afterwards, so that Qt does not keep a pressed point for later
        // events.
        QTest::touchEvent(viewport, touch).release(0, onItem, viewport);
        EXPECT_EQ(byTouch, byMouse);
    });
}

// The hook runs before the dialog handles a message, and a result other than 0 swallows it. A
// valid name followed by Enter would close the chooser with success, so the open dialog shows that
// the key never arrived.
TEST_F(FileSelectDlgTest, TheHookSeesMessagesFirstAndMaySwallowThem)
{
    Make("a.wav");
    std::vector<uint32_t> messages;
    m_request.Flags = OFN_ENABLEHOOK;
    // In this hook the LPARAM comes before the WPARAM. The comparison turns into 1 for Enter and 0
    // for everything else, which lets all other messages, typing included, pass through.
    m_request.lpfnHook = [&](HWND, uint32_t message, LPARAM, WPARAM wParam) -> uintptr_t {
        messages.push_back(message);
        return message == 0x0100 && wParam == 0x0D;  // Enter goes no further
    };
    EXPECT_FALSE(Choose(0, [](CFSDFileSelectDlg& dialog) {
        TypeName(dialog, QStringLiteral("a.wav"));
        QTest::keyClick(dialog.NameBox(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
    }));
    // Makes sure that the hook did see the key message. Without this, the dialog could have stayed
    // open for another reason and the test would still pass.
    EXPECT_NE(std::find(messages.begin(), messages.end(), 0x0100u), messages.end());
}

// option is read when the dialog opens and written when a choice is taken: it goes in as 7,
// selects row 0 of two entries, and comes out as 1 after the body picked the second one.
TEST_F(FileSelectDlgTest, OptionsRowGivesTheChosenIndex)
{
    Make("a.wav");
    m_request.lpstrFilter = WAV_FILTER;
    m_request.nFilterIndex = 1;
    m_buffer.assign(260, 0);
    m_request.lpstrFile = m_buffer.data();
    m_request.nMaxFile = 260;
    m_request.lpstrInitialDir = m_dir.path();
    int option = 7;  // out of range: the first entry is selected
    WhenModal([](QWidget* modal) {
        auto& dialog = *qobject_cast<CFSDFileSelectDlg*>(modal);
        EXPECT_TRUE(dialog.OptionsList()->isVisible());
        EXPECT_EQ(dialog.GetDlgItemText(CFSDFileSelectDlg::IDC_OPTIONS_LABEL),
                  QStringLiteral("Play"));
        EXPECT_EQ(dialog.OptionsList()->count(), 2);
        EXPECT_EQ(dialog.OptionsList()->currentIndex(), 0);
        dialog.OptionsList()->setCurrentIndex(1);
        TypeName(dialog, QStringLiteral("a.wav"));
        dialog.OnCommand(IDOK);
    });
    EXPECT_TRUE(FSDGetFileName(&m_request, FSDM_SHOW_OPTIONS, QStringLiteral("Play"),
                               QStringLiteral("Once|Loop||"), &option));
    EXPECT_EQ(option, 1);
}

// Each case types one name and presses OK once; boxes lists the questions expected and taken tells
// whether the chooser accepted the name. The overwrite and create questions need both their flag
// and FSDM_SAVE_CHECKS, while the checks for a missing file or folder work without it.
TEST_F(FileSelectDlgTest, SaveChecksAskBeforeTakingAName)
{
    Make("exists.wav");
    Make("locked.wav");
    ::chmod(QFile::encodeName(m_folder + "locked.wav").constData(), 0444);
    // The cases run in order on the same files. "new.wav" is accepted once and yet is not found in
    // the next case, because taking a name does not create the file. For "locked.wav" the answer
    // No has to come before Yes, since Yes removes the write protection. Its question replaces the
    // one about overwriting, so a single box is expected.
    const struct
    {
        const char* name;
        uint32_t flags;
        uint32_t mode;
        int answer;
        std::vector<unsigned> boxes;
        bool taken;
    } cases[] = {
        {"exists.wav", OFN_OVERWRITEPROMPT, FSDM_SAVE_CHECKS, IDNO, {IDS_OVERWRITE}, false},
        {"exists.wav", OFN_OVERWRITEPROMPT, FSDM_SAVE_CHECKS, IDYES, {IDS_OVERWRITE}, true},
        {"exists.wav", OFN_OVERWRITEPROMPT, 0, IDYES, {}, true},
        {"new.wav", OFN_CREATEPROMPT, FSDM_SAVE_CHECKS, IDNO, {IDS_CREATE}, false},
        {"new.wav", OFN_CREATEPROMPT, FSDM_SAVE_CHECKS, IDYES, {IDS_CREATE}, true},
        {"new.wav", OFN_FILEMUSTEXIST, 0, IDOK, {IDS_NOT_FOUND}, false},
        {"gone/new.wav", OFN_PATHMUSTEXIST, 0, IDOK, {IDS_FOLDER_MISSING}, false},
        {"locked.wav",
         OFN_OVERWRITEPROMPT,
         FSDM_SAVE_CHECKS | FSDM_READONLY_CHECK,
         IDNO,
         {IDS_CLEAR_READONLY},
         false},
        {"locked.wav",
         OFN_OVERWRITEPROMPT,
         FSDM_SAVE_CHECKS | FSDM_READONLY_CHECK,
         IDYES,
         {IDS_CLEAR_READONLY},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        m_answer = c.answer;
        // The request is kept between the cases, so only the flags and the answer change from one
        // to the next.
        m_request.Flags = c.flags;
        const bool taken = Choose(c.mode, [&](CFSDFileSelectDlg& dialog) {
            TypeName(dialog, QLatin1String(c.name));
            dialog.OnCommand(IDOK);
        });
        EXPECT_EQ(taken, c.taken) << c.flags << " " << c.mode << " " << c.answer;
        EXPECT_EQ(BoxIds(), c.boxes);
    }
    // Yes to the read-only question made the file writable for its owner.
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(m_folder + "locked.wav").constData(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IWUSR);
}

// A shortcut can be chosen in two ways: its menu command returns the ".lnk" file itself, whereas a
// plain OK follows it and returns the file it points to.
TEST_F(FileSelectDlgTest, SelectALnkFileTakesTheShortcutItself)
{
    Make("bell.wav");
    Make("bell.lnk", "1#" + QFile::encodeName(m_folder + "bell.wav") + "\r\n");
    ASSERT_TRUE(Choose(0, [](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        const int row = RowOf(list, "bell.lnk");
        EXPECT_EQ(list.Record(row).display, QStringLiteral("bell"));
        list.SelectRow(row, true);
        // The menu belongs to the caller, so the unique_ptr destroys it before the dialog closes.
        std::unique_ptr<QMenu> menu(list.BuildContextMenu(row));
        bool offered = false;
        for (QAction* action : menu->actions())
            offered = offered || action->text() == QLatin1String("Select a .lnk File");
        EXPECT_TRUE(offered);
        dialog.OnCommand(ID_SELECT_LNK);
    }));
    EXPECT_EQ(Result(), U16(m_folder + "bell.lnk") + u'\0' + u'\0');

    // OK on the same item takes the shortcut's target.
    ASSERT_TRUE(Choose(0, [](CFSDFileSelectDlg& dialog) {
        dialog.List()->SelectRow(RowOf(*dialog.List(), "bell.lnk"), true);
        dialog.OnCommand(IDOK);
    }));
    EXPECT_EQ(Result(), U16(m_folder + "bell.wav") + u'\0' + u'\0');
}

// With FSDM_DBLTAP_RESIZE a change of focus does not resize the panes at once but after a timer.
// The test therefore checks twice: right after the focus change the list is not yet much larger,
// and later it is.
TEST_F(FileSelectDlgTest, FocusGivesThePaneTheLargerShareAfterTheTimer)
{
    Make("a.wav");
    Choose(FSDM_FOCUS_RESIZE | FSDM_DBLTAP_RESIZE | FSDM_HIDE_NAME, [](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree* tree = dialog.Tree();
        CFSDFileList* list = dialog.List();
        // With the Name box hidden the tree is the first to have the focus. The test waits for
        // that, so that moving to the list is a real change of focus.
        ASSERT_TRUE(ProcessUntil([&] { return tree->hasFocus(); }));
        // With the double-tap resize the focus change waits for the pane timer.
        list->View()->setFocus();
        QApplication::processEvents();
        // Twice the tree's height lies between the equal split of 1 to 1 and the enlarged one of 3
        // to 1, so it tells the two apart whatever the rounding.
        EXPECT_LT(list->height(), 2 * tree->height());
        EXPECT_TRUE(ProcessUntil([&] { return list->height() > 2 * tree->height(); }));
        // The tree gets a quarter rounded down and the list the rest, remainder included. With 203
        // pixels the tree has 50 and the list 153, which is 3 * 50 + 3.
        EXPECT_EQ(list->height(), 3 * tree->height() + (tree->height() + list->height()) % 4);
        EXPECT_EQ(CFSDFileSelectDlg::LastSplit(), CFSDFileSelectDlg::PaneSplit::ListLarger);
    });
}

// Goes through the view settings of one open chooser and then checks that they were handed back to
// the caller and stored in the preferences, although the dialog was cancelled.
TEST_F(FileSelectDlgTest, TreeRefreshStylesHeaderTapsAndHiddenTree)
{
    MakeFolder("top/first");
    Make("b.wav", QByteArray(10, 'x'));
    Make("a.wav", QByteArray(5000, 'x'));
    // style goes in as the style to start with and comes out as the one used last; folders starts
    // at -1, so the 1 expected at the end must have been written by the chooser.
    int style = CFSDFileList::STYLE_DETAIL;
    int folders = -1;
    m_buffer.assign(260, 0);
    m_request.lpstrFile = m_buffer.data();
    m_request.nMaxFile = 260;
    m_request.lpstrInitialDir = m_folder + "top";
    WhenModal([this](QWidget* modal) {
        auto& dialog = *qobject_cast<CFSDFileSelectDlg*>(modal);
        CFSDFolderTree& tree = *dialog.Tree();
        QTreeWidgetItem* top = tree.currentItem();
        top->setExpanded(true);
        ASSERT_EQ(top->childCount(), 1);
        // A folder made meanwhile shows after a collapse and an expansion, and after Refresh,
        // which keeps the selection and its expansion.
        MakeFolder("top/second");
        top->setExpanded(false);
        top->setExpanded(true);
        EXPECT_EQ(top->childCount(), 2);
        MakeFolder("top/third");
        tree.OnCommand(ID_REFRESH_TREE);
        EXPECT_EQ(tree.CurrentPath(), m_folder + "top/");
        // The item is asked for again after Refresh instead of using top, because the tree may
        // have replaced its items.
        ASSERT_NE(tree.currentItem(), nullptr);
        EXPECT_TRUE(tree.currentItem()->isExpanded());
        EXPECT_EQ(tree.currentItem()->childCount(), 3);

        tree.SelectPath(m_folder);
        CFSDFileList& list = *dialog.List();
        // A header tap sorts by its column, a second one on it descending.
        QHeaderView* header = list.DetailView()->header();
        // The point lies five pixels inside the left edge of the second column, which holds the
        // size.
        const QPoint sizeColumn(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sizeColumn);
        // "b.wav" has 10 bytes and "a.wav" 5000. The folders stay in front for both directions and
        // only the files change places.
        EXPECT_EQ(Shown(list), QStringList({"..", "top", "b.wav", "a.wav"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sizeColumn);
        EXPECT_EQ(Shown(list), QStringList({"..", "top", "a.wav", "b.wav"}));

        list.OnCommand(ID_STYLE_LIST);
        EXPECT_EQ(list.ViewStyle(), CFSDFileList::STYLE_LIST);
        EXPECT_TRUE(list.View()->isVisible());

        dialog.OnCommand(ID_SHOW_TREE);
        EXPECT_FALSE(tree.isVisible());
        // The list moves up to where the tree was, four pixels under the type box. The 1 is there
        // because QRect::bottom() is the last row inside the box and not the first one below it.
        EXPECT_EQ(list.geometry().top(), dialog.TypeList()->geometry().bottom() + 1 + 4);
        dialog.OnCommand(IDCANCEL);
    });
    EXPECT_FALSE(FSDGetFileName(&m_request, FSDM_SHOW_FOLDERS, QString(), QString(), nullptr,
                                &style, &folders));
    EXPECT_EQ(style, CFSDFileList::STYLE_LIST);
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(m_preferences.m_listStyle, CFSDFileList::STYLE_LIST);
    // The tree was hidden with a command and not by the mode passed in, so the stored mode must
    // have picked up the change.
    EXPECT_TRUE(m_preferences.m_commonMode & FSDM_HIDE_TREE);
}

// With FSDM_SINGLE_TAP one tap does what otherwise takes two: on a file it ends the dialog with
// that file, on a folder it opens the folder.
TEST_F(FileSelectDlgTest, ATapNamesTheFileAndWithSingleTapOpensAFolder)
{
    MakeFolder("inner");
    Make("a.wav");
    Choose(FSDM_SHOW_FOLDERS | FSDM_SINGLE_TAP, [this](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        QTreeView* view = list.DetailView();
        const QRect file = view->visualRect(list.Model().index(RowOf(list, "a.wav"), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, file.center());
        // The name is in the box right after the tap, while the closing is left to the event loop
        // and waited for below.
        EXPECT_EQ(dialog.NameBox()->text(), QStringLiteral("a.wav"));
        // The single tap on a file acts as a double tap: OK takes it.
        EXPECT_TRUE(ProcessUntil([&] { return !dialog.isVisible(); }));
    });
    EXPECT_EQ(Result(), U16(m_folder + "a.wav") + u'\0' + u'\0');

    Choose(FSDM_SHOW_FOLDERS | FSDM_SINGLE_TAP, [this](CFSDFileSelectDlg& dialog) {
        CFSDFileList& list = *dialog.List();
        QTreeView* view = list.DetailView();
        const QRect folder = view->visualRect(list.Model().index(RowOf(list, "inner"), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, folder.center());
        // A tapped folder must not leave its name in the box, where a later OK would take it for a
        // typed one.
        EXPECT_TRUE(dialog.NameBox()->text().isEmpty());
        EXPECT_TRUE(
            ProcessUntil([&] { return dialog.Tree()->CurrentPath() == m_folder + "inner/"; }));
    });
}

// The first name is longer than the 255 bytes that a Linux file name may have, the second also
// exceeds the 4096 bytes of a path. Both must end in one message with the dialog still open.
TEST_F(FileSelectDlgTest, OverlongTypedNamesAreRefusedCalmly)
{
    m_request.Flags = OFN_FILEMUSTEXIST;
    for (const QString& name : {QString(300, QLatin1Char('n')),
                                QString(5000, QLatin1Char('d')) + QStringLiteral("/x.wav")}) {
        m_boxes.clear();
        EXPECT_FALSE(Choose(0, [&](CFSDFileSelectDlg& dialog) {
            // The limit is raised so that the box does not cut the longer text, which has 5006
            // characters. It is set directly because typing it key by key would take long.
            dialog.NameBox()->setMaxLength(10000);
            dialog.NameBox()->setText(name);
            dialog.OnCommand(IDOK);
            EXPECT_TRUE(dialog.isVisible());
        }));
        ASSERT_EQ(m_boxes.size(), 1u);
        // The end of the text is compared, which shows that the name is still complete there.
        EXPECT_TRUE(m_boxes.front().text.endsWith(name.right(40)));
    }
}

// Two things are checked: a tap outside the label editor finishes the edit and keeps the typed
// name, and scrolling a pane gives it the focus.
TEST_F(FileSelectDlgTest, ATapElsewhereEndsAFolderEditAndScrollingFocusesThePane)
{
    MakeFolder("old");
    // Forty files are more than the small list can show, so it has a scroll bar, which the second
    // half needs.
    for (int i = 0; i < 40; ++i)
        Make(QStringLiteral("file%1.wav").arg(i));
    CRecordingCommands commands;
    Choose(FSDM_TAP_RESIZE | FSDM_HIDE_NAME, [&](CFSDFileSelectDlg& dialog) {
        dialog.SetCommands(&commands);
        CFSDFolderTree& tree = *dialog.Tree();
        CFSDFileList& list = *dialog.List();
        QAbstractItemView* view = list.View();
        tree.SelectPath(m_folder + "old");
        ASSERT_TRUE(tree.EditLabel(tree.currentItem()));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("renamed"));
        // The title label takes no focus: only the tap ends the edit.
        QTest::mouseClick(dialog.GetDlgItem(CFSDFileSelectDlg::IDC_TITLE), Qt::LeftButton);
        EXPECT_TRUE(ProcessUntil([&] { return !tree.IsEditingLabel(); }));

        tree.SelectPath(m_folder);
        tree.setFocus();
        ASSERT_TRUE(view->verticalScrollBar()->isVisible());
        // The bar is moved by code and not by a click, so the focus can only come from the chooser
        // reacting to the scrolling.
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_TRUE(view->hasFocus());
    });
    // The edit ended as a rename and not as a cancel, and it was reported a single time although
    // the editor also lost its place on screen.
    EXPECT_EQ(commands.calls, QStringList({"rename " + m_folder + "old/ to renamed"}));
}

// With TAVREL_DIALOG_SHOTS set to a folder, the pictures of the chooser go there.
void Shoot(QWidget* dialog, const QString& name)
{
    const QString folder = qEnvironmentVariable("TAVREL_DIALOG_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // grab() draws the widget into a picture by itself, so this also works offscreen. A picture
    // with the same name is overwritten, which is why the callers put the screen size into the
    // name.
    dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Opens the chooser on every screen size and measures the layout: all controls visible, inside the
// dialog, above the soft key bar and clear of each other, with room for text in the boxes and for
// a few rows in the panes.
TEST_F(FileSelectDlgTest, EveryRowAndPaneFitsAboveTheBarOnEachScreen)
{
    MakeFolder("Sounds");
    for (const char* name : {"alarm.wav", "bell.wav", "chime.wav", "notes.txt", "README"})
        Make(QLatin1String(name), QByteArray(3000, 'x'));
    m_request.lpstrFilter = WAV_FILTER;
    m_request.nFilterIndex = 2;
    m_request.lpstrTitle = QStringLiteral("Select Sound File");
    const struct
    {
        QSize screen;
        // Whether the list stands to the right of the tree. This is expected on the wide phone
        // screens only; the desktop screen is wide as well, but the dialog there does not fill it.
        bool sideBySide;
    } cases[] = {
        {QSize(240, 320), false},
        {QSize(480, 640), false},
        {QSize(480, 800), false},
        {QSize(320, 240), true},
        {QSize(800, 480), true},
        // A desktop window: the chooser at its text's size, upright.
        {QSize(1280, 1024), false},
    };
    using Dlg = CFSDFileSelectDlg;
    for (const auto& c : cases) {
        const QString size = QStringLiteral("%1x%2").arg(c.screen.width()).arg(c.screen.height());
        SCOPED_TRACE(size.toStdString());
        CDialog::SetScreenSize(c.screen);
        Choose(FSDM_AUTO_ORIENT | FSDM_SHOW_FOLDERS, [&](Dlg& dialog) {
            // On a phone the chooser takes the whole screen. On a larger screen it keeps the size
            // it chose for itself, and that size is what gets tested.
            if (CDialog::IsPhoneSized(c.screen))
                dialog.resize(c.screen);
            QApplication::processEvents();
            const int bar = dialog.SoftKeyBar().Window()->geometry().top();
            const int ids[] = {Dlg::IDC_TITLE,      Dlg::IDC_NAME_LABEL, Dlg::IDC_NAME,
                               Dlg::IDC_TYPE_LABEL, Dlg::IDC_TYPE,       Dlg::IDC_TREE,
                               Dlg::IDC_LIST};
            for (const int id : ids) {
                QWidget* control = dialog.GetDlgItem(id);
                ASSERT_TRUE(control->isVisible()) << id;
                const QRect place = control->geometry();
                EXPECT_TRUE(dialog.rect().contains(place)) << id;
                EXPECT_LE(place.bottom(), bar) << id;
                // Every pair of controls is compared, so an overlap is reported with the numbers
                // of both.
                for (const int other : ids) {
                    if (other != id) {
                        EXPECT_FALSE(place.intersects(dialog.GetDlgItem(other)->geometry()))
                            << id << " " << other;
                    }
                }
            }
            // The boxes show a line of text and each pane a few rows.
            for (const int id : {Dlg::IDC_NAME, Dlg::IDC_TYPE})
                EXPECT_GE(dialog.GetDlgItem(id)->height(), dialog.fontMetrics().height() + 4);
            const int row = dialog.List()->DetailView()->sizeHintForRow(0);
            EXPECT_GE(dialog.Tree()->height(), 3 * row);
            EXPECT_GE(dialog.List()->height(), 4 * row);
            const QRect tree = dialog.Tree()->geometry();
            const QRect list = dialog.List()->geometry();
            // When the panes are stacked they share the same left edge, so the list can begin
            // beyond the tree's right edge only if they stand side by side.
            EXPECT_EQ(list.left() > tree.right(), c.sideBySide)
                << "tree " << tree.x() << "," << tree.y() << " " << tree.width() << "x"
                << tree.height() << ", list " << list.x() << "," << list.y();
            dialog.List()->SelectRow(RowOf(*dialog.List(), "bell.wav"), true);
            Shoot(&dialog, QStringLiteral("file-chooser-") + size);
        });
    }
    CDialog::SetScreenSize(QSize(240, 320));
}

// Deletes two selected files, looks for the undo command in the menu and brings the files back, on
// a small and on a large screen. The second round selects the same files again and so relies on
// the undo of the first.
TEST_F(FileSelectDlgTest, LinksASelectionAndTheTrashsUndoShowOnEachScreen)
{
    MakeFolder("Sounds");
    for (const char* name : {"alarm.wav", "bell.wav", "chime.wav", "gong.wav"})
        Make(QLatin1String(name), QByteArray(3000, 'x'));
    // The targets of both links are relative and are resolved from the folder that holds the link,
    // so they work wherever the temporary folder lies.
    ASSERT_EQ(::symlink("bell.wav", QFile::encodeName(m_folder + "favourite.wav").constData()), 0);
    ASSERT_EQ(::symlink("Sounds", QFile::encodeName(m_folder + "Ringtones").constData()), 0);
    m_request.lpstrFilter = WAV_FILTER;
    m_request.nFilterIndex = 2;
    m_request.lpstrTitle = QStringLiteral("Select Sound File");
    m_request.Flags = OFN_ALLOWMULTISELECT;
    // Yes is the answer to whatever the chooser asks before it deletes.
    m_answer = IDYES;
    for (const QSize screen : {QSize(240, 320), QSize(480, 800)}) {
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        SCOPED_TRACE(size.toStdString());
        CDialog::SetScreenSize(screen);
        Choose(FSDM_SHOW_FOLDERS, [&](CFSDFileSelectDlg& dialog) {
            dialog.resize(screen);
            CFSDFileList& list = *dialog.List();
            list.View()->setFocus();
            for (const char* name : {"chime.wav", "gong.wav"})
                list.SelectRow(RowOf(list, QLatin1String(name)), false);
            QApplication::processEvents();
            Shoot(&dialog, QStringLiteral("file-chooser-selection-") + size);

            list.OnCommand(ID_DELETE);
            EXPECT_EQ(list.Model().FindName(QStringLiteral("gong.wav")), -1);
            // Row -1 asks for the menu of the empty area, which belongs to no file.
            std::unique_ptr<QMenu> menu(list.BuildContextMenu(-1));
            QAction* undo = nullptr;
            for (QAction* action : menu->actions()) {
                // The entry is found by the command number stored in it, not by its text, which
                // depends on the language.
                if (action->data().toInt() == ID_UNDO_DELETE)
                    undo = action;
            }
            ASSERT_NE(undo, nullptr);
            EXPECT_TRUE(undo->isEnabled());
            // The menu is never shown, so it has to be given its size before it can be drawn.
            menu->adjustSize();
            Shoot(menu.get(), QStringLiteral("file-chooser-undo-") + size);
            list.OnCommand(ID_UNDO_DELETE);
            EXPECT_GE(list.Model().FindName(QStringLiteral("gong.wav")), 0);
        });
    }
    CDialog::SetScreenSize(QSize(240, 320));
}

// The menus are built without being shown, once in a normal folder and once at the root, and their
// entries are compared with the state of the panes.
TEST_F(FileSelectDlgTest, PaneMenusFollowTheListState)
{
    Make("a.wav");
    Choose(FSDM_NO_MENU_OKCANCEL, [](CFSDFileSelectDlg& dialog) {
        std::unique_ptr<QMenu> menu(dialog.List()->BuildContextMenu(-1));
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        // Single selection, nothing selected, no clipboard: no multiple selection, Paste
        // alone instead of the Edit pop-up, no OK and Cancel.
        EXPECT_FALSE(texts.contains("Start Multiple Selection"));
        EXPECT_FALSE(texts.contains("Select a .lnk File"));
        EXPECT_TRUE(texts.contains("Paste"));
        EXPECT_FALSE(texts.contains("Edit"));
        EXPECT_FALSE(texts.contains("OK"));
        EXPECT_FALSE(texts.contains("Cancel"));
        EXPECT_TRUE(texts.contains("To Parent Folder"));
        // The root has no folder above it, so the list's menu must drop the entry that leads
        // there.
        dialog.Tree()->SelectPath(QStringLiteral("/"));
        std::unique_ptr<QMenu> atRoot(dialog.List()->BuildContextMenu(-1));
        for (QAction* action : atRoot->actions())
            EXPECT_NE(action->text(), QStringLiteral("To Parent Folder"));
        std::unique_ptr<QMenu> tree(dialog.Tree()->BuildContextMenu());
        for (QAction* action : tree->actions()) {
            if (action->text() == QLatin1String("Delete")) {
                EXPECT_FALSE(action->isEnabled()) << "the root is never deleted";
            }
        }
    });
}

}  // namespace

namespace {

// The tree and the list name the folder that is on disk now, whatever changed since they read
// it, and follow what other programs make and remove.
class ChooserFollowsTheDiskTest : public FileSelectDlgTest
{
};

// The disk is changed behind the tree's back after it has read the folder. Selecting a path or an
// item has to check the disk again instead of trusting what was read.
TEST_F(ChooserFollowsTheDiskTest, AFolderMadeOrRemovedSinceTheTreeReadItIsNamedRight)
{
    MakeFolder("sub2");
    MakeFolder("gone");
    Make("gone/x.wav");
    Choose(0, [this](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree& tree = *dialog.Tree();
        // Expanding makes the tree read the subfolders. "sub2" must be known to it before "SUB2"
        // is made, or there would be no older item to mix it up with.
        tree.ItemOfPath(m_folder)->setExpanded(true);
        ASSERT_NE(tree.ItemOfPath(m_folder + "sub2/"), nullptr);
        // A folder of the exact name made after the read is the one opened, not the other
        // case.
        MakeFolder("SUB2");
        tree.SelectPath(m_folder + "SUB2");
        EXPECT_EQ(tree.CurrentPath(), m_folder + "SUB2/");
        EXPECT_EQ(dialog.List()->Folder(), m_folder + "SUB2/");

        // A folder that is gone is not selected: its item leaves, its parent is shown.
        QTreeWidgetItem* gone = tree.ItemOfPath(m_folder + "gone/");
        ASSERT_NE(gone, nullptr);
        ASSERT_TRUE(QDir(m_folder + "gone").removeRecursively());
        // The item still exists while its folder is gone. Selecting it must lead to the parent
        // within this call, as the next lines check without waiting.
        tree.setCurrentItem(gone);
        EXPECT_EQ(tree.CurrentPath(), m_folder);
        EXPECT_EQ(dialog.List()->Folder(), m_folder);
        EXPECT_EQ(tree.ItemOfPath(m_folder + "gone/"), nullptr);
    });
}

// Nothing in the chooser is refreshed by hand here: files and folders are made and removed while
// it is open, and the test waits for the panes to notice.
TEST_F(ChooserFollowsTheDiskTest, WhatOtherProgramsMakeAndRemoveShows)
{
    MakeFolder("sub");
    Make("a.wav");
    Choose(0, [this](CFSDFileSelectDlg& dialog) {
        CFSDFolderTree& tree = *dialog.Tree();
        CFSDFileList& list = *dialog.List();
        Make("b.wav");
        MakeFolder("new");
        tree.ItemOfPath(m_folder)->setExpanded(true);
        EXPECT_TRUE(ProcessUntil([&] { return Shown(list).contains(QStringLiteral("b.wav")); }));
        EXPECT_TRUE(ProcessUntil([&] { return tree.ItemOfPath(m_folder + "new/") != nullptr; }));
        // The folder shown is removed: the chooser shows the one above it.
        tree.SelectPath(m_folder + "sub");
        ASSERT_EQ(tree.CurrentPath(), m_folder + "sub/");
        ASSERT_TRUE(QDir(m_folder + "sub").removeRecursively());
        // The tree moves to the parent of its own accord, and the list has to come along to the
        // same folder.
        EXPECT_TRUE(ProcessUntil([&] { return tree.CurrentPath() == m_folder; }));
        EXPECT_EQ(list.Folder(), m_folder);
        // The chooser is back in the first folder, which it has to go on following after having
        // left it and returned.
        ASSERT_TRUE(QFile::remove(m_folder + "a.wav"));
        EXPECT_TRUE(ProcessUntil([&] { return !Shown(list).contains(QStringLiteral("a.wav")); }));
    });
}

}  // namespace
