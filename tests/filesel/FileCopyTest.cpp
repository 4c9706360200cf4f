#include "FileTreeFixture.h"
#include "res/ResourceIds.h"

#include <gmock/gmock.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

using ::testing::ElementsAre;

namespace {

// A second, small file system: a tmpfs of 1 MB mounted inside the temporary folder. Mounting
// needs the right to mount (CI runs as root); without it the tests say so and skip.
class SmallFileSystemTest : public FileTreeFixture
{
protected:
    void SetUp() override
    {
        FileTreeFixture::SetUp();
        Folder("small");
        if (::mount("tmpfs", P("small").c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the full-disk and cross-device cases need one";
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(P("small").c_str(), MNT_DETACH);
        FileTreeFixture::TearDown();
    }

    bool m_mounted = false;
};

TEST_F(SmallFileSystemTest, AFullDiskLeavesNoPartialFileAndTheSourceWhole)
{
    const std::string big(3 << 20, 'b');
    Folder("src");
    Write("src/big.wav", big);
    Write("small/big.wav", "old");
    m_operation.Copy(Q("src"), {QStringLiteral("big.wav")});
    m_ui.Answer(IDS_OVERWRITE_FILE, IDYES);
    m_ui.Answer(IDS_FILE_FAILED, IDOK);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("small")), FSD_SKIPPED);
    ASSERT_THAT(m_ui.Ids(), ElementsAre(30333u, 30334u, 30401u));
    EXPECT_EQ(m_ui.AskedBoxes()[1].path, Q("small/big.wav"));
    EXPECT_EQ(m_ui.AskedBoxes()[1].reason, QString::fromLocal8Bit(filecopy::ErrorText(ENOSPC)));
    // The old file is replaced only by a complete copy, and no temporary file is left.
    EXPECT_THAT(Tree("small"), ElementsAre("f big.wav=old"));
    EXPECT_EQ(Read("src/big.wav"), big);
    EXPECT_TRUE(m_operation.PastedNames().isEmpty());

    // The same as a move: the source stays where it was.
    m_ui.Clear();
    ASSERT_EQ(::unlink(P("small/big.wav").c_str()), 0);
    m_operation.Cut(Q("src"), {QStringLiteral("big.wav")});
    m_ui.Answer(IDS_FILE_FAILED, IDOK);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("small")), FSD_SKIPPED);
    EXPECT_THAT(Tree("small"), ::testing::IsEmpty());
    EXPECT_EQ(Read("src/big.wav"), big);
}

TEST_F(SmallFileSystemTest, AMoveAcrossFileSystemsCopiesThenRemoves)
{
    Folder("src");
    Folder("src/inner");
    Write("src/inner/a.wav", "aaa");
    Write("src/b.wav", "bb");
    Link("src/up", "..");
    ::chmod(P("src/b.wav").c_str(), 0600);
    const struct timespec times[2] = {{1100000000, 0}, {1300000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, P("src/inner/a.wav").c_str(), times, 0), 0);
    const std::vector<std::string> before = Tree("src");
    m_operation.Cut(Q(""), {QStringLiteral("src")});
    EXPECT_EQ(m_operation.Paste(Q("small")), FSD_OK);
    EXPECT_TRUE(m_ui.Ids().empty());
    EXPECT_FALSE(Exists("src"));
    EXPECT_EQ(Tree("small/src"), before);
    struct stat info;
    ASSERT_EQ(::stat(P("small/src/b.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(P("small/src/inner/a.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, times[1].tv_sec);

    // And back again, as a single file.
    m_operation.Cut(Q("small/src"), {QStringLiteral("b.wav")});
    EXPECT_EQ(m_operation.Paste(Q("")), FSD_OK);
    EXPECT_EQ(Read("b.wav"), "bb");
    EXPECT_FALSE(Exists("small/src/b.wav"));
}

}  // namespace
