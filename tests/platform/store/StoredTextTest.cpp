// SPDX-License-Identifier: GPL-3.0-or-later
// Texts that SQLite's own text handling changes (a leading byte order mark, the
// noncharacters U+FFFE and U+FFFF, lone surrogates) go through the store unit for unit, and
// a store file of the first schema, which kept them as SQLite text, is still read.
#include "platform/store/RegistryStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

const QString KEY = QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS");

QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text += QChar(unit);
    return text;
}

// Each holds a unit that SQLite's conversion drops, swaps or replaces, around letters whose
// case differs, so that the case-insensitive lookup is tried with it.
const QString TRICKY[] = {
    Units({0xFEFF}) + QStringLiteral("Tahoma"),
    Units({0xFFFE}) + QStringLiteral("Tahoma"),
    QStringLiteral("a") + Units({0xFFFE}) + QStringLiteral("b"),
    Units({0xFFFF}) + QStringLiteral("X"),
    Units({0xD800}) + QStringLiteral("lone high"),
    QStringLiteral("lone low") + Units({0xDC00}),
    QStringLiteral("swapped") + Units({0xDE00, 0xD83D}),
    QStringLiteral("ends high") + Units({0xDBFF}),
    QStringLiteral("pair ") + Units({0xD83D, 0xDE00}),
    QStringLiteral("nul") + Units({0x0000}) + QStringLiteral("inside"),
    Units({0xFEFF, 0xFEFF, 0xFFFE}),
};

// The units of a text, for messages that show which case failed.
std::string Hex(const QString& text)
{
    std::string out;
    for (QChar c : text)
        out += QStringLiteral("%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0')).toStdString();
    return out;
}

// Another spelling of the same name: the case of ASCII letters swapped, every other unit
// kept (Qt's own case mapping replaces lone surrogates).
QString OtherCase(const QString& text)
{
    QString other = text;
    for (QChar& c : other) {
        if (c.unicode() < 0x80 && c.isLetter())
            c = QChar(c.unicode() ^ 0x20);
    }
    return other;
}

TEST(StoredTextTest, KeysNamesAndStringsComeBackUnitForUnitAndAreFoundWithoutCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.db"));
    {
        auto store = CRegistryStore::Open(path);
        for (const QString& text : TRICKY) {
            ASSERT_TRUE(store->WriteString(KEY, text, text)) << Hex(text);
            ASSERT_TRUE(store->Write(KEY + QStringLiteral("\\") + text, QStringLiteral("E"),
                                     RegValue::String(text, RegType::REG_EXPAND_SZ)));
        }
    }
    auto store = CRegistryStore::Open(path);
    QStringList names = store->ValueNames(KEY);
    for (const QString& text : TRICKY) {
        SCOPED_TRACE(Hex(text));
        EXPECT_TRUE(names.removeOne(text));
        EXPECT_EQ(store->ReadString(KEY, text), text);
        EXPECT_EQ(store->ReadString(KEY.toLower(), OtherCase(text)), text);
        const QString subkey = KEY + QStringLiteral("\\") + text;
        EXPECT_TRUE(store->Keys().contains(subkey));
        EXPECT_EQ(store->Read(OtherCase(subkey), QStringLiteral("e")),
                  RegValue::String(text, RegType::REG_EXPAND_SZ));
    }
    EXPECT_TRUE(names.isEmpty()) << names.join(' ').toStdString();
}

TEST(StoredTextTest, TextsThatDifferOnlyInUnitsSqliteWouldReplaceStayApart)
{
    auto store = CRegistryStore::OpenInMemory();
    // Letters before the unit, so that their case folding reaches it.
    const QString names[] = {QStringLiteral("AB") + Units({0xD800}) + QStringLiteral("X"),
                             QStringLiteral("AB") + Units({0xD801}) + QStringLiteral("X"),
                             QStringLiteral("AB") + Units({0xDC00}) + QStringLiteral("X"),
                             QStringLiteral("AB") + Units({0xFFFD}) + QStringLiteral("X"),
                             QStringLiteral("AB") + Units({0xFFFE}) + QStringLiteral("X"),
                             QStringLiteral("ABX")};
    for (uint32_t i = 0; i < std::size(names); ++i)
        ASSERT_TRUE(store->WriteDword(KEY, names[i], i));
    for (uint32_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(store->ReadDword(KEY, names[i]), i) << Hex(names[i]);
        EXPECT_EQ(store->ReadDword(KEY, OtherCase(names[i])), i) << Hex(names[i]);
    }
    EXPECT_EQ(store->ValueNames(KEY).size(), qsizetype(std::size(names)));

    // A key below another is found by its path, never by units that merely start alike:
    // "\" is U+005C, and U+015C, U+025C, ... must not count as one.
    const QString parent = QStringLiteral("Software\\A");
    store->WriteDword(parent + QStringLiteral("\\B"), QStringLiteral("V"), 1);
    store->WriteDword(parent + Units({0x015C}) + QStringLiteral("B"), QStringLiteral("V"), 2);
    store->WriteDword(parent + Units({0x025C}), QStringLiteral("V"), 3);
    store->WriteDword(parent + Units({0xDC5C}), QStringLiteral("V"), 4);
    EXPECT_TRUE(store->DeleteKey(parent));
    EXPECT_FALSE(store->KeyExists(parent));
    EXPECT_EQ(store->Keys().size(), 4);
}

// A store file as the first schema made it: texts as SQLite text.
void MakeFirstSchemaStore(const QString& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const char* sql =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE reg_values(key_fold TEXT NOT NULL, name_fold TEXT NOT NULL,"
        " key TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB,"
        " PRIMARY KEY(key_fold, name_fold)) WITHOUT ROWID;"
        "PRAGMA application_id=1413568082; PRAGMA user_version=1;"
        "INSERT INTO reg_values VALUES('software\\olvan app\\tavrel\\settings', 'panel_style',"
        " 'Software\\OLVAN APP\\Tavrel\\SETTINGS', 'PANEL_STYLE', 4, 3);"
        "INSERT INTO reg_values VALUES('software\\olvan app\\tavrel\\settings',"
        " 'panel_font_name', 'Software\\OLVAN APP\\Tavrel\\SETTINGS', 'PANEL_FONT_NAME', 1,"
        " 'Grüße ⏰ 😀');"
        "INSERT INTO reg_values VALUES('software\\olvan app\\tavrel\\settings', '', "
        " 'Software\\OLVAN APP\\Tavrel\\SETTINGS', '', 1, '');"
        "INSERT INTO reg_values VALUES('software\\äpfel\\unter', 'öl', 'Software\\ÄPFEL\\Unter',"
        " 'ÖL', 2, '%HOME%');"
        "INSERT INTO reg_values VALUES('software\\äpfel\\unter', 'bytes', 'Software\\ÄPFEL\\Unter',"
        " 'Bytes', 3, x'00ff');";
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

int UserVersion(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return version;
}

TEST(StoredTextTest, StoreOfTheFirstSchemaIsReadAndKeptAsItsValuesWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.db"));
    MakeFirstSchemaStore(path);
    ASSERT_EQ(UserVersion(path), 1);

    ::testing::internal::CaptureStderr();
    {
        auto store = CRegistryStore::Open(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("panel_style")), 3u);
        EXPECT_EQ(store->ReadString(KEY, QStringLiteral("PANEL_FONT_NAME")),
                  QStringLiteral("Grüße ⏰ 😀"));
        EXPECT_EQ(store->ReadString(KEY, QString()), QString());
        const QString other = QStringLiteral("Software\\ÄPFEL\\Unter");
        EXPECT_EQ(store->Read(QStringLiteral("software\\äpfel\\UNTER"), QStringLiteral("öl")),
                  RegValue::String(QStringLiteral("%HOME%"), RegType::REG_EXPAND_SZ));
        EXPECT_EQ(store->ReadBinary(other, QStringLiteral("bytes")), QByteArray("\x00\xff", 2));
        EXPECT_EQ(store->ValueNames(other), (QStringList{"Bytes", "ÖL"}));
        QStringList keys = store->Keys();
        keys.sort();
        EXPECT_EQ(keys, (QStringList{KEY, other}));
        EXPECT_TRUE(store->KeyExists(QStringLiteral("SOFTWARE\\äpfel")));

        // Written after the change of form, a value joins the old key's spelling.
        EXPECT_TRUE(
            store->WriteDword(QStringLiteral("software\\äpfel\\unter"), QStringLiteral("NEW"), 1));
        EXPECT_EQ(store->Keys().size(), 2);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "an old store is not damaged";
    EXPECT_EQ(UserVersion(path), 2);

    // Reopened, it is a store of the current form and holds the same values.
    auto store = CRegistryStore::Open(path);
    EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("PANEL_STYLE")), 3u);
    EXPECT_EQ(store->ValueNames(QStringLiteral("Software\\ÄPFEL\\Unter")).size(), 3);
    EXPECT_TRUE(store->DeleteKey(QStringLiteral("SOFTWARE\\ÄPFEL")));
    EXPECT_EQ(store->Keys(), QStringList{KEY});
}

}  // namespace
