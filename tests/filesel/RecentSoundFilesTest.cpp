// SPDX-License-Identifier: GPL-3.0-or-later
// The recent sound file list as it is stored, read back and updated.
#include "filesel/sound/RecentSoundFiles.h"

#include <gtest/gtest.h>

namespace {

QString Entries(int count, const QString& prefix = QStringLiteral("/music/s"))
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("name") + QString::number(i) + u'\t' + prefix + QString::number(i) +
                     QStringLiteral(".wav");
    return lines.join(u'\n');
}

TEST(RecentSoundFiles, NineStoredEntriesLoadSevenAndANewOneMakesEight)
{
    CRecentSoundFiles list = CRecentSoundFiles::Parse(Entries(9));
    ASSERT_EQ(list.Count(), 7);
    EXPECT_EQ(list.Path(6), QStringLiteral("/music/s6.wav"));
    list.MoveToTop(QStringLiteral("/new/a.b.wav"));
    ASSERT_EQ(list.Count(), 8);
    EXPECT_EQ(list.Path(0), QStringLiteral("/new/a.b.wav"));
    EXPECT_EQ(list.CustomName(0), QStringLiteral("a.b"));
    // The next load keeps the first seven again: the new one and six of the old.
    const CRecentSoundFiles again = CRecentSoundFiles::Parse(list.Text());
    ASSERT_EQ(again.Count(), 7);
    EXPECT_EQ(again.Path(0), QStringLiteral("/new/a.b.wav"));
    EXPECT_EQ(again.Path(6), QStringLiteral("/music/s5.wav"));
}

TEST(RecentSoundFiles, LinesAreReadByTheirRules)
{
    const QString stored = QStringLiteral("  Bell \t /home/u/My Documents/bell.wav \n"
                                          "\n"
                                          "Only a name\t\n"
                                          "\tOnly a name too\n"
                                          "/plain/path.wav\n"
                                          "Again\t/HOME/U/my documents/BELL.WAV\n"
                                          "   \n"
                                          "Tab\tin\tpath\t/x.wav");
    const CRecentSoundFiles list = CRecentSoundFiles::Parse(stored);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.CustomName(0), QStringLiteral("Bell"));
    EXPECT_EQ(list.Path(0), QStringLiteral("/home/u/My Documents/bell.wav"));
    // "\tOnly a name too" has an empty custom name and a path made of the name.
    EXPECT_EQ(list.CustomName(1), QString());
    EXPECT_EQ(list.Path(1), QStringLiteral("Only a name too"));
    EXPECT_EQ(list.CustomName(2), QString());
    EXPECT_EQ(list.Path(2), QStringLiteral("/plain/path.wav"));
    // Only the first tab separates.
    EXPECT_EQ(list.CustomName(3), QStringLiteral("Tab"));
    EXPECT_EQ(list.Path(3), QStringLiteral("in\tpath\t/x.wav"));
    EXPECT_EQ(CRecentSoundFiles::FileNameOf(list.Path(0)), QStringLiteral("bell.wav"));
    EXPECT_EQ(list.Text(), QStringLiteral("Bell\t/home/u/My Documents/bell.wav\n"
                                          "\tOnly a name too\n"
                                          "\t/plain/path.wav\n"
                                          "Tab\tin\tpath\t/x.wav"));
}

TEST(RecentSoundFiles, AKnownPathMovesToTheTopWithItsCustomName)
{
    CRecentSoundFiles list = CRecentSoundFiles::Parse(
        QStringLiteral("One\t/a/one.wav\nTwo\t/a/two.wav\nThree\t/a/three.wav"));
    list.MoveToTop(QStringLiteral("/A/Three.WAV"));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Path(0), QStringLiteral("/A/Three.WAV"));
    EXPECT_EQ(list.CustomName(0), QStringLiteral("Three"));
    EXPECT_EQ(list.Path(1), QStringLiteral("/a/one.wav"));
    EXPECT_EQ(list.Path(2), QStringLiteral("/a/two.wav"));
}

TEST(RecentSoundFiles, NewEntriesAreNamedAfterTheirFile)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"/x/a.b.wav", "a.b"}, {"/x/tone.wav", "tone"}, {"/x/ spaced .wav", "spaced"},
        {"/x/noext", "noext"}, {"/x/.hidden", ""},      {"relative.wav", "relative.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CRecentSoundFiles::CustomNameFor(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.name));
    }
}

TEST(RecentSoundFiles, DamagedStoredListsStillGiveTheirFirstSevenEntries)
{
    // A megabyte of one line: a single odd entry, read without trouble.
    const QString huge(1024 * 1024, u'x');
    EXPECT_EQ(CRecentSoundFiles::Parse(huge).Count(), 1);
    // Seven good entries followed by a megabyte of lines are read no further.
    QString many = Entries(7);
    for (int i = 0; i < 100000; ++i)
        many += QStringLiteral("\nn\t/p%1").arg(i);
    const CRecentSoundFiles first = CRecentSoundFiles::Parse(many);
    ASSERT_EQ(first.Count(), 7);
    EXPECT_EQ(first.Path(6), QStringLiteral("/music/s6.wav"));
    // Control characters are kept as they stand inside a name or path; around them the
    // line's white space is trimmed.
    const CRecentSoundFiles controls =
        CRecentSoundFiles::Parse(QStringLiteral("\r\x01na\x02me\t/p/\x07x.wav\r\n\x1b\t\x1b"));
    ASSERT_EQ(controls.Count(), 2);
    EXPECT_EQ(controls.CustomName(0), QStringLiteral("\x01na\x02me"));
    EXPECT_EQ(controls.Path(0), QStringLiteral("/p/\x07x.wav"));
    EXPECT_EQ(controls.Path(1), QStringLiteral("\x1b"));
}

}  // namespace
