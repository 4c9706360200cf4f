// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/ResourceIds.h"
#include "tests/language/LanguageFixture.h"

#include "language/LanguageStartup.h"

using namespace SettingNames;

// Follows a language module from its file to the running program: opening and checking it, listing
// it, storing it as the choice, and applying it at a start. The tests work on real files in the
// fixture's folder and read the outcome from the returned structures, the current resources and
// the store. Within a test the store lives on between calls, so a second ChooseStartupLanguage
// call plays the part of the next start.
class LanguageModuleTest : public LanguageFixture
{
};

TEST_F(LanguageModuleTest, TheProgramItselfIsTheBuiltInEnglish)
{
    LanguageModuleInfo info;
    // Surrounding spaces and letter case do not matter when the path is compared with the
    // program's. Success with a null module is what stands for the built-in texts, so callers have
    // to check the pointer as well as the result.
    ASSERT_TRUE(
        OpenLanguageModule(QStringLiteral("  ") + m_program.toUpper() + QStringLiteral(" "), info));
    EXPECT_EQ(info.module, nullptr);
    EXPECT_EQ(info.languageId, 1252);
    EXPECT_EQ(info.helpBriefFileName, QStringLiteral("HELPBRIEF.TXT"));
    EXPECT_EQ(info.strResourceFileName, QStringLiteral("STRRESOURCE.TXT"));
    // A path of nothing but spaces is refused and does not fall back to the built-in English.
    EXPECT_FALSE(OpenLanguageModule(QStringLiteral("   "), info));
}

TEST_F(LanguageModuleTest, AModuleIsCheckedBeforeItCounts)
{
    LanguageModuleInfo info;
    // The same info is passed to all the calls below, so the null module after a refusal also
    // shows that the German module found here does not linger in it.
    ASSERT_TRUE(OpenLanguageModule(InstallGerman(), info));
    ASSERT_NE(info.module, nullptr);
    EXPECT_EQ(info.languageId, 1031);
    EXPECT_EQ(info.helpBriefFileName, QStringLiteral("HELPBRIEF_DE.TXT"));
    EXPECT_EQ(info.module->ResourceRoot(), QStringLiteral(":/lang/de"));

    EXPECT_FALSE(OpenLanguageModule(InstallTest("Old", QStringLiteral("Old.so")), info));
    EXPECT_EQ(info.module, nullptr);
    EXPECT_EQ(info.languageId, 1036) << "the id is still reported for the listing";
    EXPECT_FALSE(OpenLanguageModule(InstallTest("Stranger", QStringLiteral("Stranger.so")), info));
    // Right exports but no texts, menus or templates: it would give an empty window.
    EXPECT_FALSE(OpenLanguageModule(InstallTest("Francais", QStringLiteral("Francais.so")), info));
    EXPECT_EQ(info.module, nullptr);

    // Not a shared object at all.
    QFile junk(Folder() + QStringLiteral("/Junk.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a module");
    junk.close();
    EXPECT_FALSE(OpenLanguageModule(junk.fileName(), info));
}

TEST_F(LanguageModuleTest, OnlyModulesOfTheLanguageFoldersAreLoaded)
{
    // A valid module elsewhere (a stored path that points outside) is never loaded.
    const QString outside = m_dir.filePath(QStringLiteral("Deutsch.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(REAL_MODULE_DIR "/Deutsch.so"), outside));
    LanguageModuleInfo info;
    EXPECT_FALSE(OpenLanguageModule(outside, info));
    // This path begins with the language folder but leads out of it, to the valid copy made above;
    // comparing only the beginning of the path would let it through.
    EXPECT_FALSE(OpenLanguageModule(Folder() + QStringLiteral("/../Deutsch.so"), info));
    EXPECT_FALSE(OpenLanguageModule(Folder() + QStringLiteral("/Missing.so"), info));
}

TEST_F(LanguageModuleTest, TheListHoldsEnglishAndTheAcceptedModulesByFileName)
{
    const QString german = InstallGerman();
    const QString japanese = InstallJapanese();
    // Ancien.so would sort ahead of Deutsch.so, but it is refused and so leaves no gap or entry in
    // the list.
    const QString old = InstallTest("Old", QStringLiteral("Ancien.so"));
    InstallTest("Francais", QStringLiteral("Francais.so.txt"));

    InstalledLanguages languages;
    // The count includes the built-in English, which comes first: one entry for the program and
    // two for the modules. The second argument is the desktop's language id and decides only
    // matchingPath.
    EXPECT_EQ(EnumLanguages(languages, 1041), 3);
    EXPECT_EQ(languages.names, QStringList({QStringLiteral("English"), QStringLiteral("Deutsch"),
                                            QString::fromUtf8("日本語")}));
    EXPECT_EQ(languages.paths, QStringList({m_program, german, japanese}));
    EXPECT_EQ(languages.matchingPath, japanese);

    // A refused module of the desktop's language is no match.
    EXPECT_EQ(EnumLanguages(languages, 1036), 3);
    // The structure still held the Japanese path from the call before, so an empty path here means
    // that each call sets the match anew.
    EXPECT_TRUE(languages.matchingPath.isEmpty());
    // A German module suits an Austrian desktop.
    EnumLanguages(languages, 3079);
    EXPECT_EQ(languages.matchingPath, german);
    EnumLanguages(languages, 1033);
    // The built-in English entry is not reported as a match for an English desktop; the path stays
    // empty.
    EXPECT_TRUE(languages.matchingPath.isEmpty());
}

TEST_F(LanguageModuleTest, SavingAChoiceStoresItsFourValues)
{
    const QString german = InstallGerman();
    ASSERT_TRUE(SaveLanguageChoice(m_profile, german));
    EXPECT_EQ(StoredString(UI_LANG_DLL_PATH.name), german);
    EXPECT_EQ(StoredInt(UI_LANG_ID.name), 1031);
    EXPECT_EQ(StoredString(HELP_BRIEF_PATH.name), QStringLiteral("HELPBRIEF_DE.TXT"));
    EXPECT_EQ(StoredString(CMD_RESOURCE_PATH.name), QStringLiteral("STRRESOURCE_DE.TXT"));

    // Going back to English stores the program's own path and id over the German ones.
    ASSERT_TRUE(SaveLanguageChoice(m_profile, m_program));
    EXPECT_EQ(StoredString(UI_LANG_DLL_PATH.name), m_program);
    EXPECT_EQ(StoredInt(UI_LANG_ID.name), 1252);

    EXPECT_FALSE(SaveLanguageChoice(m_profile, InstallTest("Old", QStringLiteral("Old.so"))));
    // A refused module leaves the earlier choice alone: the id is still 1252, not the 1036 that
    // module reports.
    EXPECT_EQ(StoredInt(UI_LANG_ID.name), 1252);
}

TEST_F(LanguageModuleTest, FirstStartTakesTheDesktopsLanguageWithoutAsking)
{
    InstallGerman();
    const QString japanese = InstallJapanese();
    // With nothing stored, the desktop's id 1041 picks the Japanese module. Its texts apply at
    // once and the choice is stored, yet the returned id is still 0.
    const StartupLanguage language = ChooseStartupLanguage(m_profile, 1041);
    EXPECT_EQ(language.languageId, 0) << "the formats follow the choice from the next start";
    EXPECT_EQ(CResources::Current().Root(), QStringLiteral(":/lang/ja"));
    EXPECT_EQ(StoredInt(UI_LANG_ID.name), 1041);
    EXPECT_EQ(StoredString(UI_LANG_DLL_PATH.name), japanese);
    // The Japanese texts are the module's.
    EXPECT_NE(LoadResString(IDS_START), CResourceModule::Builtin()->LoadString(IDS_START));

    // The next start loads the stored choice and follows its formats.
    CResources::SetCurrent(nullptr);
    // The desktop is now German and a German module is installed, but the stored choice goes
    // first: 1041 comes back, this time as the language id too.
    EXPECT_EQ(ChooseStartupLanguage(m_profile, 1031).languageId, 1041);
    EXPECT_EQ(CResources::Current().Root(), QStringLiteral(":/lang/ja"));
}

TEST_F(LanguageModuleTest, FirstStartWithoutAMatchingModuleChangesNothing)
{
    // Three starts follow on one store: with no modules, with only a German one for a Japanese
    // desktop, and with a refused one. The store is checked after each, since a single value left
    // behind would make the next call something other than a first start.
    EXPECT_EQ(ChooseStartupLanguage(m_profile, 1041).languageId, 0);
    EXPECT_FALSE(StoredAnything());
    InstallGerman();
    EXPECT_EQ(ChooseStartupLanguage(m_profile, 1041).languageId, 0);
    EXPECT_FALSE(StoredAnything());
    EXPECT_EQ(CResources::Current().Root(), CResourceModule::Builtin()->Root());
    // A module of the desktop's language that fails the checks is not used.
    InstallTest("Old", QStringLiteral("Old.so"));
    EXPECT_EQ(ChooseStartupLanguage(m_profile, 1036).languageId, 0);
    EXPECT_FALSE(StoredAnything());
    EXPECT_EQ(CResources::Current().Root(), CResourceModule::Builtin()->Root());
}

// A refused module sorted before a good one of the same language does not keep the good one
// from being chosen at the first start.
TEST_F(LanguageModuleTest, FirstStartTakesTheFirstModuleThatPassesTheChecks)
{
    // Alt.so comes before Deutsch.so by name, so the search has to go on past a refusal to reach
    // the good module.
    InstallTest("OldGerman", QStringLiteral("Alt.so"));
    const QString german = InstallGerman();
    ChooseStartupLanguage(m_profile, 1031);
    EXPECT_EQ(CResources::Current().Root(), QStringLiteral(":/lang/de"));
    EXPECT_EQ(StoredString(UI_LANG_DLL_PATH.name), german);
}

// A stored module that loads but lacks the program's resources gives the built-in texts, is
// told of once and is taken out of the store, so that the next start is quiet.
TEST_F(LanguageModuleTest, AStoredModuleWithoutResourcesIsToldOfOnceAndEnglishApplies)
{
    const QString empty = InstallTest("Francais", QStringLiteral("Francais.so"));
    // The id and path are written directly, standing for a choice stored at an earlier start. The
    // desktop has the same id, 1036, so the refused module must not come back as a match either.
    m_profile.WriteProfileInt(QLatin1String(SETTINGS_SECTION), QLatin1String(UI_LANG_ID.name),
                              1036);
    m_profile.WriteProfileString(QLatin1String(SETTINGS_SECTION),
                                 QLatin1String(UI_LANG_DLL_PATH.name), empty);
    ::testing::internal::CaptureStderr();
    const StartupLanguage first = ChooseStartupLanguage(m_profile, 1036);
    ::testing::internal::GetCapturedStderr();
    // The refused path is handed to the caller through the result; the captured error output is
    // dropped and not checked.
    EXPECT_EQ(first.refusedModulePath, empty);
    EXPECT_EQ(first.module, nullptr);
    EXPECT_EQ(CResources::Current().Root(), CResourceModule::Builtin()->Root());
    EXPECT_TRUE(StoredString(UI_LANG_DLL_PATH.name).isEmpty());
    // The second start reads the store as the first one left it, with the path emptied, so there
    // is no module to refuse.
    const StartupLanguage second = ChooseStartupLanguage(m_profile, 1036);
    EXPECT_TRUE(second.refusedModulePath.isEmpty());
    EXPECT_EQ(CResources::Current().Root(), CResourceModule::Builtin()->Root());
}

TEST_F(LanguageModuleTest, AStoredModuleThatIsGoneKeepsItsIdAndTheBuiltInTexts)
{
    m_profile.WriteProfileInt(QLatin1String(SETTINGS_SECTION), QLatin1String(UI_LANG_ID.name),
                              1041);
    m_profile.WriteProfileString(QLatin1String(SETTINGS_SECTION),
                                 QLatin1String(UI_LANG_DLL_PATH.name),
                                 Folder() + QString::fromUtf8("/日本語.so"));
    // The German module would suit the desktop id 1031 passed below. It is still not taken,
    // because a stored choice exists even though its file does not: the texts fall back to the
    // built-in ones and the id stays 1041.
    InstallGerman();
    EXPECT_EQ(ChooseStartupLanguage(m_profile, 1031).languageId, 1041);
    EXPECT_EQ(CResources::Current().Root(), CResourceModule::Builtin()->Root());
    EXPECT_EQ(StoredInt(UI_LANG_ID.name), 1041);
}
