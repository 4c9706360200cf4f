// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/fileops/FilePath.h"
#include "filesel/chooser/PathRules.h"
#include "filesel/fileops/FileAttributes.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct FullPathCase
{
    const char* base;
    const char* path;
    const char* expected;
};

TEST(MakeFullPath, ResolvesTypedPathsAgainstTheFolder)
{
    // An empty path or one of blanks gives the base back as it is, so "/A/B/" keeps its trailing
    // slash, while the typed "x//y/./z/" loses its own. Steps up stop at the root instead of
    // failing. The last row walks through /A/b, /A, /, /c and back to /.
    const FullPathCase cases[] = {
        {"/A/B/", "../C", "/A/C"},
        {"/A/", "/../X", "/X"},
        {"/A/B/", "", "/A/B/"},
        {"/A/B/", "   ", "/A/B/"},
        {"/A/B", "  c.wav  ", "/A/B/c.wav"},
        {"/A/", "x//y/./z/", "/A/x/y/z"},
        {"/A/", " x / y ", "/A/x/y"},
        {"/A/", "../../..", "/"},
        {"/", "..", "/"},
        {"/", "/", "/"},
        {"/A/", "./-rf", "/A/-rf"},
        {"/A/", "b/../../c/..", "/"},
    };
    for (const FullPathCase& c : cases) {
        const QString path =
            PathRules::MakeFullPath(QString::fromUtf8(c.base), QString::fromUtf8(c.path));
        EXPECT_EQ(path, QString::fromUtf8(c.expected)) << c.base << " + '" << c.path << "'";
    }
}

TEST(FileAttributes, MapTheOwnersWritePermissionAndTheDot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // HIDDEN has to come from the leading dot of this name; nothing else marks the file as hidden.
    const QString file = dir.path() + QStringLiteral("/.profile");
    // The unnamed QFile closes at the end of the statement and leaves an empty file behind for
    // Get.
    QFile(file).open(QIODevice::WriteOnly);
    uint32_t attributes = CFileAttributes::Get(file);
    EXPECT_EQ(attributes & (CFileAttributes::READONLY | CFileAttributes::DIRECTORY), 0u);
    EXPECT_TRUE(attributes & CFileAttributes::HIDDEN);

    ASSERT_EQ(CFileAttributes::Set(file, attributes | CFileAttributes::READONLY), 0);
    struct stat info;
    // Asks the system for the mode directly, so a mistake shared by Set and Get would still show.
    ASSERT_EQ(::stat(NativePath(file).c_str(), &info), 0);
    EXPECT_FALSE(info.st_mode & S_IWUSR);
    EXPECT_TRUE(CFileAttributes::Get(file) & CFileAttributes::READONLY);
    ASSERT_EQ(CFileAttributes::Set(file, attributes & ~CFileAttributes::READONLY), 0);
    EXPECT_FALSE(CFileAttributes::Get(file) & CFileAttributes::READONLY);

    EXPECT_TRUE(CFileAttributes::Get(dir.path()) & CFileAttributes::DIRECTORY);
    // For a missing item Get gives the special value INVALID and Set a non-zero error.
    EXPECT_EQ(CFileAttributes::Get(dir.path() + QStringLiteral("/gone")), CFileAttributes::INVALID);
    EXPECT_NE(CFileAttributes::Set(dir.path() + QStringLiteral("/gone"), 0), 0);
}

TEST(FileAttributes, AChangeNeverGoesThroughALinkInTheItemsPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = NativePath(dir.path());
    const std::string victim = root + "/victim";
    ASSERT_TRUE(QFile(QString::fromStdString(victim)).open(QIODevice::WriteOnly));
    // The mode of a new file depends on the umask, so it is fixed here for the exact comparison
    // with 0644 below.
    ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
    // The dialog showed a file; another program put a link in its place before OK.
    ASSERT_EQ(::symlink(victim.c_str(), (root + "/song.wav").c_str()), 0);
    // Set returns 0 or an errno value. ELOOP tells that the last part of the path is a link, and
    // the target must keep its mode.
    EXPECT_EQ(CFileAttributes::Set(dir.path() + QStringLiteral("/song.wav"),
                                   CFileAttributes::READONLY),
              ELOOP);
    struct stat info;
    ASSERT_EQ(::stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    // A folder, and a folder reached through a link higher up, change as asked.
    ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0755), 0);
    // The relative target is resolved from the folder that holds the link, so via leads to
    // root/sub.
    ASSERT_EQ(::symlink("sub", (root + "/via").c_str()), 0);
    ASSERT_EQ(::mkdir((root + "/sub/inner").c_str(), 0755), 0);
    // A link in the middle of the path is followed. READONLY takes the write permission from
    // owner, group and others, which turns 0755 into 0555.
    EXPECT_EQ(CFileAttributes::Set(dir.path() + QStringLiteral("/via/inner"),
                                   CFileAttributes::READONLY | CFileAttributes::DIRECTORY),
              0);
    ASSERT_EQ(::stat((root + "/sub/inner").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0555u);
    ASSERT_EQ(::chmod((root + "/sub/inner").c_str(), 0755), 0);
}

}  // namespace

#include "FileTreeFixture.h"

namespace {

// A program without a widget application (a tool, this suite) gets the same work on its own
// thread, with its questions in the same order.
class CallingThreadTest : public FileTreeFixture
{
};

TEST_F(CallingThreadTest, WorksWithoutAWidgetApplication)
{
    Write("a", "new");
    Folder("to");
    Write("to/a", "old");
    m_operation.Copy(Q(""), {QStringLiteral("a")});
    // The answer has to be in place before Paste, which asks while it runs on this same thread.
    m_ui.Answer(IDS_OVERWRITE_FILE, IDYES);
    EXPECT_EQ(m_operation.Paste(Q("to")), FSD_OK);
    // The copied selection outlives the first paste. Pasting into the source folder makes "Copy -
    // a" without a question, so the one recorded id stems from the paste into "to".
    EXPECT_EQ(m_operation.Paste(Q("")), FSD_OK);
    EXPECT_EQ(m_ui.Ids(), std::vector<unsigned>{IDS_OVERWRITE_FILE});
    EXPECT_EQ(Tree(),
              (std::vector<std::string>{"f Copy - a=new", "f a=new", "d to", "f to/a=new"}));
}

}  // namespace
