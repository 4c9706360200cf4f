// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/autostart/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The entry is written whole, with the keys the desktop needs to start it quietly, and is
// removed again; keeping it twice writes nothing new.
TEST(AutostartEntryTest, KeptAndRemoved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    CAutostartEntry entry(QStringLiteral("org.tavrel.Tavrel-resume.desktop"), home.path());
    EXPECT_EQ(entry.Path(), home.path() + "/autostart/org.tavrel.Tavrel-resume.desktop");
    QString why;
    ASSERT_TRUE(entry.Keep(QStringLiteral("Tavrel"), QStringLiteral("/usr/bin/tavrel"),
                           {QStringLiteral("--resume")}, &why))
        << why.toStdString();
    const QString text = Read(entry.Path());
    for (const char* line : {"[Desktop Entry]\n", "Type=Application\n",
                             "Exec=/usr/bin/tavrel --resume\n", "NoDisplay=true\n",
                             "X-GNOME-Autostart-Phase=Applications\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << text.toStdString();
    ASSERT_TRUE(entry.Keep(QStringLiteral("Tavrel"), QStringLiteral("/usr/bin/tavrel"),
                           {QStringLiteral("--resume")}, &why));
    EXPECT_TRUE(entry.Remove(&why));
    EXPECT_FALSE(entry.Exists());
    EXPECT_TRUE(entry.Remove(&why)) << "nothing to remove is no failure";
}

// A program path with reserved characters is one quoted argument: nothing of it can become
// a second argument or a field code.
TEST(AutostartEntryTest, ExecLineQuotesWhatIsReserved)
{
    struct Case
    {
        QString program;
        QString exec;
    };
    const Case cases[] = {
        {"/usr/bin/tavrel", "/usr/bin/tavrel --resume"},
        {"/opt/my apps/tavrel", "\"/opt/my apps/tavrel\" --resume"},
        {"/opt/$HOME/`id`/\"x\"", "\"/opt/\\$HOME/\\`id\\`/\\\"x\\\"\" --resume"},
        {"/opt/100%/tavrel", "\"/opt/100%%/tavrel\" --resume"},
        {"/opt/a\\b", "\"/opt/a\\\\b\" --resume"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAutostartEntry::ExecLine(c.program, {QStringLiteral("--resume")}), c.exec)
            << c.program.toStdString();
    }
    // In the file, each backslash is escaped once more.
    EXPECT_TRUE(CAutostartEntry::Text("T", "/opt/a\\b", {"--resume"})
                    .contains("Exec=\"/opt/a\\\\\\\\b\" --resume\n"));
}

// A read-only folder, or a file where the folder should be: a clear reason, and nothing else
// touched.
TEST(AutostartEntryTest, AFolderThatCannotBeWrittenSaysWhy)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    CAutostartEntry entry(QStringLiteral("x.desktop"), home.path());
    QFile blocker(home.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep me");
    blocker.close();
    QString why;
    EXPECT_FALSE(entry.Keep("T", "/usr/bin/tavrel", {"--resume"}, &why));
    EXPECT_TRUE(why.contains(QLatin1String("autostart folder"))) << why.toStdString();
    EXPECT_EQ(Read(home.path() + "/autostart"), QStringLiteral("keep me"));

    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    QFile::remove(home.path() + "/autostart");
    ASSERT_TRUE(QDir(home.path()).mkdir("autostart"));
    QFile::setPermissions(home.path() + "/autostart", QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(entry.Keep("T", "/usr/bin/tavrel", {"--resume"}, &why));
    EXPECT_TRUE(why.contains(QLatin1String("cannot write"))) << why.toStdString();
    QFile::setPermissions(home.path() + "/autostart",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
