// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegistryStore.h"
#include "tests/support/FailingDiskVfs.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace {

using State = CFailingDiskVfs::State;

// Checks how a registry store behaves when the disk under its file is full or read-only. The
// fixture first writes one value on a working disk; the tests then switch the state of the shared
// m_vfs before or after opening a store and look at return values, the reported problem, the
// failure handler and stderr. To learn what really reached the file, a test drops its own store
// and reads through a fresh one.
const QString KEY = QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS");
const QString NAME = QStringLiteral("PANEL_FONT_SIZE");

// A store file that holds the user's settings, on a disk the test turns full or read-only.
class WriteFailureTest : public ::testing::Test
{
protected:
    // The store made here closes when SetUp returns, so each test opens a file that already holds
    // 48.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("registry.db"));
        auto store = CRegistryStore::Open(m_path);
        ASSERT_TRUE(store && store->WriteDword(KEY, NAME, 48));
    }

    // What is in the file, read by a store of its own on a working disk.
    std::optional<uint32_t> StoredValue()
    {
        // The disk stays working after this call, so a test reads the stored value as its last
        // step.
        m_vfs.SetState(State::WORKING);
        auto store = CRegistryStore::Open(m_path);
        return store->ReadDword(KEY, NAME);
    }

    // Captures stderr around the open alone. The capture ends before returning because gtest
    // allows just one at a time, and the tests start their own later.
    std::unique_ptr<CRegistryStore> OpenQuietly()
    {
        ::testing::internal::CaptureStderr();
        auto store = CRegistryStore::Open(m_path);
        m_stderr = ::testing::internal::GetCapturedStderr();
        return store;
    }

    CFailingDiskVfs m_vfs;
    QTemporaryDir m_dir;
    QString m_path;
    std::string m_stderr;
};

struct UnwritableCase
{
    State state;
    // Looked for as a part of the store's problem text, of stderr and of the handler's message, so
    // the wording around it is free.
    const char* reason;
};

class UnwritableAtStartTest : public WriteFailureTest,
                              public ::testing::WithParamInterface<UnwritableCase>
{
};

TEST_P(UnwritableAtStartTest, StoredSettingsApplyAndWritesLandOnceTheDiskWorks)
{
    m_vfs.SetState(GetParam().state);
    auto store = OpenQuietly();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->IsInMemory());
    EXPECT_TRUE(store->IsReadOnly());
    EXPECT_EQ(store->ReadDword(KEY, NAME), 48u);
    // The export writes the number as eight hex digits: 48 is 0x30, hence 00000030.
    EXPECT_TRUE(store->ExportReg().contains(QStringLiteral("\"PANEL_FONT_SIZE\"=dword:00000030")));
    EXPECT_TRUE(store->WriteProblem().contains(QLatin1String(GetParam().reason)))
        << store->WriteProblem().toStdString();
    EXPECT_NE(m_stderr.find(GetParam().reason), std::string::npos) << m_stderr;

    QStringList failures;
    store->SetWriteFailureHandler([&](const QString& reason) { failures << reason; });
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store->WriteDword(KEY, NAME, 20));
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QLatin1String(GetParam().reason)))
        << failures[0].toStdString();
    // The refused 20 must not show up in reads: the store still answers with what the file holds.
    EXPECT_EQ(store->ReadDword(KEY, NAME), 48u);

    m_vfs.SetState(State::WORKING);
    ::testing::internal::CaptureStderr();
    // The same store object recovers on its next write, without being opened again.
    EXPECT_TRUE(store->WriteDword(KEY, NAME, 20));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store->IsReadOnly());
    EXPECT_TRUE(store->WriteProblem().isEmpty());
    store.reset();
    EXPECT_EQ(StoredValue(), 20u);
}

INSTANTIATE_TEST_SUITE_P(Disks, UnwritableAtStartTest,
                         ::testing::Values(UnwritableCase{State::FULL, "No space left on device"},
                                           UnwritableCase{State::READ_ONLY,
                                                          "Read-only file system"}));

TEST_F(WriteFailureTest, AWriteToAFullDiskFailsWithTheReasonAndKeepsTheOldValue)
{
    auto store = CRegistryStore::Open(m_path);
    QStringList failures;
    store->SetWriteFailureHandler([&](const QString& reason) { failures << reason; });
    // Here the disk fills up after a normal open, so the first sign of trouble is the write
    // itself.
    m_vfs.SetState(State::FULL);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store->WriteDword(KEY, NAME, 20));
    EXPECT_FALSE(store->WriteDword(KEY, QStringLiteral("OTHER"), 1));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The handler is called for each failed write, while stderr gets the reason once.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("No space left on device")))
        << failures[0].toStdString();
    // A failure that goes on is printed once.
    EXPECT_EQ(errors.find("No space"), errors.rfind("No space")) << errors;
    EXPECT_EQ(store->ReadDword(KEY, NAME), 48u);
    EXPECT_FALSE(store->WriteProblem().isEmpty());

    m_vfs.SetState(State::WORKING);
    EXPECT_TRUE(store->WriteDword(KEY, NAME, 20));
    EXPECT_TRUE(store->WriteProblem().isEmpty());
    store.reset();
    EXPECT_EQ(StoredValue(), 20u);
}

TEST_F(WriteFailureTest, ABatchLandsWholeOrNotAtAll)
{
    auto store = CRegistryStore::Open(m_path);
    {
        // The inner scope ends this batch before the read that follows it.
        CStoreBatch batch(*store);
        store->WriteDword(KEY, NAME, 1);
        store->WriteDword(KEY, QStringLiteral("OTHER"), 2);
    }
    EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("OTHER")), 2u);

    store->BeginBatch();
    store->WriteDword(KEY, NAME, 7);
    // The disk fills between the write and the end of the batch, so the failure surfaces in
    // EndBatch.
    m_vfs.SetState(State::FULL);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store->EndBatch());
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store->WriteProblem().isEmpty());
    store.reset();
    // The value goes from 48 to 1 with the first batch; the 7 of the failed one leaves no trace.
    EXPECT_EQ(StoredValue(), 1u);
}

TEST_F(WriteFailureTest, NoFileOnAFullDiskGivesDefaultsAndSaysWhy)
{
    // SetUp filled a different path, so there are no stored settings to fall back on and the store
    // lives in memory instead of being read-only.
    m_path = m_dir.filePath(QStringLiteral("new/registry.db"));
    m_vfs.SetState(State::FULL);
    auto store = OpenQuietly();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->IsInMemory());
    EXPECT_TRUE(store->WriteProblem().contains(QStringLiteral("No space left on device")))
        << store->WriteProblem().toStdString();
}

}  // namespace
