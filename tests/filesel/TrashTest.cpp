// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's trash under the chooser's deletes: what goes there, what its info files say,
// Undo, and a volume whose trash cannot take an item.
#include "FileTreeFixture.h"

#include "filesel/fileops/FileCopy.h"
#include "filesel/fileops/Trash.h"
#include "res/ResourceIds.h"

#include <gmock/gmock.h>

#include <cstdlib>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class TrashTest : public FileTreeFixture
{
protected:
    void SetUp() override
    {
        FileTreeFixture::SetUp();
        Folder("trash");
        Folder("work");
        m_places.home = P("trash");
        m_operation.SetRemoval(CFileWork::Removal::Trash, m_places);
    }

    std::string Info(const std::string& trashName) const
    {
        return Read("trash/info/" + trashName + ".trashinfo");
    }

    filetrash::Places m_places;
};

TEST_F(TrashTest, DeletedItemsGoToTheTrashWithTheirInfoAndUndoPutsThemBack)
{
    Write("work/a b.wav", "a");
    Folder("work/sub");
    Write("work/sub/x", "x");
    Write("outside", "o");
    Link("work/link", P("outside"));
    // A name the trash already holds gets a number of its own.
    Folder("trash/files");
    Write("trash/files/a b.wav", "older");

    m_ui.Answer(IDS_TRASH_ITEMS, IDYES);
    EXPECT_EQ(m_operation.DeleteItems(Q("work"), {QStringLiteral("a b.wav"), QStringLiteral("sub"),
                                                  QStringLiteral("link")}),
              FSD_OK);
    EXPECT_THAT(m_ui.Ids(), ElementsAre(unsigned(IDS_TRASH_ITEMS)));
    EXPECT_THAT(Tree("work"), IsEmpty());
    EXPECT_EQ(Read("outside"), "o") << "a link goes to the trash as a link";
    EXPECT_THAT(Tree("trash/files"),
                ElementsAre("f a b.2.wav=a", "f a b.wav=older", "l link->" + P("outside"), "d sub",
                            "f sub/x=x"));
    EXPECT_THAT(Info("a b.2.wav"), HasSubstr("[Trash Info]\nPath=" + P("work") + "/a%20b.wav\n"));
    EXPECT_THAT(Info("a b.2.wav"), HasSubstr("\nDeletionDate=20"));
    EXPECT_THAT(Info("sub"), HasSubstr("Path=" + P("work") + "/sub\n"));

    // Something took one of the names since: that item stays in the trash and the user is told.
    Write("work/sub", "new");
    m_ui.Answer(IDS_UNDO_FAILED, IDOK);
    ASSERT_TRUE(m_operation.CanUndoDelete());
    EXPECT_THAT(m_operation.UndoDelete(), ElementsAre(Q("work/a b.wav"), Q("work/link")));
    EXPECT_FALSE(m_operation.CanUndoDelete()) << "one Undo for one delete";
    EXPECT_EQ(m_ui.AskedBoxes().back().path, Q("work/sub"));
    EXPECT_THAT(Tree("work"), ElementsAre("f a b.wav=a", "l link->" + P("outside"), "f sub=new"));
    EXPECT_THAT(Tree("trash/files"), ElementsAre("f a b.wav=older", "d sub", "f sub/x=x"));
    EXPECT_THAT(Tree("trash/info"), ElementsAre("f sub.trashinfo=" + Info("sub")));
}

TEST_F(TrashTest, TheTreesFolderGoesToTheTrashAndAnotherOperationEndsTheUndo)
{
    Folder("work/f");
    Write("work/f/x", "x");
    m_ui.Answer(IDS_TRASH_FOLDER, IDYES);
    const CFSDFileOperation::FolderDeleteResult result = m_operation.DeleteFolder(Q("work/f"));
    EXPECT_EQ(result.status, FSD_OK);
    EXPECT_TRUE(result.removed);
    EXPECT_THAT(Tree("trash/files"), ElementsAre("d f", "f f/x=x"));
    ASSERT_TRUE(m_operation.CanUndoDelete());
    EXPECT_FALSE(m_operation.NewFolder(Q("work")).name.isEmpty());
    EXPECT_FALSE(m_operation.CanUndoDelete());
}

TEST_F(TrashTest, ALongNameIsShortenedInTheTrashAndComesBackWhole)
{
    // 254 bytes of two-byte characters and one more byte: the info file's name would be too
    // long, and the cut falls between two characters.
    std::string name = "x";
    for (int i = 0; i < 127; ++i)
        name += "\xc3\xa9";
    ASSERT_EQ(name.size(), 255u);
    Write("work/" + name, "long");
    m_ui.Answer(IDS_TRASH_ITEMS, IDYES);
    EXPECT_EQ(m_operation.DeleteItems(Q("work"), {QString::fromStdString(name)}), FSD_OK);
    const std::vector<std::string> trashed = Tree("trash/files");
    ASSERT_EQ(trashed.size(), 1u);
    const std::string shortened = trashed[0].substr(2, trashed[0].find('=') - 2);
    EXPECT_EQ(shortened, name.substr(0, 245));
    EXPECT_THAT(m_operation.UndoDelete(), ElementsAre(Q("work/" + name)));
    EXPECT_EQ(Read("work/" + name), "long");
    EXPECT_THAT(Tree("trash/info"), IsEmpty());
}

// A volume of its own: a tmpfs mounted into the test's folder, where the system allows it.
class OtherVolumeTest : public TrashTest
{
protected:
    void SetUp() override
    {
        TrashTest::SetUp();
        Folder("volume");
        m_mounted =
            std::system(("mount -t tmpfs tavrel-test '" + P("volume") + "' 2>/dev/null").c_str()) ==
            0;
        if (!m_mounted)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        ASSERT_EQ(::mkdir(P("volume/songs").c_str(), 0755), 0);
        WriteAt(P("volume/songs/a.wav"), "a");
        WriteAt(P("volume/songs/b.wav"), "b");
    }
    void TearDown() override
    {
        if (m_mounted)
            std::system(("umount '" + P("volume") + "' 2>/dev/null").c_str());
        TrashTest::TearDown();
    }
    bool m_mounted = false;
};

TEST_F(OtherVolumeTest, AnItemGoesToItsVolumesTrashNamedFromTheVolumesTop)
{
    const std::string uid = std::to_string(::geteuid());
    m_ui.Answer(IDS_TRASH_ITEMS, IDYES);
    EXPECT_EQ(m_operation.DeleteItems(Q("volume/songs"), {QStringLiteral("a.wav")}), FSD_OK);
    const std::string trash = "volume/.Trash-" + uid;
    EXPECT_THAT(Tree(trash + "/files"), ElementsAre("f a.wav=a"));
    EXPECT_THAT(Read(trash + "/info/a.wav.trashinfo"), HasSubstr("\nPath=songs/a.wav\n"));
    EXPECT_THAT(Tree("trash"), IsEmpty()) << "nothing is copied to the home trash";
    EXPECT_THAT(m_operation.UndoDelete(), ElementsAre(Q("volume/songs/a.wav")));
    EXPECT_EQ(Read("volume/songs/a.wav"), "a");
}

TEST_F(OtherVolumeTest, AnItemTheTrashCannotTakeIsDeletedOnlyWhenTheUserSaysSo)
{
    // Something that is not a trash folder where the volume's trash would be.
    const std::string uid = std::to_string(::geteuid());
    WriteAt(P("volume/.Trash-" + uid), "not a folder");
    m_ui.Answer(IDS_TRASH_ITEMS, IDYES);
    m_ui.Answer(IDS_TRASH_UNAVAILABLE, IDNO);
    m_ui.Answer(IDS_TRASH_UNAVAILABLE, IDYES);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.DeleteItems(Q("volume/songs"),
                                      {QStringLiteral("a.wav"), QStringLiteral("b.wav")}),
              FSD_SKIPPED);
    // From the last to the first: No keeps b.wav, Yes deletes a.wav for good.
    EXPECT_EQ(m_ui.AskedBoxes()[1].path, Q("volume/songs/b.wav"));
    EXPECT_THAT(Tree("volume/songs"), ElementsAre("f b.wav=b"));
    EXPECT_FALSE(m_operation.CanUndoDelete());
    EXPECT_EQ(Read("volume/.Trash-" + uid), "not a folder");
}

}  // namespace
