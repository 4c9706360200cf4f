// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegistryStore.h"
#include "platform/store/Profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// Exercises the store directly and through CProfile: value types, persistence, key comparison,
// deletion and the default path. Tests that need a file open a store under the fixture's temporary
// folder, while the others use an in-memory one. Values are often written with one spelling or
// type and looked up with another, which shows what the store treats as equal. JournalMode goes
// around the store and asks SQLite about the file itself.
const QString SETTINGS_KEY = QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS");

class RegistryStoreTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A path whose folders do not exist yet.
    QString StorePath() const { return m_dir.filePath(QStringLiteral("a/b/registry.db")); }

    // Made anew for each test and deleted with the fixture. A store opened in a test body is a
    // local variable there, so it is gone before its folder is.
    QTemporaryDir m_dir;
};

// Opens a second, read-only connection to the file. WAL mode is recorded in the database file
// itself, so this connection sees it without setting it. The result is empty if the query gives no
// row.
QString JournalMode(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    QString mode;
    // The column text belongs to the statement and must be copied before sqlite3_finalize.
    if (sqlite3_step(stmt) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return mode;
}

TEST_F(RegistryStoreTest, CreatesItsFolderAndKeepsEveryTypeAcrossReopening)
{
    // Includes the largest DWORD, text with a line break, and bytes that begin with zero, for
    // which the length 3 is given because a plain literal would end at the first zero. The last
    // two are both empty and differ in type alone.
    const RegValue values[] = {
        RegValue::Dword(0xFFFFFFFF),
        RegValue::String(QStringLiteral("Grüße\nzwei Zeilen")),
        RegValue::String(QStringLiteral("%HOME%/sounds"), RegType::REG_EXPAND_SZ),
        RegValue::Binary(QByteArray("\x00\x01\xff", 3)),
        RegValue::Binary(QByteArray()),
        RegValue::String(QString()),
    };
    {
        // The inner scope closes this store before the file is checked and opened again, so the
        // reads below come from the file and not from the object that wrote it.
        auto store = CRegistryStore::Open(StorePath());
        ASSERT_TRUE(store);
        for (size_t i = 0; i < std::size(values); ++i)
            ASSERT_TRUE(store->Write(SETTINGS_KEY, QStringLiteral("V%1").arg(i), values[i]));
    }
    EXPECT_TRUE(QFileInfo::exists(StorePath()));
    EXPECT_EQ(JournalMode(StorePath()), QStringLiteral("wal"));

    auto store = CRegistryStore::Open(StorePath());
    ASSERT_TRUE(store);
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::optional<RegValue> read =
            store->Read(SETTINGS_KEY, QStringLiteral("V%1").arg(i));
        ASSERT_TRUE(read) << i;
        EXPECT_TRUE(*read == values[i]) << i;
    }
    EXPECT_EQ(store->Keys(), QStringList{SETTINGS_KEY});
    EXPECT_EQ(store->ValueNames(SETTINGS_KEY).size(), qsizetype(std::size(values)));
}

TEST_F(RegistryStoreTest, TypedReadsSeeOnlyTheirOwnType)
{
    auto store = CRegistryStore::OpenInMemory();
    store->Write(SETTINGS_KEY, QStringLiteral("D"), RegValue::Dword(42));
    store->Write(SETTINGS_KEY, QStringLiteral("S"), RegValue::String(QStringLiteral("text")));
    store->Write(SETTINGS_KEY, QStringLiteral("E"),
                 RegValue::String(QStringLiteral("x"), RegType::REG_EXPAND_SZ));
    store->Write(SETTINGS_KEY, QStringLiteral("B"), RegValue::Binary("ab"));

    struct Case
    {
        const char* name;
        bool dword, string, binary;
    } cases[] = {
        {"D", true, false, false},  {"S", false, true, false},
        {"E", false, false, false},  // an expandable string is not a plain string
        {"B", false, false, true},  {"missing", false, false, false},
    };
    for (const Case& c : cases) {
        const QString name = QLatin1String(c.name);
        // Compares presence, not content: a value of another type must look the same to the caller
        // as a missing one.
        EXPECT_EQ(store->ReadDword(SETTINGS_KEY, name).has_value(), c.dword) << c.name;
        EXPECT_EQ(store->ReadString(SETTINGS_KEY, name).has_value(), c.string) << c.name;
        EXPECT_EQ(store->ReadBinary(SETTINGS_KEY, name).has_value(), c.binary) << c.name;
    }
    EXPECT_EQ(store->ReadDword(SETTINGS_KEY, QStringLiteral("D")), 42u);
    EXPECT_EQ(store->ReadString(SETTINGS_KEY, QStringLiteral("S")), QStringLiteral("text"));
    EXPECT_EQ(store->ReadBinary(SETTINGS_KEY, QStringLiteral("B")), QByteArray("ab"));
}

TEST_F(RegistryStoreTest, ProfileReadsDefaultsForMissingAndWronglyTypedValuesWithoutStoringThem)
{
    auto store = CRegistryStore::OpenInMemory();
    CProfile profile(*store, QStringLiteral("Software\\OLVAN APP\\Tavrel"));
    EXPECT_EQ(profile.SectionKey(QStringLiteral("SETTINGS")), SETTINGS_KEY);

    EXPECT_EQ(profile.GetProfileInt("SETTINGS", "PANEL_FONT_SIZE", 32), 32);
    EXPECT_EQ(profile.GetProfileString("SETTINGS", "PANEL_FONT_NAME", "MS UI Gothic"),
              QStringLiteral("MS UI Gothic"));
    EXPECT_TRUE(profile.GetProfileString("SETTINGS", "UI_LANG_DLL_PATH").isEmpty());
    EXPECT_FALSE(store->KeyExists(SETTINGS_KEY)) << "a read must not store its default";

    // Present with the other type: the caller's default.
    store->WriteString(SETTINGS_KEY, QStringLiteral("PANEL_FONT_SIZE"), QStringLiteral("48"));
    store->WriteDword(SETTINGS_KEY, QStringLiteral("PANEL_FONT_NAME"), 7);
    EXPECT_EQ(profile.GetProfileInt("SETTINGS", "PANEL_FONT_SIZE", 32), 32);
    EXPECT_EQ(profile.GetProfileString("SETTINGS", "PANEL_FONT_NAME", "MS UI Gothic"),
              QStringLiteral("MS UI Gothic"));

    // Written values replace the type and read back; -1 keeps its bits as a REG_DWORD.
    EXPECT_TRUE(profile.WriteProfileInt("SETTINGS", "PANEL_FONT_SIZE", 48));
    EXPECT_TRUE(profile.WriteProfileInt("SETTINGS", "LED_VIB_DEVICE_INDEX", -1));
    EXPECT_TRUE(profile.WriteProfileString("SETTINGS", "PANEL_FONT_NAME", "DejaVu Sans"));
    EXPECT_EQ(profile.GetProfileInt("SETTINGS", "PANEL_FONT_SIZE", 32), 48);
    // The default 1 differs from the stored -1, so a read that fell back to it would show.
    EXPECT_EQ(profile.GetProfileInt("SETTINGS", "LED_VIB_DEVICE_INDEX", 1), -1);
    EXPECT_EQ(store->ReadDword(SETTINGS_KEY, QStringLiteral("LED_VIB_DEVICE_INDEX")), 0xFFFFFFFFu);
    EXPECT_EQ(profile.GetProfileString("SETTINGS", "PANEL_FONT_NAME", "MS UI Gothic"),
              QStringLiteral("DejaVu Sans"));
}

TEST_F(RegistryStoreTest, KeysAndNamesCompareWithoutCaseAndKeepTheFirstSpelling)
{
    auto store = CRegistryStore::Open(StorePath());
    // This first spelling, Panel_Style, is the one ValueNames must list later, although the next
    // write replaces its value under another spelling.
    ASSERT_TRUE(store->WriteDword(SETTINGS_KEY, QStringLiteral("Panel_Style"), 1));
    ASSERT_TRUE(store->WriteDword(QStringLiteral("SOFTWARE\\olvan app\\TAVREL\\settings"),
                                  QStringLiteral("PANEL_STYLE"), 2));
    ASSERT_TRUE(store->WriteDword(QStringLiteral("software\\OLVAN APP\\tavrel\\Settings"),
                                  QStringLiteral("TENKEY_DISPLAY_LENGTH"), 6));
    // Case folding is not limited to ASCII.
    ASSERT_TRUE(store->WriteString(QStringLiteral("Software\\ÄPFEL"), QStringLiteral("ÖL"),
                                   QStringLiteral("1")));

    EXPECT_EQ(store->ReadDword(QStringLiteral("software\\olvan app\\tavrel\\SETTINGS"),
                               QStringLiteral("panel_style")),
              2u);
    EXPECT_EQ(store->ReadString(QStringLiteral("SOFTWARE\\äpfel"), QStringLiteral("öl")),
              QStringLiteral("1"));
    EXPECT_EQ(
        store->ValueNames(QStringLiteral("software\\olvan app\\tavrel\\settings")),
        (QStringList{QStringLiteral("Panel_Style"), QStringLiteral("TENKEY_DISPLAY_LENGTH")}));
    // Sorting makes the comparison independent of the order Keys returns. "Ä" is U+00C4 and sorts
    // after the "O" of OLVAN.
    QStringList keys = store->Keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{SETTINGS_KEY, QStringLiteral("Software\\ÄPFEL")}));

    EXPECT_TRUE(store->DeleteValue(SETTINGS_KEY, QStringLiteral("PANEL_style")));
    EXPECT_FALSE(store->Read(SETTINGS_KEY, QStringLiteral("Panel_Style")));
}

TEST_F(RegistryStoreTest, KeysExistAboveTheirValuesAndDeleteKeyTakesTheWholeSubtree)
{
    auto store = CRegistryStore::OpenInMemory();
    store->WriteDword(SETTINGS_KEY, QStringLiteral("A"), 1);
    store->WriteDword(QStringLiteral("Software\\OLVAN App\\Tavrel\\DefaultEndAction"),
                      QStringLiteral("PLAY_MODE"), 6);
    store->WriteDword(QStringLiteral("Software\\OLVAN APP\\Tavrel2"), QStringLiteral("B"), 2);
    // The two siblings lie on either side of the subtree in sort order: "2" is U+0032, and "]" is
    // U+005D, directly after the separator "\" at U+005C. A deletion by bare prefix, or by a range
    // one step too wide, would hit them.
    store->WriteDword(QStringLiteral("Software\\OLVAN APP\\Tavrel]"), QStringLiteral("C"), 3);

    // No value is stored in this key itself; it exists because of the values beneath it.
    EXPECT_TRUE(store->KeyExists(QStringLiteral("software")));
    EXPECT_TRUE(store->KeyExists(QStringLiteral("Software\\OLVAN APP\\Tavrel")));
    // OLVAN is the start of a key part but not a whole part, so it names no key.
    EXPECT_FALSE(store->KeyExists(QStringLiteral("Software\\OLVAN")));
    EXPECT_FALSE(store->KeyExists(QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS\\X")));

    EXPECT_TRUE(store->DeleteKey(QStringLiteral("software\\olvan app\\tavrel")));
    EXPECT_FALSE(store->KeyExists(QStringLiteral("Software\\OLVAN APP\\Tavrel")));
    EXPECT_FALSE(store->KeyExists(SETTINGS_KEY));
    // "App" and "APP" name the same key, so the action record went with it; siblings whose
    // names merely start alike stay.
    EXPECT_FALSE(store->KeyExists(QStringLiteral("Software\\OLVAN App\\Tavrel\\DefaultEndAction")));
    EXPECT_EQ(store->ReadDword(QStringLiteral("Software\\OLVAN APP\\Tavrel2"), QStringLiteral("B")),
              2u);
    EXPECT_EQ(store->ReadDword(QStringLiteral("Software\\OLVAN APP\\Tavrel]"), QStringLiteral("C")),
              3u);
    EXPECT_EQ(store->Keys().size(), 2);
}

TEST_F(RegistryStoreTest, DefaultPathFollowsXdgConfigHome)
{
    // Must be set before DefaultPath is called, which is expected to append the tavrel folder and
    // the file name to it.
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    EXPECT_EQ(CRegistryStore::DefaultPath(), m_dir.path() + QStringLiteral("/tavrel/registry.db"));
}

}  // namespace
