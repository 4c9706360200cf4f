// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegistryStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>

namespace {

// Puts unusable files at the path of a registry store and checks how CRegistryStore::Open
// recovers. Most of the work is in the fixture's ExpectMovedAsideAndFresh, which opens the store,
// compares the folder before and after, and then writes a value and reads it back through a second
// store. The tests prepare the bad file first and hand over its bytes, because opening replaces
// what is at the path. Two further tests cover the neighbouring cases: an empty file, which is
// accepted quietly, and a path where no file can be made, which gives a store in memory.
const QString KEY = QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS");

// A file that cannot be opened gives the same empty array as an empty file, so callers that need
// to tell them apart must check the content or size.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves just this helper and
// marks the test as failed; the caller carries on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A database of some other program at the store's path.
void MakeForeignDatabase(const QString& path)
{
    // The result is a perfectly sound SQLite file, so the store has to recognise it as foreign by
    // what it contains and not by a read error.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('mine');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A store of ours whose table pages have been overwritten.
void MakeCorruptStore(const QString& path)
{
    {
        // The inner block destroys the store before its file is read and rewritten, so no open
        // connection is left on it.
        auto store = CRegistryStore::Open(path);
        for (int i = 0; i < 400; ++i)
            store->WriteString(KEY, QStringLiteral("VALUE_%1").arg(i),
                               QString(50, QLatin1Char('x')));
    }
    QByteArray bytes = ReadAll(path);
    // Makes sure there is enough beyond the first 4096 bytes to garble. The 400 values of 50
    // characters come to 20000 characters, well over the 12288 bytes asked for.
    ASSERT_GT(bytes.size(), 3 * 4096);
    // The first 4096 bytes stay as they were, so the file still begins like a SQLite database and
    // the damage lies in what follows.
    for (qsizetype i = 4096; i < bytes.size(); ++i)
        bytes[i] = char(0xA5);
    WriteAll(path, bytes);
}

QStringList DamagedCopies(const QDir& dir)
{
    return dir.entryList({QStringLiteral("registry.db.damaged-*")}, QDir::Files, QDir::Name);
}

class DamagedStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // folder that doesn't exist.
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("registry.db"));
    }

    // Opens the store and checks that the file found at the path was moved aside unchanged,
    // with one line on stderr, and that a fresh working store took its place.
    void ExpectMovedAsideAndFresh(const QByteArray& original)
    {
        // Earlier rounds leave their copies in the same folder, so the new one is found by
        // subtracting this list from the later one.
        const QStringList before = DamagedCopies(QDir(m_dir.path()));
        ::testing::internal::CaptureStderr();
        auto store = CRegistryStore::Open(m_path);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(store);

        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find("damaged"), std::string::npos) << errors;

        QStringList added = DamagedCopies(QDir(m_dir.path()));
        for (const QString& name : before)
            added.removeAll(name);
        ASSERT_EQ(added.size(), 1) << added.join(' ').toStdString();
        // Matches a name such as registry.db.damaged-20240309T070500, with an optional number at
        // the end as in "-1" for when that name is taken.
        static const QRegularExpression NAME(
            QStringLiteral("^registry\\.db\\.damaged-\\d{8}T\\d{6}(-\\d+)?$"));
        EXPECT_TRUE(NAME.match(added[0]).hasMatch()) << added[0].toStdString();
        EXPECT_EQ(ReadAll(m_dir.filePath(added[0])), original) << "kept byte for byte";
        EXPECT_NE(errors.find(added[0].toStdString()), std::string::npos) << errors;
        EXPECT_EQ(store->DamagedCopyPath(), m_dir.filePath(added[0]));
        EXPECT_FALSE(store->IsInMemory());

        // The new store starts with no keys: nothing is carried over from the file that was moved
        // aside.
        EXPECT_TRUE(store->Keys().isEmpty());
        EXPECT_TRUE(store->WriteDword(KEY, QStringLiteral("PANEL_STYLE"), 3));
        // Closes the store first, so that the value read next has to come from the file and not
        // from the object that wrote it.
        store.reset();
        auto again = CRegistryStore::Open(m_path);
        EXPECT_EQ(again->ReadDword(KEY, QStringLiteral("PANEL_STYLE")), 3u);
    }

    // Deletes the folder and its contents when the fixture is destroyed. GoogleTest makes a new
    // fixture for each test, so copies don't pass from one test to another.
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(DamagedStoreTest, FileThatIsNotAStoreIsMovedAsideUnchanged)
{
    struct Case
    {
        const char* what;
        // A std::function lets the rows mix lambdas with the two named helpers above.
        std::function<void(const QString&)> make;
    } cases[] = {
        {"text file", [](const QString& p) { WriteAll(p, "[settings]\nPANEL_STYLE=1\n"); }},
        {"binary junk", [](const QString& p) { WriteAll(p, QByteArray(10000, char(0xEE))); }},
        {"SQLite header with junk after it",
         [](const QString& p) {
             // The literal gives 15 characters, as this constructor stops at the terminating zero.
             // The zero is appended by hand to complete the 16 bytes with which a SQLite file
             // begins.
             QByteArray bytes("SQLite format 3");
             bytes.append('\0');
             bytes.append(QByteArray(8192, char(0x7F)));
             WriteAll(p, bytes);
         }},
        {"another program's database", MakeForeignDatabase},
        {"a store with garbled pages", MakeCorruptStore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the working store that the previous round left at the path. The damaged
        // copies stay.
        QFile::remove(m_path);
        c.make(m_path);
        ExpectMovedAsideAndFresh(ReadAll(m_path));
    }
}

TEST_F(DamagedStoreTest, SecondDamageInTheSameSecondDoesNotReplaceTheFirstCopy)
{
    WriteAll(m_path, "first damaged file");
    ExpectMovedAsideAndFresh("first damaged file");
    // Overwrites the fresh store that the first call left behind, so the path holds a damaged file
    // again.
    WriteAll(m_path, "second damaged file");
    ExpectMovedAsideAndFresh("second damaged file");
    QStringList contents;
    for (const QString& name : DamagedCopies(QDir(m_dir.path())))
        contents << QString::fromLatin1(ReadAll(m_dir.filePath(name)));
    // Sorted by content, because the order of the file names depends on whether both copies were
    // made within one second.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"first damaged file", "second damaged file"}));
}

TEST_F(DamagedStoreTest, EmptyFileBecomesAStoreWithoutComplaint)
{
    // A file of zero bytes is a valid empty database to SQLite, so there is nothing to keep and no
    // message is expected.
    WriteAll(m_path, QByteArray());
    ::testing::internal::CaptureStderr();
    auto store = CRegistryStore::Open(m_path);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->WriteDword(KEY, QStringLiteral("A"), 1));
    EXPECT_TRUE(DamagedCopies(QDir(m_dir.path())).isEmpty());
    EXPECT_TRUE(store->DamagedCopyPath().isEmpty());
}

TEST_F(DamagedStoreTest, UnusablePlaceGivesAWorkingStoreInMemoryAndTouchesNothing)
{
    // The folder cannot be made: a file stands where it should be.
    WriteAll(m_dir.filePath(QStringLiteral("blocker")), "keep me");
    const QString path = m_dir.filePath(QStringLiteral("blocker/registry.db"));
    ::testing::internal::CaptureStderr();
    auto store = CRegistryStore::Open(path);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store);
    EXPECT_NE(errors.find("defaults apply"), std::string::npos) << errors;
    EXPECT_TRUE(store->IsInMemory());
    EXPECT_TRUE(store->WriteDword(KEY, QStringLiteral("A"), 5));
    EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("A")), 5u);
    EXPECT_EQ(ReadAll(m_dir.filePath(QStringLiteral("blocker"))), QByteArray("keep me"));
    // Lists the files in the folder to show that neither a database nor a damaged copy was left
    // beside the blocker.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("blocker")});
}

}  // namespace
