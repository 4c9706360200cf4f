// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegistryStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks that a store file survives a writer killed in the middle of its work. The parent fills
// the file with old content, then repeatedly forks a child that rewrites it, kills the child after
// a random delay and opens the file itself. Separate writes may leave a mixture of old and new,
// but each value must be one or the other, and an import must have landed whole or not at all.
// Parent and child build their contents with the same functions, Content and BatchText.
const QString KEY = QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS");
const QString BATCH_KEY = QStringLiteral("Software\\OLVAN App\\Tavrel\\DefaultEndAction");
constexpr int VALUES = 12;
constexpr int BATCH_VALUES = 10;

// The two contents every value alternates between. Strings and binary data span several
// database pages, so that a write cut short in the middle would show.
RegValue Content(int index, bool newer)
{
    const char fill = newer ? 'n' : 'o';
    // The index fixes the type and also enters the number or length, so a value stored under a
    // wrong name matches neither content.
    switch (index % 3) {
    case 0:
        return RegValue::Dword(newer ? 0x22222222u + index : 0x11111111u + index);
    case 1:
        return RegValue::String(QString(3000 + index, QLatin1Char(fill)));
    default:
        return RegValue::Binary(QByteArray(6000 + index, fill));
    }
}

QString Name(int index)
{
    return QStringLiteral("VALUE_%1").arg(index);
}

// One import that sets every value of the batch key to one content: all or none must land.
QString BatchText(bool newer)
{
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\") +
                   BATCH_KEY + QStringLiteral("]\n");
    for (int i = 0; i < BATCH_VALUES; ++i)
        text += QStringLiteral("\"B%1\"=\"%2\"\n").arg(i).arg(QString(500, newer ? 'n' : 'o'));
    return text;
}

// Runs in the child: rewrites every value again and again until it is killed.
[[noreturn]] void WriteForever(const QString& path, int readyFd)
{
    // Opened after the fork, because a SQLite connection must not be carried into a child process.
    auto store = CRegistryStore::Open(path);
    // The byte tells the parent that the store is open and the delay can start. _exit leaves at
    // once, without running the exit handlers copied from the parent.
    if (!store || write(readyFd, "r", 1) != 1)
        _exit(2);
    for (unsigned round = 1;; ++round) {
        const bool newer = round % 2 == 1;
        for (int i = 0; i < VALUES; ++i) {
            if (!store->Write(KEY, Name(i), Content(i, newer)))
                _exit(3);
        }
        QString error;
        if (!store->ImportReg(BatchText(newer), &error))
            _exit(4);
    }
}

TEST(StoreKillTest, KilledWriterLeavesEveryValueOldOrNew)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("registry.db"));
    {
        auto store = CRegistryStore::Open(path);
        for (int i = 0; i < VALUES; ++i)
            ASSERT_TRUE(store->Write(KEY, Name(i), Content(i, false)));
        QString error;
        ASSERT_TRUE(store->ImportReg(BatchText(false), &error)) << error.toStdString();
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 60000);

    int newerSeen = 0;
    for (int kill = 0; kill < 8; ++kill) {
        SCOPED_TRACE(::testing::Message() << "kill " << kill);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            WriteForever(path, ready[1]);
        }
        // With its own copy of the write end closed, the parent's read returns 0 if the child dies
        // early, instead of waiting without end.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer did not start";
        close(ready[0]);
        usleep(useconds_t(delayUs(random)));
        // The scope operator is needed because the loop variable kill hides the function.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waits until the child is gone, so that its connection and locks are released before the
        // store is opened here.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        ::testing::internal::CaptureStderr();
        auto store = CRegistryStore::Open(path);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(store);
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
        for (int i = 0; i < VALUES; ++i) {
            const std::optional<RegValue> value = store->Read(KEY, Name(i));
            ASSERT_TRUE(value) << Name(i).toStdString();
            const bool isOld = *value == Content(i, false);
            const bool isNew = *value == Content(i, true);
            EXPECT_TRUE(isOld || isNew) << Name(i).toStdString();
            newerSeen += isNew;
        }
        const std::optional<QString> first = store->ReadString(BATCH_KEY, QStringLiteral("B0"));
        ASSERT_TRUE(first);
        EXPECT_TRUE(*first == QString(500, 'o') || *first == QString(500, 'n'));
        // B0 may be old or new, but it decides what the rest of the batch must be.
        for (int i = 1; i < BATCH_VALUES; ++i)
            EXPECT_EQ(store->ReadString(BATCH_KEY, QStringLiteral("B%1").arg(i)), first)
                << "an import landed in part";
    }
    // Not a check of the store, a check that the kills came while writing was going on.
    RecordProperty("newer_values_seen", newerSeen);
}

}  // namespace
