// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegImportRules.h"
#include "platform/store/RegistryStore.h"

#include <gtest/gtest.h>

namespace {

// Imports registry text into stores held in memory and checks what a set of CRegImportRules
// changes about it. Rules() declares two values of one key with their types. A declared value of
// another type makes the whole import fail and leaves the store as it was, whereas an undeclared
// name in that key is stored and reported as a warning. Keys that were not declared are not
// checked, and without rules neither errors of type nor warnings arise.
const QString KEY = QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS");

CRegImportRules Rules()
{
    // One value of each type, so that the tests can give a string where a dword is due and the
    // reverse.
    CRegImportRules rules;
    rules.AddKnownValue(KEY, QStringLiteral("PANEL_STYLE"), RegType::REG_DWORD);
    rules.AddKnownValue(KEY, QStringLiteral("PANEL_FONT_NAME"), RegType::REG_SZ);
    return rules;
}

TEST(RegImportRulesTest, KnownValueOfTheWrongTypeIsRefusedWithItsLineAndChangesNothing)
{
    // These four lines are valid and set PANEL_STYLE to 3. The store starts with 1, so an import
    // that stopped halfway at the bad line would show up in the export.
    const QString head =
        QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n"
                       "\"PANEL_STYLE\"=dword:00000003\n");
    struct Case
    {
        QString line;
        const char* words;
    } cases[] = {
        {QStringLiteral("\"PANEL_STYLE\"=\"1\""), "\"PANEL_STYLE\" must be a dword"},
        {QStringLiteral("\"panel_style\"=hex:01,00,00,00"), "must be a dword (dword:), not binary"},
        {QStringLiteral("\"PANEL_FONT_NAME\"=dword:1"), "must be a string"},
        {QStringLiteral("\"Panel_Font_Name\"=hex(2):41,00,00,00"), "not an expandable string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        auto store = CRegistryStore::OpenInMemory();
        store->WriteDword(KEY, QStringLiteral("PANEL_STYLE"), 1);
        // The exported text serves as a snapshot of the whole store, to be compared after the
        // refused import.
        const QString before = store->ExportReg();
        const CRegImportRules rules = Rules();
        QString error;
        QStringList warnings;
        // In a key spelt in another case, after a wrapped value, so the line is the entry's.
        QString text = head + QStringLiteral("\"OTHER\"=hex:01,\\\n  02\n") + c.line + '\n';
        // Changes the case of the key alone; two of the rows also spell the value name
        // differently. The rules must still recognise both.
        text.replace(QStringLiteral("OLVAN APP"), QStringLiteral("olvan app"));
        EXPECT_FALSE(store->ImportReg(text, &error, &rules, &warnings));
        EXPECT_TRUE(error.startsWith(QStringLiteral("line 7: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.words))) << error.toStdString();
        EXPECT_EQ(store->ExportReg(), before);
    }
}

TEST(RegImportRulesTest, UnknownNamesOfAKnownKeyAreImportedWithAWarningEach)
{
    const QString text =
        QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n"
                       "\"PANEL_STYLE\"=dword:00000002\n"
                       "\"PANEL_STYLES\"=dword:00000002\n"
                       "@=\"default\"\n"
                       "\"GONE\"=-\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\OLVAN App\\Tavrel\\DefaultEndAction]\n"
                       "\"PANEL_STYLE\"=\"not checked here\"\n");
    auto store = CRegistryStore::OpenInMemory();
    const CRegImportRules rules = Rules();
    QString error;
    QStringList warnings;
    ASSERT_TRUE(store->ImportReg(text, &error, &rules, &warnings)) << error.toStdString();
    // PANEL_STYLES and the default value are undeclared and give one warning each. Deleting "GONE"
    // gives none although it is undeclared too, and the string under DefaultEndAction passes
    // because that key has no rules.
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("line 5: \"PANEL_STYLES\" is not a setting")))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith(QStringLiteral("line 6: the default value")))
        << warnings[1].toStdString();
    EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("PANEL_STYLE")), 2u);
    EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("PANEL_STYLES")), 2u);
    // The empty name addresses the key's default value, which the text writes as "@".
    EXPECT_EQ(store->ReadString(KEY, QString()), QStringLiteral("default"));

    // Without rules nothing is checked.
    warnings.clear();
    // Turns the dwords into strings, which the rules would refuse for PANEL_STYLE, and passes null
    // for the rules. The replacement works on a copy because QString::replace changes the string
    // it is called on.
    auto plain = CRegistryStore::OpenInMemory();
    EXPECT_TRUE(plain->ImportReg(
        QString(text).replace(QStringLiteral("dword:00000002"), QStringLiteral("\"2\"")), &error,
        nullptr, &warnings));
    EXPECT_TRUE(warnings.isEmpty());
}

}  // namespace
