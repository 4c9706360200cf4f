// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/fileops/FilePropertyDlg.h"
#include "filesel/fileops/FileAttributes.h"
#include "platform/resource/ResourceModule.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Dlg = CFSDFilePropertyDlg;

constexpr int BOXES[] = {Dlg::IDC_READONLY, Dlg::IDC_HIDDEN, Dlg::IDC_ARCHIVE,
                         Dlg::IDC_SYSTEM,   Dlg::IDC_INROM,  Dlg::IDC_TEMPORARY};

// Gives each test a temporary folder of its own and answers message boxes in code, so that a
// dialog under test can report an error without waiting for a user.
class FilePropertyDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The screen size is set through a static call and outlasts a single dialog, so it is put
        // to a known value before a test and again after it.
        CDialog::SetScreenSize(QSize(240, 320));
        // Notes the string id of the message and answers OK; the tests compare m_boxes with the
        // messages they expect.
        SetMessageBoxAnswerer([this](const MessageBoxRecord& record) {
            m_boxes.push_back(record.stringId);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The answerer holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        SetMessageBoxAnswerer({});
        CDialog::SetScreenSize(QSize(240, 320));
    }

    QString MakeFile(const QString& name, qint64 size)
    {
        const QString path = m_dir.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Setting the length gives the file its size without writing data. The file is closed when
        // the function returns.
        file.resize(size);
        return path;
    }
    // Looks at the owner's write bit instead of trying to write, because root may write to a file
    // without that bit. A missing file counts as not writable.
    static bool Writable(const QString& path)
    {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & S_IWUSR);
    }
    static QAbstractButton* Box(Dlg* dialog, int id) { return dialog->Item<QAbstractButton>(id); }

    // Runs the dialog; body acts on it while it is open and then it is closed with OK.
    static int Run(Dlg& dialog, const std::function<void(Dlg*)>& body)
    {
        // The callback has to be registered before DoModal, which does not return until the dialog
        // is closed. The key press at its end closes the dialog, so body must leave it open.
        WhenModal([&](QWidget* modal) {
            auto* open = qobject_cast<Dlg*>(modal);
            ASSERT_NE(open, nullptr);
            body(open);
            QTest::keyClick(open, Qt::Key_F1);  // the OK soft key
        });
        return dialog.DoModal();
    }

    // With TAVREL_DIALOG_SHOTS set to a folder, writes a picture of the dialog there.
    static void Shoot(QWidget* dialog, const QString& name)
    {
        // Without the variable this does nothing, so ordinary test runs write no pictures.
        const QString folder = qEnvironmentVariable("TAVREL_DIALOG_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    QTemporaryDir m_dir;
    std::vector<unsigned> m_boxes;
};

TEST(FilePropertyText, SizesHaveThousandsSeparatorsAndTheUnit)
{
    // The unit comes from the string resource, with " Byte" as the fallback, so the test compares
    // with whatever text the resource holds.
    const QString unit = LoadResString(IDS_BYTE, QStringLiteral(" Byte"));
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {9876, "9,876"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        // A file larger than 2 and 4 GB shows its whole size.
        {2147483648ull, "2,147,483,648"},
        {5368709120ull, "5,368,709,120"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(Dlg::SizeText(size), QString::fromLatin1(text) + unit) << size;
}

TEST(FilePropertyText, TheTimeIsShownInLocalTime)
{
    // The time is built as local time but handed over in UTC, so TimeText has to convert it back,
    // whatever the time zone of the machine. Month, day and hour have no leading zero, minutes and
    // seconds do. An invalid time gives an empty text.
    const QDateTime local(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(Dlg::TimeText(local.toUTC()), QStringLiteral("2026/3/4 5:06:07"));
    EXPECT_EQ(Dlg::TimeText(QDateTime()), QString());
}

TEST_F(FilePropertyDlgTest, ReadOnlyRoundTrip)
{
    const QString path = MakeFile(QStringLiteral("bell.wav"), 9876);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    // The second pass depends on the first. The file starts with mode 0444, so the box is checked
    // and the click makes the file writable; the second pass finds it writable and makes it
    // read-only again.
    for (const bool readOnlyBefore : {true, false}) {
        Dlg dialog;
        ASSERT_TRUE(dialog.FillFrom(m_dir.path() + u'/', QStringLiteral("bell.wav")));
        EXPECT_EQ(Run(dialog,
                      [&](Dlg* open) {
                          EXPECT_EQ(open->GetDlgItemText(Dlg::IDC_SIZE), Dlg::SizeText(9876));
                          EXPECT_EQ(open->GetDlgItemText(Dlg::IDC_NAME),
                                    QStringLiteral("bell.wav"));
                          EXPECT_TRUE(open->GetDlgItem(Dlg::IDC_NAME_LABEL)->isVisible());
                          EXPECT_EQ(Box(open, Dlg::IDC_READONLY)->isChecked(), readOnlyBefore);
                          // Only read-only has a meaning that can be changed here.
                          for (int id : BOXES)
                              EXPECT_EQ(Box(open, id)->isEnabled(), id == Dlg::IDC_READONLY) << id;
                          Shoot(open, QStringLiteral("file-property"));
                          // A real mouse event at a point near the upper left corner also tests
                          // that the box reacts there, which click() would bypass.
                          QTest::mouseClick(Box(open, Dlg::IDC_READONLY), Qt::LeftButton,
                                            Qt::NoModifier, QPoint(6, 8));
                      }),
                  IDOK);
        // The click turns the state round, so a file that was read-only before is writable now,
        // and the attributes held by the dialog must agree with the disk.
        EXPECT_EQ(Writable(path), readOnlyBefore);
        EXPECT_EQ(bool(dialog.Attributes() & CFileAttributes::READONLY), !readOnlyBefore);
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(FilePropertyDlgTest, TheRootFolderShowsNoName)
{
    Dlg dialog;
    // The root has no name of its own, so the name is passed empty; the dialog then hides the name
    // label too. The size shows as zero while the time is still filled in.
    ASSERT_TRUE(dialog.FillFrom(QStringLiteral("/"), QString()));
    EXPECT_EQ(Run(dialog,
                  [](Dlg* open) {
                      EXPECT_EQ(open->GetDlgItemText(Dlg::IDC_FOLDER), QStringLiteral("/"));
                      EXPECT_EQ(open->GetDlgItemText(Dlg::IDC_NAME), QString());
                      EXPECT_FALSE(open->GetDlgItem(Dlg::IDC_NAME_LABEL)->isVisible());
                      EXPECT_EQ(open->GetDlgItemText(Dlg::IDC_SIZE), Dlg::SizeText(0));
                      EXPECT_FALSE(open->GetDlgItemText(Dlg::IDC_TIME).isEmpty());
                  }),
              IDOK);
    EXPECT_TRUE(dialog.Attributes() & CFileAttributes::DIRECTORY);
}

TEST_F(FilePropertyDlgTest, AnItemInRomCannotBeChanged)
{
    const QString path = MakeFile(QStringLiteral("rom.wav"), 1);
    Dlg dialog;
    dialog.SetFolder(m_dir.path());
    dialog.SetName(QStringLiteral("rom.wav"));
    // The attributes are set by hand and differ from the disk on purpose: READONLY is set while
    // the file is writable. If OK applied them, the file would lose its write permission and the
    // last check would fail.
    dialog.SetAttributes(CFileAttributes::INROM | CFileAttributes::READONLY);
    Run(dialog, [](Dlg* open) {
        for (int id : BOXES)
            EXPECT_FALSE(Box(open, id)->isEnabled()) << id;
        EXPECT_TRUE(Box(open, Dlg::IDC_INROM)->isChecked());
    });
    EXPECT_EQ(dialog.Attributes(), CFileAttributes::INROM | CFileAttributes::READONLY);
    EXPECT_TRUE(Writable(path)) << "OK changed nothing";
}

TEST_F(FilePropertyDlgTest, AFailedChangeIsReportedAndTheOldAttributesStay)
{
    const QString path = MakeFile(QStringLiteral("gone.wav"), 1);
    Dlg dialog;
    // The attributes must be read while the file still exists; it is removed later, with the
    // dialog already open.
    ASSERT_TRUE(dialog.FillFrom(m_dir.path(), QStringLiteral("gone.wav")));
    const uint32_t before = dialog.Attributes();
    EXPECT_EQ(Run(dialog,
                  [&](Dlg* open) {
                      QFile::remove(path);
                      // The box must change as well, so that OK has something to apply to the
                      // missing file.
                      Box(open, Dlg::IDC_READONLY)->click();
                  }),
              IDOK);
    // The failure shows in one message and not in the result of DoModal, which stays IDOK. The
    // dialog goes back to the attributes it had on opening.
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_ATTRIBUTES_NOT_CHANGED});
    EXPECT_EQ(dialog.Attributes(), before);
}

TEST_F(FilePropertyDlgTest, TheRowsSpreadOverEveryScreen)
{
    MakeFile(QStringLiteral("a.wav"), 1);
    for (const QSize screen : {QSize(240, 320), QSize(480, 800), QSize(480, 640), QSize(320, 240),
                               QSize(800, 480), QSize(1280, 1024)}) {
        // The size has to be set before the dialog is built, so that the layout is made for this
        // screen.
        CDialog::SetScreenSize(screen);
        Dlg dialog;
        ASSERT_TRUE(dialog.FillFrom(m_dir.path(), QStringLiteral("a.wav")));
        Run(dialog, [&](Dlg* open) {
            // These items must follow one another from top to bottom. HIDDEN is left out because
            // it shares the row of READONLY, which is checked further down.
            const int order[] = {Dlg::IDC_FOLDER,   Dlg::IDC_NAME,    Dlg::IDC_LINE_TOP,
                                 Dlg::IDC_SIZE,     Dlg::IDC_TIME,    Dlg::IDC_LINE_BOTTOM,
                                 Dlg::IDC_READONLY, Dlg::IDC_ARCHIVE, Dlg::IDC_INROM};
            // Starts above the first pixel row, so an item at the very top passes.
            int last = -1;
            for (int id : order) {
                const QRect rect = open->GetDlgItem(id)->geometry();
                // QRect::bottom() is the last row inside the item: with top 10 and height 20 it is
                // 29. The next item may therefore start at 29 or lower.
                EXPECT_GE(rect.top(), last)
                    << id << " at " << screen.width() << "x" << screen.height();
                last = rect.bottom();
            }
            // After the loop last is the lower edge of INROM, the lowest item in the list, which
            // must still lie within the template area.
            EXPECT_LE(last, open->TemplateArea().bottom()) << screen.width();
            EXPECT_EQ(open->GetDlgItem(Dlg::IDC_SIZE_LABEL)->y(),
                      open->GetDlgItem(Dlg::IDC_SIZE)->y());
            EXPECT_EQ(open->GetDlgItem(Dlg::IDC_HIDDEN)->y(),
                      open->GetDlgItem(Dlg::IDC_READONLY)->y());
            EXPECT_EQ(open->GetDlgItem(Dlg::IDC_LINE_TOP)->width(), open->width());
            Shoot(open,
                  QStringLiteral("file-property-%1x%2").arg(screen.width()).arg(screen.height()));
        });
    }
}

}  // namespace
