#include "filesel/FilePath.h"
#include "filesel/FileAttributes.h"
#include "filesel/Shortcut.h"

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
        QString path = QString::fromUtf8(c.path);
        MakeFullPath(QString::fromUtf8(c.base), path);
        EXPECT_EQ(path, QString::fromUtf8(c.expected)) << c.base << " + '" << c.path << "'";
    }
}

class ShortcutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkdir(QStringLiteral("system"));
        QDir(m_dir.path()).mkdir(QStringLiteral("Music"));
        Write(QStringLiteral("bell.wav"), "RIFF");
        Write(QStringLiteral("system/player.exe"), "x");
    }

    QString Path(const QString& name) const { return m_dir.path() + u'/' + name; }
    void Write(const QString& name, const QByteArray& data)
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QTemporaryDir m_dir;
};

TEST_F(ShortcutTest, TheTextFormsGiveTheirTargets)
{
    const QString bell = Path(QStringLiteral("bell.wav"));
    const QString music = Path(QStringLiteral("Music"));
    const QString program = Path(QStringLiteral("system/player.exe"));
    struct Case
    {
        QByteArray content;
        QString dialogTarget;  // what ResolveShortcut gives
        QString listTarget;    // what the list's reading gives
    };
    const Case cases[] = {
        {"22#\"" + bell.toUtf8() + "\"\r\n", bell, bell},
        {"22#" + bell.toUtf8() + "\r\nthe rest is ignored", bell, bell},
        {"7#" + bell.toUtf8(), bell, bell},
        {"22#" + music.toUtf8() + "\r\n", music, music},
        // An opening quote alone: the list skips it, the dialog keeps it and finds nothing.
        {"22#\"" + bell.toUtf8() + "\r\n", QString(), bell},
        // Blanks around the target: the list trims them.
        {"22#  " + bell.toUtf8() + "  \r\n", QString(), bell},
        // A relative program is looked for in the system folder; the list keeps it relative.
        {"9#player.exe\r\n", program, QStringLiteral("player.exe")},
        {"9#missing.exe\r\n", QString(), QString()},
        {"9#bell.wav\r\n", QString(), QString()},
        {"22#/no/such/file.wav\r\n", QString(), QString()},
        {"no hash at all\r\n", QString(), QString()},
        {"22#\r\n", QString(), QString()},
        {"22#\"\"\r\n", QString(), QString()},
        {QByteArray("22\0#" + bell.toUtf8(), 4 + bell.toUtf8().size()), QString(), QString()},
        {QByteArray(2000, 'x') + "#" + bell.toUtf8(), QString(), QString()},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("case%1.LNK").arg(index++);
        Write(name, c.content);
        QString target;
        const uint32_t attributes = ResolveShortcut(Path(name), target, Path("system"));
        EXPECT_EQ(target, c.dialogTarget) << c.content.toStdString();
        EXPECT_EQ(attributes == CFileAttributes::INVALID, c.dialogTarget.isEmpty())
            << c.content.toStdString();
        const uint32_t listAttributes =
            ReadListShortcut(m_dir.path(), name, target, Path("system"));
        EXPECT_EQ(target, c.listTarget) << c.content.toStdString();
        EXPECT_EQ(listAttributes == CFileAttributes::INVALID, c.listTarget.isEmpty())
            << c.content.toStdString();
    }
}

TEST_F(ShortcutTest, AFolderTargetHasTheFolderAttribute)
{
    Write(QStringLiteral("music.lnk"), "22#" + Path(QStringLiteral("Music")).toUtf8() + "\r\n");
    QString target;
    const uint32_t attributes = ResolveShortcut(Path(QStringLiteral("music.lnk")), target);
    ASSERT_NE(attributes, CFileAttributes::INVALID);
    EXPECT_TRUE(attributes & CFileAttributes::DIRECTORY);
}

TEST_F(ShortcutTest, WhatIsNoShortcutGivesNoTarget)
{
    Write(QStringLiteral("bell.txt"), "22#" + Path(QStringLiteral("bell.wav")).toUtf8());
    QString target = QStringLiteral("left over");
    EXPECT_EQ(ResolveShortcut(Path(QStringLiteral("bell.txt")), target), CFileAttributes::INVALID);
    EXPECT_TRUE(target.isEmpty());
    EXPECT_EQ(ResolveShortcut(Path(QStringLiteral("missing.lnk")), target),
              CFileAttributes::INVALID);

    // A pipe or a socket under a shortcut's name is never waited on.
    const std::string fifo = NativePath(Path(QStringLiteral("pipe.lnk")));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ResolveShortcut(Path(QStringLiteral("pipe.lnk")), target), CFileAttributes::INVALID);
    EXPECT_EQ(ReadListShortcut(m_dir.path(), QStringLiteral("pipe.lnk"), target),
              CFileAttributes::INVALID);
    ASSERT_EQ(ReadListShortcut(m_dir.path(), QStringLiteral("Music"), target),
              CFileAttributes::INVALID);

    // A huge shortcut is read only as far as its first few hundred bytes.
    QFile huge(Path(QStringLiteral("huge.lnk")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(100ll << 20));
    huge.close();
    EXPECT_EQ(ResolveShortcut(Path(QStringLiteral("huge.lnk")), target), CFileAttributes::INVALID);
}

TEST(FileAttributes, MapTheOwnersWritePermissionAndTheDot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/.profile");
    QFile(file).open(QIODevice::WriteOnly);
    uint32_t attributes = CFileAttributes::Get(file);
    EXPECT_EQ(attributes & (CFileAttributes::READONLY | CFileAttributes::DIRECTORY), 0u);
    EXPECT_TRUE(attributes & CFileAttributes::HIDDEN);

    ASSERT_EQ(CFileAttributes::Set(file, attributes | CFileAttributes::READONLY), 0);
    struct stat info;
    ASSERT_EQ(::stat(NativePath(file).c_str(), &info), 0);
    EXPECT_FALSE(info.st_mode & S_IWUSR);
    EXPECT_TRUE(CFileAttributes::Get(file) & CFileAttributes::READONLY);
    ASSERT_EQ(CFileAttributes::Set(file, attributes & ~CFileAttributes::READONLY), 0);
    EXPECT_FALSE(CFileAttributes::Get(file) & CFileAttributes::READONLY);

    EXPECT_TRUE(CFileAttributes::Get(dir.path()) & CFileAttributes::DIRECTORY);
    EXPECT_EQ(CFileAttributes::Get(dir.path() + QStringLiteral("/gone")), CFileAttributes::INVALID);
    EXPECT_NE(CFileAttributes::Set(dir.path() + QStringLiteral("/gone"), 0), 0);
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
    m_ui.Answer(30333, IDYES);
    EXPECT_EQ(m_operation.Paste(Q("to")), FSD_OK);
    EXPECT_EQ(m_operation.Paste(Q("")), FSD_OK);
    EXPECT_EQ(m_ui.Ids(), std::vector<unsigned>{30333});
    EXPECT_EQ(Tree(),
              (std::vector<std::string>{"f Copy - a=new", "f a=new", "d to", "f to/a=new"}));
}

}  // namespace
