// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegistryStore.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

namespace {

// Checks the text form of a registry store: what ExportReg writes, what ImportReg accepts and what
// it refuses. The tests fill in-memory stores through typed writes or an import, then compare the
// exported text or the values read back. Contents and Sections reduce a store or a text to a list
// that can be compared, while Units and ThroughFile prepare texts with unusual UTF-16 units.
const QString KEY = QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS");
// Spelled "App" where KEY has "APP". The store treats both as one key part, so lookups work with
// either, but the exported headings must show a single spelling.
const QString ACTION_KEY = QStringLiteral("Software\\OLVAN App\\Tavrel\\DefaultEndAction");

// Every value of the store, for comparing two stores. Keys are compared as the store compares
// them, without regard to case.
QList<QPair<QString, RegValue>> Contents(const CRegistryStore& store)
{
    QList<QPair<QString, RegValue>> contents;
    for (const QString& key : store.Keys()) {
        // The dereference is valid because ValueNames has just listed the name for the same key.
        // The name is not folded, so two stores whose value names differ in case compare as
        // different.
        for (const QString& name : store.ValueNames(key))
            contents.append({key.toCaseFolded() + QLatin1Char('|') + name, *store.Read(key, name)});
    }
    // Sorted so that the order in which a store lists its keys has no effect on the comparison.
    // The comparator looks at the text alone, so RegValue needs no ordering.
    std::sort(contents.begin(), contents.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return contents;
}

// The section lines of an exported text.
QStringList Sections(const QString& text)
{
    QStringList sections;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            sections.append(line);
    }
    return sections;
}

TEST(RegTextTest, ExportWritesTheRegistryEditorForm)
{
    auto store = CRegistryStore::OpenInMemory();
    // 42 is 0x2a and comes out as dword:0000002a, padded to eight hex digits.
    store->WriteDword(KEY, QStringLiteral("PANEL_FONT_SIZE"), 42);
    store->WriteString(KEY, QStringLiteral("PANEL_FONT_NAME"), QStringLiteral("A \"B\" C:\\D"));
    store->WriteBinary(ACTION_KEY, QStringLiteral("DATA"), QByteArray("\x01\xff", 2));
    // An expandable string is exported as its UTF-16 bytes, low byte first, with a terminating
    // zero unit: "%" gives 25,00, "H" gives 48,00 and the end gives 00,00.
    store->Write(ACTION_KEY, QStringLiteral("PATH"),
                 RegValue::String(QStringLiteral("%H"), RegType::REG_EXPAND_SZ));
    store->WriteString(KEY, QString(), QStringLiteral("default"));

    const QString expected =
        QStringLiteral("Windows Registry Editor Version 5.00\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\DefaultEndAction]\n"
                       "\"DATA\"=hex:01,ff\n"
                       "\"PATH\"=hex(2):25,00,48,00,00,00\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n"
                       "@=\"default\"\n"
                       "\"PANEL_FONT_NAME\"=\"A \\\"B\\\" C:\\\\D\"\n"
                       "\"PANEL_FONT_SIZE\"=dword:0000002a\n");
    EXPECT_EQ(store->ExportReg().toStdString(), expected.toStdString());
}

TEST(RegTextTest, ExportThenImportGivesTheSameStore)
{
    auto source = CRegistryStore::OpenInMemory();
    QByteArray longBinary;
    // Since 7 and 256 share no factor, the first 256 steps give each byte value once. At two
    // digits and a comma per byte, 300 bytes need about 900 characters, so the export has to wrap
    // them.
    for (int i = 0; i < 300; ++i)
        longBinary.append(char(i * 7));
    source->WriteDword(KEY, QStringLiteral("ZERO"), 0);
    source->WriteDword(KEY, QStringLiteral("ALL_BITS"), 0xFFFFFFFF);
    source->WriteString(KEY, QStringLiteral("PLAIN"), QStringLiteral("MS UI Gothic"));
    source->WriteString(KEY, QStringLiteral("EMPTY"), QString());
    source->WriteString(KEY, QStringLiteral("ESCAPES \"q\" \\"),
                        QStringLiteral("\\\\server\\\"x\""));
    // The text form is made of lines, so line feeds, a carriage return and a tab inside a value
    // must be carried in a way that does not break the line they stand on.
    source->WriteString(KEY, QStringLiteral("DISPLAY_FORMATS"),
                        QStringLiteral("%0TM%:%SS%\n%HH%:%MM%\r\n\tend"));
    source->WriteString(KEY, QStringLiteral("UNICODE"), QStringLiteral("時計 ⏰ Grüße"));
    source->Write(KEY, QStringLiteral("EXPAND"),
                  RegValue::String(QStringLiteral("%XDG_DATA_HOME%/x"), RegType::REG_EXPAND_SZ));
    source->Write(KEY, QStringLiteral("EXPAND_EMPTY"),
                  RegValue::String(QString(), RegType::REG_EXPAND_SZ));
    source->WriteBinary(KEY, QStringLiteral("LONG"), longBinary);
    source->WriteBinary(KEY, QStringLiteral("NO_BYTES"), QByteArray());
    source->WriteString(ACTION_KEY, QString(), QStringLiteral("default value"));
    source->WriteDword(QStringLiteral("Software\\Other"), QStringLiteral("X"), 1);

    const QString text = source->ExportReg();
    for (const QString& line : text.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 80) << line.toStdString();

    auto target = CRegistryStore::OpenInMemory();
    QString error;
    ASSERT_TRUE(target->ImportReg(text, &error)) << error.toStdString();
    // Contents folds the case of keys, so it would miss a changed key spelling. The text
    // comparison after it covers that.
    EXPECT_EQ(Contents(*target), Contents(*source));
    EXPECT_EQ(target->ExportReg(), text);
}

// The program writes its settings under "OLVAN APP" and its action records under "OLVAN App":
// one key to the store, and one spelling in the text. Files written with both spellings still
// import under the keys the program reads.
TEST(RegTextTest, ExportSpellsEveryKeyPartOneWayAndOldFilesStillImport)
{
    // Holds three spellings of the same parent key: "OLVAN App", "OLVAN APP" and an all-lowercase
    // one. The values must be found under the program's spellings, and the export must bring the
    // headings down to one.
    const QString oldText =
        QStringLiteral("Windows Registry Editor Version 5.00\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\OLVAN App\\Tavrel\\DefaultEndAction]\n"
                       "\"PLAY_MODE\"=dword:00000006\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n"
                       "\"PANEL_STYLE\"=dword:00000001\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\software\\olvan app\\tavrel\\VolumeOverride]\n"
                       "\"Saved\"=dword:00000001\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\Other]\n"
                       "\"X\"=dword:00000001\n");
    auto store = CRegistryStore::OpenInMemory();
    QString error;
    ASSERT_TRUE(store->ImportReg(oldText, &error)) << error.toStdString();
    EXPECT_EQ(store->ReadDword(ACTION_KEY, QStringLiteral("PLAY_MODE")), 6u);
    EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("PANEL_STYLE")), 1u);
    EXPECT_EQ(store->ReadDword(QStringLiteral("Software\\OLVAN App\\Tavrel\\VolumeOverride"),
                               QStringLiteral("Saved")),
              1u);

    const QString text = store->ExportReg();
    const QStringList expected = {
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\DefaultEndAction]"),
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]"),
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\VolumeOverride]"),
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Other]"),
    };
    EXPECT_EQ(Sections(text), expected);

    // The program's own spellings, written side by side, export the same way.
    auto written = CRegistryStore::OpenInMemory();
    written->WriteDword(ACTION_KEY, QStringLiteral("PLAY_MODE"), 6);
    written->WriteDword(KEY, QStringLiteral("PANEL_STYLE"), 1);
    // The action key is written first, with "App", and "APP" is still expected, so the spelling in
    // the text does not follow the order of writing. mid(0, 2) takes the DefaultEndAction and
    // SETTINGS headings, the two keys written here.
    EXPECT_EQ(Sections(written->ExportReg()), expected.mid(0, 2));

    // And the text reads back into the same store and the same text.
    auto again = CRegistryStore::OpenInMemory();
    ASSERT_TRUE(again->ImportReg(text, &error)) << error.toStdString();
    EXPECT_EQ(Contents(*again), Contents(*store));
    EXPECT_EQ(again->ExportReg(), text);
}

TEST(RegTextTest, ImportAcceptsWhatRegistryEditorsWrite)
{
    auto store = CRegistryStore::OpenInMemory();
    store->WriteDword(KEY, QStringLiteral("OLD"), 1);
    store->WriteDword(ACTION_KEY, QStringLiteral("PLAY_MODE"), 6);
    // A subkey of the key to be deleted. If the deletion left it behind, KeyExists(ACTION_KEY)
    // below would still be true, because a key exists as long as something is stored beneath it.
    store->WriteDword(ACTION_KEY + QStringLiteral("\\Sub"), QStringLiteral("X"), 1);

    // Puts several variations into one text: a byte order mark, CRLF line ends, a comment, a
    // lowercase root key, spaces around "=", a short dword and hex data wrapped by a trailing
    // backslash.
    const QString text =
        QString(QChar(0xFEFF)) +
        QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                       "\r\n"
                       "; a comment\r\n"
                       "[hkey_current_user\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\r\n"
                       "\"OLD\"=-\r\n"
                       "\"SIZE\" = dword:20\r\n"
                       "\"LE\"=hex(4):78,56,34,12\r\n"
                       "\"SZ\"=hex(1):41,00,0a,00,42,00,00,00\r\n"
                       "\"WRAPPED\"=hex:01,02,\\\r\n"
                       "  03,04\r\n"
                       "\r\n"
                       "[-HKEY_CURRENT_USER\\Software\\OLVAN App\\Tavrel\\DefaultEndAction]\r\n");
    QString error;
    ASSERT_TRUE(store->ImportReg(text, &error)) << error.toStdString();
    EXPECT_FALSE(store->Read(KEY, QStringLiteral("OLD")));
    // The digits of a dword are hexadecimal even without a prefix: 20 means 32.
    EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("SIZE")), 0x20u);
    // Bytes of a hex(4) value run from low to high, so 78,56,34,12 gives 0x12345678.
    EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("LE")), 0x12345678u);
    // The units 0041, 000a, 0042 and 0000 give "A", a line feed and "B"; the final zero unit ends
    // the string and is not part of it.
    EXPECT_EQ(store->ReadString(KEY, QStringLiteral("SZ")), QStringLiteral("A\nB"));
    EXPECT_EQ(store->ReadBinary(KEY, QStringLiteral("WRAPPED")), QByteArray("\x01\x02\x03\x04"));
    EXPECT_FALSE(store->KeyExists(ACTION_KEY));
    // The section heading keeps the spelling already stored.
    EXPECT_EQ(store->Keys(), QStringList{KEY});
}

QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text += QChar(unit);
    return text;
}

// The file form goes through UTF-8 bytes, as --export-settings and --import-settings do.
QString ThroughFile(const QString& text)
{
    // Valid text comes back unchanged, noncharacters included, but a lone surrogate does not.
    // Passing an export through here therefore shows whether it kept such units out of the plain
    // text.
    return QString::fromUtf8(text.toUtf8());
}

TEST(RegTextTest, TextsWithNoncharactersAndLoneSurrogatesSurviveImportAndExport)
{
    const QString tahoma = Units({0xFFFE}) + QStringLiteral("Tahoma");
    const QString bom = Units({0xFEFF}) + QStringLiteral("Tahoma");
    const QString ffffName = Units({0xFFFF}) + QStringLiteral("X");
    // A lone surrogate cannot be written in UTF-8, so it comes in as hex(1) data.
    const QString lone = QStringLiteral("A") + Units({0xD800}) + QStringLiteral("B");
    // The byte order mark stands inside the quotes here, so it belongs to the value, unlike one in
    // front of the whole text.
    const QString text =
        QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n") +
        QStringLiteral("\"PANEL_FONT_NAME\"=\"%1\"\n").arg(tahoma) +
        QStringLiteral("\"BOM\"=\"%1\"\n").arg(bom) +
        QStringLiteral("\"%1\"=dword:00000007\n").arg(ffffName) +
        QStringLiteral("\"LONE\"=hex(1):41,00,00,d8,42,00,00,00\n");

    auto store = CRegistryStore::OpenInMemory();
    QString error;
    ASSERT_TRUE(store->ImportReg(ThroughFile(text), &error)) << error.toStdString();
    EXPECT_EQ(store->ReadString(KEY, QStringLiteral("PANEL_FONT_NAME")), tahoma);
    EXPECT_EQ(store->ReadString(KEY, QStringLiteral("BOM")), bom);
    EXPECT_EQ(store->ReadDword(KEY, ffffName), 7u);
    EXPECT_EQ(store->ReadString(KEY, QStringLiteral("LONE")), lone);

    const QString exported = store->ExportReg();
    EXPECT_TRUE(exported.contains(QStringLiteral("\"PANEL_FONT_NAME\"=\"%1\"").arg(tahoma)));
    EXPECT_TRUE(exported.contains(QStringLiteral("\"%1\"=dword:00000007").arg(ffffName)));
    // Noncharacters may stand in the quoted form, but the lone surrogate has to go out as hex
    // data, or ThroughFile would lose it before the second import.
    EXPECT_TRUE(exported.contains(QStringLiteral("\"LONE\"=hex(1):41,00,00,d8,42,00,00,00")));

    auto again = CRegistryStore::OpenInMemory();
    ASSERT_TRUE(again->ImportReg(ThroughFile(exported), &error)) << error.toStdString();
    EXPECT_EQ(Contents(*again), Contents(*store));
    EXPECT_EQ(again->ExportReg(), exported);
}

TEST(RegTextTest, SyntaxErrorNamesItsLineAndChangesNothing)
{
    const QString header = QStringLiteral("Windows Registry Editor Version 5.00\n\n");
    const QString section =
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n");
    // Every case first holds valid changes, so that a partial import would show.
    const QString valid =
        section + QStringLiteral("\"PANEL_STYLE\"=dword:00000003\n\"NEW\"=\"x\"\n");
    struct Case
    {
        QString text;
        int line;
        const char* words;
    } cases[] = {
        {QString(), 1, "must begin with"},
        {QStringLiteral("REGEDIT5\n") + valid, 1, "must begin with"},
        {QStringLiteral("\n\n  \n"), 1, "must begin with"},
        {header + QStringLiteral("\"A\"=dword:1\n"), 3, "must follow a [key]"},
        {header + valid + QStringLiteral("\"A\"=dword:123456789\n"), 6, "1 to 8"},
        {header + valid + QStringLiteral("\"A\"=dword:12g\n"), 6, "1 to 8"},
        {header + valid + QStringLiteral("\"A\"=\"open\n"), 6, "not closed"},
        {header + valid + QStringLiteral("\"A\"=\"bad \\n escape\"\n"), 6, "unknown escape"},
        {header + valid + QStringLiteral("\"A\"=\"x\" trailing\n"), 6, "after the closing quote"},
        {header + valid + QStringLiteral("\"A\" dword:1\n"), 6, "expected \"=\""},
        {header + valid + QStringLiteral("\"A\"=hex:01,2g3\n"), 6, "not a byte"},
        {header + valid + QStringLiteral("\"A\"=hex:01,,02\n"), 6, "not a byte"},
        {header + valid + QStringLiteral("\"A\"=hex(7):00,00\n"), 6, "hex(7)"},
        {header + valid + QStringLiteral("\"A\"=hex(4):01,02\n"), 6, "exactly 4 bytes"},
        {header + valid + QStringLiteral("\"A\"=hex(1):41,00,42\n"), 6, "even number"},
        {header + valid + QStringLiteral("\"A\"=hex:01,\\\n  02,\\"), 6, "continues past"},
        {header + valid + QStringLiteral("\"A\"=qword:1\n"), 6, "unrecognised value"},
        {header + valid + QStringLiteral("PANEL_STYLE=1\n"), 6, "expected a [key] line"},
        {header + valid + QStringLiteral("[HKEY_LOCAL_MACHINE\\Software]\n"), 6, "only keys of"},
        {header + valid + QStringLiteral("[HKEY_CURRENT_USER\\Software\n"), 6, "must end with"},
        {header + valid + QStringLiteral("[HKEY_CURRENT_USER\\a\\\\b]\n"), 6, "empty part"},
        {header + valid + QStringLiteral("[-HKEY_CURRENT_USER]\n"), 6, "root key"},
        {header + valid + QStringLiteral("[-HKEY_CURRENT_USER\\Software]\n\"A\"=dword:1\n"), 7,
         "must follow a [key]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto store = CRegistryStore::OpenInMemory();
        // The valid part would change this to 3 and add NEW, so a partial import shows up in the
        // comparison with the earlier export.
        store->WriteDword(KEY, QStringLiteral("PANEL_STYLE"), 1);
        // Lies under Software, so it would vanish if the last case's deletion of that key took
        // effect before the error was found.
        store->WriteString(QStringLiteral("Software\\Keep"), QStringLiteral("K"),
                           QStringLiteral("v"));
        const QString before = store->ExportReg();

        QString error;
        EXPECT_FALSE(store->ImportReg(c.text, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("line %1: ").arg(c.line)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.words))) << error.toStdString();
        EXPECT_EQ(store->ExportReg(), before);
    }
}

}  // namespace
