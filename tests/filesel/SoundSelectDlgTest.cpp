// SPDX-License-Identifier: GPL-3.0-or-later
// The Sound Select and Rename dialogs on the offscreen platform, over real sound folders in a
// temporary folder, with every message box answered and recorded.
#include "filesel/ui/chooser/FileList.h"
#include "filesel/ui/chooser/FileSelectDlg.h"
#include "filesel/ui/fileops/FilePropertyDlg.h"
#include "filesel/ui/pickers/FSDRenameDlg.h"
#include "filesel/ui/pickers/FSDSoundSelectDlg.h"
#include "output/ActionRecord.h"
#include "platform/resource/ResourceModule.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PulseTestDaemon.h"
#include "tests/support/WaveFile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Dlg = CFSDSoundSelectDlg;

// A listening socket at path, for a recent entry that now names a socket; closed on exit.
class CSocketFile
{
public:
    // A failed step leaves IsBound() false and throws nothing, so the test has to check it. The
    // length test is strict to keep room for the closing zero: with the 108 bytes Linux gives
    // sun_path, a path of 107 bytes fits and one of 108 is turned down.
    explicit CSocketFile(const QString& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = path.toLocal8Bit();
        if (native.size() >= qsizetype(sizeof(address.sun_path)))
            return;
        // Copies the path without its terminator; the zeroed address supplies it.
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            m_bound = ::listen(m_fd, 1) == 0;
    }
    // Closing does not delete the socket's file from the folder. In these tests it lies in the
    // temporary folder and goes with that.
    ~CSocketFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool IsBound() const { return m_bound; }

private:
    // A negative value means there is no descriptor, and the destructor then closes nothing.
    int m_fd = -1;
    bool m_bound = false;
};

// Holds the sound folders and the script for the message boxes. A test sets m_answers or m_answer
// before the step that raises a box, and reads m_boxes afterwards to see which boxes came and in
// what order.
class SoundSelectDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The resources and the screen size are static settings shared by all dialogs, so they are
        // put in place before a test builds one.
        CResources::SetCurrent(CResourceModule::Builtin());
        CDialog::SetScreenSize(QSize(240, 320));
        // Records the box, then answers from the front of m_answers, and with m_answer once that
        // is empty. With {IDOK, IDNO, IDYES} queued, three boxes get those in turn and a fourth
        // gets m_answer. The lambda holds this, so TearDown has to take it out again.
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box.stringId);
            if (m_answers.empty())
                return m_answer;
            const int answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        });
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("system"));
        // Makes "mine" for the files of the tests and, inside it, a folder whose name ends like a
        // sound file, for the checks that tell the two apart.
        QDir(m_dir.path()).mkpath(QStringLiteral("mine/folder.wav"));
        m_system = m_dir.filePath(QStringLiteral("system"));
        // The list cuts this name at the first dot and shows "tone", and there is no tone.wav to
        // go with it.
        ASSERT_TRUE(WriteFile(m_system + QStringLiteral("/tone.old.wav"), ToneWave(0.1)));
        ASSERT_TRUE(WriteFile(m_system + QStringLiteral("/Bell.wav"), ToneWave(0.1)));
        ASSERT_TRUE(WriteFile(m_system + QStringLiteral("/alarm.wav"), ToneWave(0.1)));
        // Lies among the sounds to show that the list leaves out other files.
        ASSERT_TRUE(WriteFile(m_system + QStringLiteral("/readme.txt"), "not a sound"));
        m_good = Mine(QStringLiteral("good.wav"));
        ASSERT_TRUE(WriteFile(m_good, ToneWave(0.1)));
    }
    // The answerer refers to this fixture and must not outlive it. Pending events are handled
    // before the windows are counted.
    void TearDown() override
    {
        SetMessageBoxAnswerer({});
        QApplication::processEvents();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window was left over";
    }

    // Gives the path alone and creates nothing, so it serves for files that are meant to be
    // missing too.
    QString Mine(const QString& name) const
    {
        return m_dir.filePath(QStringLiteral("mine/") + name);
    }

    // Opens the dialog as the action dialog does, then runs actions inside its modal loop.
    int Run(Dlg& dialog, std::function<void(Dlg&)> actions)
    {
        // The actions are registered first because DoModal does not return until the dialog has
        // ended. They must therefore close the dialog themselves, with Ok or Cancel, or the test
        // hangs. Capturing by reference is sound since this frame stays alive throughout DoModal.
        WhenModal([&](QWidget*) { actions(dialog); });
        return dialog.DoModal();
    }
    // The second member names the sound server. It is empty here, while the play tests pass their
    // own daemon's.
    Dlg::Environment Environment() const { return {m_system, std::string()}; }

    static QStringList Texts(QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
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
    static void Ok(Dlg& dialog) { dialog.OnCommand(IDOK); }
    static void Cancel(Dlg& dialog) { dialog.OnCommand(IDCANCEL); }
    // Sends real key strokes and not setText, since QLineEdit emits textEdited for a user's edits
    // only. Selecting all and pressing Backspace first makes the new text replace the old.
    static void TypePath(Dlg& dialog, const QString& text)
    {
        auto* edit = dialog.Item<QLineEdit>(Dlg::IDC_PATH);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand. Index 0 is the system sounds, 1 the built-in ones and 2 a sound
    // file.
    static void ChooseType(Dlg& dialog, int index)
    {
        auto* box = dialog.Item<QComboBox>(Dlg::IDC_TYPE);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // The folder and all that the tests put in it are deleted when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_system;
    QString m_good;
    // String ids of the boxes shown so far, oldest first. Tests that loop over cases clear it for
    // each one.
    std::vector<unsigned> m_boxes;
    // Answers for the next boxes, used up from the front before m_answer comes into play.
    std::vector<int> m_answers;
    // Answer for a box when the queue is empty; it stays until a test changes it, even from inside
    // the modal loop.
    int m_answer = IDYES;
};

// The sound type is left unset, and OK still gives SOUND_SYSTEM. The expected order ignores letter
// case: by character code "Bell" would come before "alarm".
TEST_F(SoundSelectDlgTest, SoundTypeZeroOpensOnTheSortedSystemSounds)
{
    Dlg dialog(Environment());
    dialog.SetSoundName(QStringLiteral("CHIME2"));  // type 0: no name is valid
    const int result = Run(dialog, [&](Dlg& d) {
        EXPECT_EQ(d.Item<QComboBox>(Dlg::IDC_TYPE)->currentIndex(), 0);
        auto* sounds = d.Item<QListWidget>(Dlg::IDC_SOUNDS);
        EXPECT_TRUE(sounds->isVisible());
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_RECENT)->isVisible());
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_PATH)->isVisible());
        // Sorted, each by its name cut at the first dot, the text file left out.
        EXPECT_EQ(Texts(sounds), (QStringList{"alarm", "Bell", "tone"}));
        // The stored name matches no entry of this list, so the first row is selected and OK gives
        // "alarm".
        EXPECT_EQ(sounds->currentRow(), 0);
        Ok(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.SoundType(), CActionRecord::SOUND_SYSTEM);
    EXPECT_EQ(dialog.ResultName(), QStringLiteral("alarm"));
    EXPECT_TRUE(m_boxes.empty());
}

// The list shows "tone" for tone.old.wav, but the dialog looks for tone.wav, which does not exist.
// Playing and OK each report that in their own way.
TEST_F(SoundSelectDlgTest, ASystemSoundWithTwoDotsIsLookedForUnderItsShortName)
{
    Dlg dialog(Environment());
    dialog.SetSoundType(CActionRecord::SOUND_SYSTEM);
    dialog.SetSoundName(QStringLiteral(" Bell "));
    // In order: OK for the box that playing raises, No to the first question of OK, which keeps
    // the dialog open, and Yes to the second, which closes it.
    m_answers = {IDOK, IDNO, IDYES};
    const int result = Run(dialog, [&](Dlg& d) {
        auto* sounds = d.Item<QListWidget>(Dlg::IDC_SOUNDS);
        // The stored name, trimmed, selects its entry.
        EXPECT_EQ(sounds->currentItem()->text(), QStringLiteral("Bell"));
        sounds->setCurrentRow(2);
        ASSERT_EQ(sounds->currentItem()->text(), QStringLiteral("tone"));
        // tone.wav is not there: playing finds no file, and OK cannot read it as WAV.
        d.OnCommand(ID_PLAY_SOUND);
        EXPECT_FALSE(CSoundPreview::IsPlaying());
        Ok(d);
        EXPECT_TRUE(d.isVisible());
        Ok(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_boxes, (std::vector<unsigned>{IDS_FILE_NOT_FOUND, IDS_NOT_WAV_QUESTION,
                                              IDS_NOT_WAV_QUESTION}));
    EXPECT_EQ(dialog.ResultName(), QStringLiteral("tone"));
}

// The list shows display names while the setter and the result use resource names: " FUNNY " is
// trimmed, selects "Arara!" and comes back as "FUNNY".
TEST_F(SoundSelectDlgTest, BuiltInSoundsShowTheirNamesAndGiveTheirResourceNames)
{
    Dlg dialog(Environment());
    dialog.SetSoundType(CActionRecord::SOUND_BUILTIN);
    dialog.SetSoundName(QStringLiteral(" FUNNY "));
    const int result = Run(dialog, [&](Dlg& d) {
        auto* sounds = d.Item<QListWidget>(Dlg::IDC_SOUNDS);
        EXPECT_EQ(sounds->count(), 12);
        EXPECT_EQ(sounds->item(0)->text(), QStringLiteral("Answer Right!"));
        EXPECT_EQ(sounds->currentItem()->text(), QStringLiteral("Arara!"));
        Ok(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.ResultName(), QStringLiteral("FUNNY"));
    EXPECT_TRUE(m_boxes.empty());
}

// Each row is typed into a fresh dialog and followed by OK. A refused path shows its box, leaves
// the dialog open and puts the focus back in the path box. The two names with refused characters
// do not exist either, yet bring no IDS_FILE_NOT_FOUND, so the characters are checked before the
// file is looked for.
TEST_F(SoundSelectDlgTest, TypedPathsAreCheckedBeforeOk)
{
    ASSERT_TRUE(WriteFile(Mine(QStringLiteral("text.wav")), "just some text, not a sound"));
    // Five bytes that begin like a WAV file and end inside the 12-byte RIFF header.
    ASSERT_TRUE(WriteFile(Mine(QStringLiteral("short.wav")), "RIFF\x10"));
    const struct
    {
        QString typed;
        std::vector<unsigned> boxes;
        bool closes;
    } cases[] = {
        {QStringLiteral("   "), {IDS_ENTER_PATH}, false},
        {Mine(QStringLiteral("back\\slash.wav")), {IDS_REFUSED_CHARACTERS}, false},
        {Mine(QStringLiteral("what?.wav")), {IDS_REFUSED_CHARACTERS}, false},
        {Mine(QStringLiteral("absent.wav")), {IDS_FILE_NOT_FOUND}, false},
        {Mine(QStringLiteral("folder.wav")), {IDS_PATH_IS_FOLDER}, false},
        {Mine(QStringLiteral("text.wav")), {IDS_NOT_WAV_QUESTION}, false},
        {Mine(QStringLiteral("short.wav")), {IDS_NOT_WAV_QUESTION}, false},
        {QStringLiteral("  ") + m_good + QStringLiteral(" "), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        m_boxes.clear();
        // No turns down the question about a file that is no WAV, so text.wav and short.wav keep
        // the dialog open.
        m_answer = IDNO;
        Dlg dialog(Environment());
        dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
        const int result = Run(dialog, [&](Dlg& d) {
            TypePath(d, c.typed);
            Ok(d);
            const bool open = d.isVisible();
            EXPECT_EQ(open, !c.closes);
            if (open) {
                EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_PATH)->hasFocus());
                // Cancel is about to ask whether to drop the typed path, and Yes lets it end the
                // dialog.
                m_answer = IDYES;
                Cancel(d);  // the typed path asks IDS_OPTIONS_MODIFIED first
            }
        });
        if (c.closes) {
            EXPECT_EQ(result, IDOK);
            // The spaces typed around the path are gone from the result, and the accepted file has
            // become a recent entry named after itself.
            EXPECT_EQ(dialog.ResultName(), m_good);
            ASSERT_EQ(dialog.RecentFiles().Count(), 1);
            EXPECT_EQ(dialog.RecentFiles().CustomName(0), QStringLiteral("good"));
            EXPECT_EQ(m_boxes, c.boxes);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            std::vector<unsigned> expected = c.boxes;
            // The question raised by Cancel comes after the box of the case itself.
            expected.push_back(IDS_OPTIONS_MODIFIED);
            EXPECT_EQ(m_boxes, expected);
        }
    }
}

// The default answer is Yes, so a single OK asks the question, accepts the file and closes.
TEST_F(SoundSelectDlgTest, AFileThatIsNoWavCanStillBeChosen)
{
    ASSERT_TRUE(WriteFile(Mine(QStringLiteral("text.wav")), "just some text"));
    Dlg dialog(Environment());
    dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
    dialog.SetSoundName(Mine(QStringLiteral("text.wav")));
    const int result = Run(dialog, [&](Dlg& d) {
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_PATH), Mine(QStringLiteral("text.wav")));
        Ok(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_NOT_WAV_QUESTION});
    EXPECT_EQ(dialog.ResultName(), Mine(QStringLiteral("text.wav")));
}

// The show mode changes the texts of the list, not its order or selection. The second entry has no
// custom name, so it appears as an empty line in that mode.
TEST_F(SoundSelectDlgTest, RecentEntriesShowByModeAndAKnownPathMovesUpWithItsName)
{
    const QString bell = Mine(QStringLiteral("bell.wav"));
    ASSERT_TRUE(WriteFile(bell, ToneWave(0.1)));
    Dlg dialog(Environment());
    dialog.SetRecentFiles(CRecentSoundFiles::Parse(
        QStringLiteral("Good one\t%1\n\tonly/a/path.wav\nBell\t%2").arg(m_good, bell)));
    // No show mode has been set, and the list starts with full paths.
    dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
    dialog.SetSoundName(bell.toUpper() == bell ? QString() : bell);
    const int result = Run(dialog, [&](Dlg& d) {
        auto* recent = d.Item<QListWidget>(Dlg::IDC_RECENT);
        EXPECT_TRUE(recent->isVisible());
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_SOUNDS)->isVisible());
        EXPECT_EQ(Texts(recent), (QStringList{m_good, "only/a/path.wav", bell}));
        // The entry of the path in the box is selected.
        EXPECT_EQ(recent->currentRow(), 2);
        d.OnCommand(ID_SHOW_FILE_NAME);
        EXPECT_EQ(Texts(recent), (QStringList{"good.wav", "path.wav", "bell.wav"}));
        d.OnCommand(ID_SHOW_CUSTOM_NAMES);
        EXPECT_EQ(Texts(recent), (QStringList{"Good one", "", "Bell"}));
        EXPECT_EQ(recent->currentRow(), 2);
        recent->setFocus();
        Ok(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(dialog.ShowMode(), Dlg::SHOW_CUSTOM_NAME);
    // OK moves the chosen entry from the third place to the first. Its name stays "Bell"; one made
    // anew from the file would be "bell".
    EXPECT_EQ(dialog.ResultName(), bell);
    EXPECT_EQ(dialog.RecentFiles().Text(),
              QStringLiteral("Bell\t%2\nGood one\t%1\n\tonly/a/path.wav").arg(m_good, bell));
}

// Selecting an entry whose file is gone raises the question at once. Yes takes the entry out,
// leaving one of two; No keeps both, and OK on the same entry asks again.
TEST_F(SoundSelectDlgTest, AMissingRecentFileIsRemovedOnlyOnYes)
{
    const QString gone = Mine(QStringLiteral("gone.wav"));
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        m_boxes.clear();
        m_answer = answer;
        Dlg dialog(Environment());
        dialog.SetRecentFiles(
            CRecentSoundFiles::Parse(QStringLiteral("Good\t%1\nGone\t%2").arg(m_good, gone)));
        dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
        const int result = Run(dialog, [&](Dlg& d) {
            auto* recent = d.Item<QListWidget>(Dlg::IDC_RECENT);
            // The list gets the focus before the row changes, so that the dialog works on the
            // entry and not on the path box.
            recent->setFocus();
            recent->setCurrentRow(1);  // asks at once
            EXPECT_EQ(recent->count(), answer == IDYES ? 1 : 2);
            if (answer == IDNO) {
                // OK on the entry asks again and stays.
                Ok(d);
                EXPECT_TRUE(d.isVisible());
            }
            // Lets Cancel close the dialog in both runs. After No nothing was changed and no
            // further box comes; after Yes the removal brings IDS_NAMES_MODIFIED.
            m_answer = IDYES;
            Cancel(d);
        });
        EXPECT_EQ(result, IDCANCEL);
        if (answer == IDYES) {
            EXPECT_EQ(m_boxes,
                      (std::vector<unsigned>{IDS_FILE_MISSING_QUESTION, IDS_NAMES_MODIFIED}));
        } else {
            EXPECT_EQ(m_boxes, (std::vector<unsigned>{IDS_FILE_MISSING_QUESTION,
                                                      IDS_FILE_MISSING_QUESTION}));
            EXPECT_EQ(dialog.RecentFiles().Count(), 2);
        }
        // Cancel after Yes to the question of IDS_NAMES_MODIFIED drops the change for the opener.
        EXPECT_FALSE(dialog.CustomNamesChanged());
    }
}

// Entries that exist on disk but cannot serve as a sound file: a folder, a socket and a file
// without read permission. With No as the answer, OK must leave the dialog open in each case.
TEST_F(SoundSelectDlgTest, RecentPathsThatAreNoLongerSoundFilesAreRefused)
{
    const CSocketFile socket(Mine(QStringLiteral("socket.wav")));
    ASSERT_TRUE(socket.IsBound());
    const QString unreadable = Mine(QStringLiteral("locked.wav"));
    ASSERT_TRUE(WriteFile(unreadable, ToneWave(0.1)));
    // An empty set of permissions takes the read right away from the owner as well.
    QFile(unreadable).setPermissions(QFileDevice::Permissions());
    struct Case
    {
        QString path;
        std::vector<unsigned> boxes;
    };
    std::vector<Case> cases = {
        {Mine(QStringLiteral("folder.wav")), {IDS_PATH_IS_FOLDER}},
        {Mine(QStringLiteral("socket.wav")), {IDS_NOT_WAV_QUESTION}},
    };
    // The superuser reads any file, so only others see the file as unreadable.
    if (geteuid() != 0)
        cases.push_back({unreadable, {IDS_NOT_WAV_QUESTION}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        m_boxes.clear();
        m_answer = IDNO;
        Dlg dialog(Environment());
        // The leading tab gives the entry an empty custom name and leaves the whole rest of the
        // line as its path.
        dialog.SetRecentFiles(CRecentSoundFiles::Parse(QStringLiteral("\t") + c.path));
        dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
        const int result = Run(dialog, [&](Dlg& d) {
            d.Item<QListWidget>(Dlg::IDC_RECENT)->setFocus();
            Ok(d);
            EXPECT_TRUE(d.isVisible());
            // Nothing was typed or renamed, so Cancel asks nothing and the boxes of the case
            // remain the full record.
            Cancel(d);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(m_boxes, c.boxes);
    }
}

// Follows a list of three entries through one rename and two removals, checking texts and
// selection after each. The custom names are shown, so that the new name can be seen in the list.
TEST_F(SoundSelectDlgTest, RenameAndRemoveChangeTheRecentEntries)
{
    const QString a = Mine(QStringLiteral("a.wav"));
    const QString b = Mine(QStringLiteral("b.wav"));
    ASSERT_TRUE(WriteFile(a, ToneWave(0.1)));
    ASSERT_TRUE(WriteFile(b, ToneWave(0.1)));
    Dlg dialog(Environment());
    dialog.SetRecentFiles(
        CRecentSoundFiles::Parse(QStringLiteral("A\t%1\nB\t%2\nGood\t%3").arg(a, b, m_good)));
    dialog.SetShowMode(Dlg::SHOW_CUSTOM_NAME);
    dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
    // The stored path selects its own entry, which is row 1, and the rename then works on that
    // one.
    dialog.SetSoundName(b);
    const int result = Run(dialog, [&](Dlg& d) {
        auto* recent = d.Item<QListWidget>(Dlg::IDC_RECENT);
        ASSERT_EQ(recent->currentRow(), 1);
        // Registered before ID_RENAME is sent, because that command runs the rename dialog's own
        // modal loop and returns after it has closed.
        WhenModal([&](QWidget* modal) {
            auto* rename = qobject_cast<CFSDRenameDlg*>(modal);
            ASSERT_NE(rename, nullptr);
            auto* edit = rename->Item<QLineEdit>(CFSDRenameDlg::IDC_NAME);
            EXPECT_EQ(edit->text(), QStringLiteral("B"));
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("Second"));
            rename->OnCommand(IDOK);
        });
        d.OnCommand(ID_RENAME);
        EXPECT_EQ(Texts(recent), (QStringList{"A", "Second", "Good"}));
        EXPECT_EQ(recent->currentRow(), 1);
        EXPECT_TRUE(d.CustomNamesChanged());
        // Removing the first entry selects the new first; removing another its predecessor.
        recent->setCurrentRow(0);
        d.OnCommand(ID_REMOVE);
        EXPECT_EQ(Texts(recent), (QStringList{"Second", "Good"}));
        EXPECT_EQ(recent->currentRow(), 0);
        recent->setCurrentRow(1);
        d.OnCommand(ID_REMOVE);
        EXPECT_EQ(Texts(recent), (QStringList{"Second"}));
        EXPECT_EQ(recent->currentRow(), 0);
        // Both answers to the question are tried: No leaves the dialog and its changes in place,
        // Yes ends it.
        m_answer = IDNO;
        Cancel(d);  // IDS_NAMES_MODIFIED, No: stays
        EXPECT_TRUE(d.isVisible());
        m_answer = IDYES;
        Cancel(d);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_boxes, (std::vector<unsigned>{IDS_NAMES_MODIFIED, IDS_NAMES_MODIFIED}));
    // The dialog object still holds the changed list after Cancel. An opener has to go by the
    // result or by CustomNamesChanged() before it takes the list over.
    EXPECT_EQ(dialog.RecentFiles().Text(), QStringLiteral("Second\t%1").arg(b));
}

// An untouched rename dialog closes on Cancel without a question. Once letters are typed, Cancel
// asks: No returns to the edit box with the focus in it, Yes closes.
TEST_F(SoundSelectDlgTest, RenameCancelAsksOnlyAfterTyping)
{
    {
        CFSDRenameDlg rename;
        rename.SetText(QStringLiteral("Old"));
        WhenModal([&](QWidget*) { rename.OnCommand(IDCANCEL); });
        EXPECT_EQ(rename.DoModal(), IDCANCEL);
        EXPECT_TRUE(m_boxes.empty());
    }
    CFSDRenameDlg rename;
    rename.SetText(QStringLiteral("Old"));
    WhenModal([&](QWidget*) {
        auto* edit = rename.Item<QLineEdit>(CFSDRenameDlg::IDC_NAME);
        QTest::keyClicks(edit, QStringLiteral("er"));
        m_answer = IDNO;
        rename.OnCommand(IDCANCEL);
        EXPECT_TRUE(rename.isVisible());
        EXPECT_TRUE(edit->hasFocus());
        m_answer = IDYES;
        rename.OnCommand(IDCANCEL);
    });
    EXPECT_EQ(rename.DoModal(), IDCANCEL);
    EXPECT_EQ(m_boxes, (std::vector<unsigned>{IDS_CANCEL_RENAME, IDS_CANCEL_RENAME}));
    // The text stays as the opener gave it.
    EXPECT_EQ(rename.Text(), QStringLiteral("Old"));
}

// The dialog remembers a sound for each type. The system sounds have none at first and open on
// "alarm"; after "Bell" is picked there, a round trip through the other two types comes back to
// "Bell", and the built-in list to "No Sound".
TEST_F(SoundSelectDlgTest, SwitchingTypesKeepsTheLastSoundOfEach)
{
    Dlg dialog(Environment());
    dialog.SetSoundType(CActionRecord::SOUND_BUILTIN);
    dialog.SetSoundName(QStringLiteral("SIREN"));
    const int result = Run(dialog, [&](Dlg& d) {
        auto* sounds = d.Item<QListWidget>(Dlg::IDC_SOUNDS);
        EXPECT_EQ(sounds->currentItem()->text(), QStringLiteral("No Sound"));
        ChooseType(d, 0);
        EXPECT_EQ(sounds->currentItem()->text(), QStringLiteral("alarm"));
        sounds->setCurrentRow(1);
        ChooseType(d, 2);
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_PATH)->isVisible());
        ChooseType(d, 1);
        EXPECT_EQ(sounds->currentItem()->text(), QStringLiteral("No Sound"));
        ChooseType(d, 0);
        EXPECT_EQ(sounds->currentItem()->text(), QStringLiteral("Bell"));
        Cancel(d);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Neither switching types nor picking another entry counts as a change that Cancel has to ask
    // about.
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace

namespace {

// Runs the layout check twice on each screen, once for the controls of a sound file and once for
// those of the built-in sounds, since the two sets are not shown together.
TEST_F(SoundSelectDlgTest, EveryControlFitsAboveTheBarWithoutOverlapOnEachScreen)
{
    for (const QSize screen :
         {QSize(240, 320), QSize(320, 240), QSize(480, 640), QSize(480, 800), QSize(1280, 1024)}) {
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        SCOPED_TRACE(size.toStdString());
        // Set before the dialog is built, so that its layout is made for this screen.
        CDialog::SetScreenSize(screen);
        Dlg dialog(Environment());
        dialog.SetRecentFiles(
            CRecentSoundFiles::Parse(QStringLiteral("Good\t%1\n\t/x/other.wav").arg(m_good)));
        dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
        dialog.SetSoundName(m_good);
        Run(dialog, [&](Dlg& d) {
            const int bar = d.SoftKeyBar().Window()->geometry().top();
            // Takes the ids that should be visible together. Each must lie inside the dialog and
            // end by the soft-key bar, and no two may overlap.
            const auto check = [&](std::initializer_list<int> ids) {
                for (const int id : ids) {
                    const QRect place = d.GetDlgItem(id)->geometry();
                    EXPECT_TRUE(d.GetDlgItem(id)->isVisible()) << id;
                    EXPECT_TRUE(d.rect().contains(place)) << id;
                    EXPECT_LE(place.bottom(), bar) << id;
                    // The lists reach to 5 pixels from the right edge.
                    if (id == Dlg::IDC_RECENT || id == Dlg::IDC_SOUNDS || id == Dlg::IDC_BROWSE) {
                        // QRect::right() is the last column inside the rectangle, and so is
                        // width() - 1 for the dialog. In a dialog 240 wide the last column is 239,
                        // and the control must end at 234.
                        EXPECT_EQ(d.width() - 1 - place.right(), 5) << id;
                    }
                    for (const int other : ids) {
                        if (other != id) {
                            EXPECT_FALSE(place.intersects(d.GetDlgItem(other)->geometry()))
                                << id << " " << other;
                        }
                    }
                }
            };
            check({Dlg::IDC_TYPE, Dlg::IDC_PATH, Dlg::IDC_BROWSE, Dlg::IDC_RECENT_LABEL,
                   Dlg::IDC_RECENT});
            Shoot(&d, QStringLiteral("soundselect-file-") + size);
            ChooseType(d, 1);
            check({Dlg::IDC_TYPE, Dlg::IDC_SOUNDS});
            Shoot(&d, QStringLiteral("soundselect-builtin-") + size);
            // Should Cancel ask about the changed type, Yes lets it close and the loop goes on to
            // the next screen.
            m_answer = IDYES;
            Cancel(d);
        });
    }
    // The screen size is static and outlives this test, so it goes back to the value SetUp uses.
    CDialog::SetScreenSize(QSize(240, 320));
}

// The checks run while the dialog is modal, when it has its final size. OK on the unchanged name
// then closes it.
TEST_F(SoundSelectDlgTest, TheRenameDialogStaysOnTheScreenAtEachSize)
{
    for (const QSize screen :
         {QSize(240, 320), QSize(320, 240), QSize(480, 640), QSize(480, 800), QSize(1280, 1024)}) {
        CDialog::SetScreenSize(screen);
        CFSDRenameDlg rename;
        rename.SetText(QStringLiteral("Bell"));
        WhenModal([&](QWidget*) {
            EXPECT_LE(rename.width(), screen.width());
            EXPECT_LE(rename.height(), screen.height());
            // A desktop window gets a dialog of its text's size, not one stretched across it.
            if (!CDialog::IsPhoneSized(screen)) {
                // The limit grows with the desktop unit, with one pixel allowed for rounding: a
                // unit of 2 would give 441.
                EXPECT_LE(rename.width(), 220 * CDialog::DesktopUnit() + 1);
            }
            auto* edit = rename.Item<QLineEdit>(CFSDRenameDlg::IDC_NAME);
            EXPECT_TRUE(rename.rect().contains(edit->geometry()));
            EXPECT_LE(edit->geometry().bottom(), rename.SoftKeyBar().Window()->geometry().top());
            Shoot(&rename, QStringLiteral("rename-%1x%2").arg(screen.width()).arg(screen.height()));
            rename.OnCommand(IDOK);
        });
        EXPECT_EQ(rename.DoModal(), IDOK);
    }
    CDialog::SetScreenSize(QSize(240, 320));
}

}  // namespace

namespace {

// Play Sound and Stop heard on the monitor of a private daemon's null sink.
class SoundSelectPlayTest : public SoundSelectDlgTest
{
protected:
    // The order matters: the base class makes the folders that Mine() points into, and the
    // recorder needs the server of a daemon that has started.
    void SetUp() override
    {
        SoundSelectDlgTest::SetUp();
        ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error();
        m_recorder = std::make_unique<CMonitorRecorder>(m_daemon.Server());
        ASSERT_TRUE(m_recorder->Start());
        ASSERT_TRUE(m_recorder->RecordOn(0.05));
        m_long = Mine(QStringLiteral("long.wav"));
        // This tone is 40 times as long as those of the other tests, so it is still sounding when
        // Stop comes and its end is the work of Stop.
        ASSERT_TRUE(WriteFile(m_long, ToneWave(4.0)));
    }
    // The left soft key shows what ID_PLAY_SOUND will do next: "Play Sound" when idle, "Stop"
    // during a sound.
    QString KeyText(Dlg& dialog) { return dialog.SoftKeyBar().Key(CSoftKeyBar::KEY_LEFT)->text(); }

    CPulseTestDaemon m_daemon;
    // Declared after the daemon and so destroyed before it, while the server it records from still
    // exists.
    std::unique_ptr<CMonitorRecorder> m_recorder;
    QString m_long;
};

// Measures real output: the test compares where the recording was loud with the place it had
// reached when Stop was sent. It then does the same for a sound that Automatic Play starts.
TEST_F(SoundSelectPlayTest, PlaySoundIsHeardAndStopEndsItAtOnce)
{
    // Sends the sound to the private daemon, where the recorder listens.
    Dlg dialog(Dlg::Environment{m_system, m_daemon.Server()});
    dialog.SetRecentFiles(CRecentSoundFiles::Parse(QStringLiteral("Long\t") + m_long));
    dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
    const int result = Run(dialog, [&](Dlg& d) {
        // The recent list has the focus: its entry plays, not the empty path box.
        d.Item<QListWidget>(Dlg::IDC_RECENT)->setFocus();
        d.OnCommand(ID_PLAY_SOUND);
        EXPECT_TRUE(CSoundPreview::IsPlaying());
        EXPECT_EQ(KeyText(d), QStringLiteral("Stop"));
        // Waits until the tone has really arrived in the recording. IsPlaying() alone would not
        // show that anything can be heard.
        ASSERT_TRUE(ProcessUntil([&] { return m_recorder->LoudCount() > 8000; }));
        // Marks the place of Stop in the recording. It is taken just before the command, so the
        // delay of stopping counts in full.
        const size_t atStop = m_recorder->SampleCount();
        // The same command that started the sound ends it while it is playing.
        d.OnCommand(ID_PLAY_SOUND);
        ASSERT_TRUE(ProcessUntil([&] { return !CSoundPreview::IsPlaying(); }));
        ASSERT_TRUE(ProcessUntil([&] { return KeyText(d) == QStringLiteral("Play Sound"); }));
        // Goes on recording after the stop, so that a sound running on late would be caught.
        ASSERT_TRUE(m_recorder->RecordOn(0.8));
        const std::vector<int16_t> samples = m_recorder->Samples();
        // Seconds from Stop to the last loud sample. The cast to a signed type lets the result
        // fall below zero when the last loud sample came before Stop. At a rate of 44100, 4410
        // samples would make 0.1 seconds, within the limit of 0.2.
        const double after =
            double(CMonitorRecorder::LastLoud(samples) - int64_t(atStop)) / CMonitorRecorder::RATE;
        EXPECT_LT(after, 0.2) << "sound went on " << after * 1000 << " ms after Stop";
        // With Automatic Play on, a selection plays at once; Cancel ends the sound.
        d.OnCommand(ID_AUTO_PLAY);
        ChooseType(d, 1);
        // The recording still holds the first sound, so the second one is counted from this figure
        // on.
        const size_t loud = m_recorder->LoudCount();
        d.Item<QListWidget>(Dlg::IDC_SOUNDS)->setCurrentRow(1);
        // No play command was sent; the change of row alone started the sound.
        EXPECT_TRUE(CSoundPreview::IsPlaying());
        ASSERT_TRUE(ProcessUntil([&] { return m_recorder->LoudCount() > loud + 1000; }));
        Cancel(d);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(CSoundPreview::IsPlaying());
    // Automatic Play stays as the user set it, even though the dialog was cancelled.
    EXPECT_TRUE(dialog.AutoPlay());
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace

namespace {

// A sound file of 2 GB (sparse, so the test writes almost nothing) is checked by its first
// bytes only.
TEST_F(SoundSelectDlgTest, AHugeSoundFileIsCheckedByItsHeaderAlone)
{
    // The inner block closes the file before the dialog reads it, so that all that was written is
    // on disk.
    const QString big = Mine(QStringLiteral("big.wav"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A complete small WAV comes first, so the header is valid although its sizes do not match
        // the enlarged file.
        file.write(ToneWave(0.01));
        // The product starts as qint64 because 2 * 1024 * 1024 * 1024 is 2147483648, one more than
        // a 32-bit int can hold.
        ASSERT_TRUE(file.resize(qint64(2) * 1024 * 1024 * 1024));
    }
    Dlg dialog(Environment());
    dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
    dialog.SetSoundName(big);
    const int result = Run(dialog, [&](Dlg& d) { Ok(d); });
    EXPECT_EQ(result, IDOK);
    // No question about the format came up, so the header was enough to accept the file.
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(dialog.ResultName(), big);
}

}  // namespace

// "..." opens the file chooser in the folder of the typed path; the file chosen there becomes
// the path, and File Property shows it.
TEST_F(SoundSelectDlgTest, BrowseChoosesAFileInTheFileChooserAndPropertyShowsIt)
{
    ASSERT_TRUE(WriteFile(Mine(QStringLiteral("other.wav")), ToneWave(0.1)));
    Dlg dialog(Environment());
    dialog.SetSoundType(CActionRecord::SOUND_WAVE_FILE);
    dialog.SetSoundName(m_good);
    // Filled inside the nested modal callback and compared after the dialog has closed.
    QString folderShown;
    const int result = Run(dialog, [&](Dlg& d) {
        // Has to be in place before the click below, since the click runs the chooser's modal loop
        // and returns after the chooser has closed.
        WhenModal([&](QWidget* modal) {
            auto* chooser = qobject_cast<CFSDFileSelectDlg*>(modal);
            ASSERT_NE(chooser, nullptr);
            CFSDFileList* list = chooser->List();
            // Stays -1 if the file is not listed, which would mean that the chooser opened in some
            // other folder.
            int row = -1;
            for (int i = 0; i < list->Count(); ++i) {
                if (list->Name(i) == QLatin1String("other.wav"))
                    row = i;
            }
            ASSERT_GE(row, 0) << "the chooser starts in the folder of the typed path";
            list->SelectRow(row, true);
            chooser->OnCommand(IDOK);
        });
        QTest::mouseClick(d.GetDlgItem(Dlg::IDC_BROWSE), Qt::LeftButton);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_PATH), Mine(QStringLiteral("other.wav")));

        // A second callback for the next modal dialog, registered once the chooser is gone so that
        // it meets the property dialog.
        WhenModal([&](QWidget* modal) {
            auto* property = qobject_cast<CFSDFilePropertyDlg*>(modal);
            ASSERT_NE(property, nullptr);
            folderShown = property->Folder();
            EXPECT_EQ(property->Name(), QStringLiteral("other.wav"));
            // The property dialog was opened to be read, so it is cancelled and the typed path
            // stays as it is.
            property->OnCommand(IDCANCEL);
        });
        // The typed path names the file while the path box has the focus.
        d.activateWindow();
        // A widget reports hasFocus() only in the active window, and two windows have just been
        // open, so the test waits until this one is active again.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.Item<QLineEdit>(Dlg::IDC_PATH)->setFocus();
        ASSERT_TRUE(d.Item<QLineEdit>(Dlg::IDC_PATH)->hasFocus());
        d.OnCommand(ID_SOUND_PROPERTY);
        Ok(d);
    });
    EXPECT_EQ(result, IDOK);
    // Compares the beginning alone, so a closing slash in the folder's text makes no difference.
    EXPECT_TRUE(folderShown.startsWith(m_dir.filePath(QStringLiteral("mine"))))
        << folderShown.toStdString();
    EXPECT_EQ(dialog.ResultName(), Mine(QStringLiteral("other.wav")));
}
