// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailingCopyDisk.h"
#include "FileTreeFixture.h"
#include "res/ResourceIds.h"

#include <gmock/gmock.h>

#include <sys/wait.h>

#include <csignal>

#include <cerrno>
#include <cstring>
#include <optional>

using ::testing::ElementsAre;

namespace {

// A second, small file system: the folder "small" takes 1 MB, and a rename between it and the
// rest of the tree fails as between two file systems.
class SmallFileSystemTest : public FileTreeFixture
{
protected:
    void SetUp() override
    {
        FileTreeFixture::SetUp();
        Folder("small");
        m_disk.emplace(P("small"), 1u << 20);
    }
    void TearDown() override
    {
        m_disk.reset();
        FileTreeFixture::TearDown();
    }

    std::optional<CFailingCopyDisk> m_disk;
};

TEST_F(SmallFileSystemTest, AFullDiskLeavesNoPartialFileAndTheSourceWhole)
{
    const std::string big(3 << 20, 'b');
    Folder("src");
    Write("src/big.wav", big);
    Write("small/big.wav", "old");
    m_operation.Copy(Q("src"), {QStringLiteral("big.wav")});
    m_ui.Answer(IDS_OVERWRITE_FILE, IDYES);
    m_ui.Answer(IDS_COPY_FAILED, IDOK);
    m_ui.Answer(IDS_SKIPPED_SOME, IDOK);
    EXPECT_EQ(m_operation.Paste(Q("small")), FSD_SKIPPED);
    ASSERT_THAT(m_ui.Ids(), ElementsAre(30333u, 44370u, 30401u));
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
    m_ui.Answer(IDS_MOVE_FAILED, IDOK);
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
    struct stat info;
    ASSERT_EQ(::stat(P("src/b.wav").c_str(), &info), 0);
    const ino_t sourceInode = info.st_ino;
    m_operation.Cut(Q(""), {QStringLiteral("src")});
    EXPECT_EQ(m_operation.Paste(Q("small")), FSD_OK);
    EXPECT_TRUE(m_ui.Ids().empty());
    EXPECT_FALSE(Exists("src"));
    EXPECT_EQ(Tree("small/src"), before);
    ASSERT_EQ(::stat(P("small/src/b.wav").c_str(), &info), 0);
    EXPECT_NE(info.st_ino, sourceInode) << "a copy, not a rename";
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

namespace {

// The interface of a copy that the user stops during its first piece of data.
class CancelAtFirstBytes : public CScriptedUi
{
public:
    bool CancelRequested() override { return m_bytes > 0; }
    void BytesDone(uint64_t bytes) override { m_bytes += bytes; }
    uint64_t m_bytes = 0;
};

CFileWork::CopyNames TestCopyNames()
{
    return {QStringLiteral("Copy - %s"), QStringLiteral("Copy(%s)-%s")};
}

class CopyInterruptionTest : public FileTreeFixture
{
};

TEST_F(CopyInterruptionTest, CancelDuringOneLargeFileStopsItAndLeavesTheOldTarget)
{
    const std::string big(24 << 20, 'n');
    Folder("src");
    Write("src/big.wav", big);
    Folder("dst");
    Write("dst/big.wav", "old");
    // A move within one file system is a rename, which has no pieces: the copy is what a
    // slow card makes the user wait for.
    CancelAtFirstBytes ui;
    ui.Answer(IDS_OVERWRITE_FILE, IDYES);
    CFileWork work(ui, TestCopyNames());
    EXPECT_EQ(
        work.Paste(CFileWork::Mode::Copy, false, P("src"), {QStringLiteral("big.wav")}, P("dst")),
        FSD_CANCELLED);
    EXPECT_LT(ui.m_bytes, big.size()) << "the copy stopped within the file";
    EXPECT_THAT(ui.Ids(), ElementsAre(30333u));
    EXPECT_THAT(Tree("dst"), ElementsAre("f big.wav=old"));
    EXPECT_TRUE(work.Pasted().isEmpty());
}

// A copy killed part way leaves nothing in the target folder, and what an older run left is
// removed by the next operation there, while a file a running process writes stays.
TEST_F(CopyInterruptionTest, AKilledCopyLeavesNoTemporaryFile)
{
    const std::string big(24 << 20, 'k');
    Write("big.wav", big);
    Folder("dst");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        filecopy::CopyFile(P("big.wav"), P("dst/big.wav"), [](uint64_t) {
            ::raise(SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_THAT(Tree("dst"), ::testing::IsEmpty());

    // Leftovers: of a process that has ended, of one that runs (this one's parent), of the
    // old form written long ago, and a file of the user's that only looks like one.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    const std::string dead = ".tavrel-" + std::to_string(ended) + "-0123456789abcdef.part";
    const std::string running = ".tavrel-" + std::to_string(::getppid()) + "-0123456789abcdef.part";
    const std::string old = ".tavrel-0123456789abcdef.part";
    const std::string users = ".tavrel-notes.part";
    for (const std::string& name : {dead, running, old, users})
        Write("dst/" + name, "x");
    const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, P("dst/" + old).c_str(), longAgo, 0), 0);
    Write("a.wav", "a");
    m_operation.Copy(Q(""), {QStringLiteral("a.wav")});
    EXPECT_EQ(m_operation.Paste(Q("dst")), FSD_OK);
    EXPECT_THAT(Tree("dst"), ElementsAre("f " + running + "=x", "f " + users + "=x", "f a.wav=a"));
}

}  // namespace
