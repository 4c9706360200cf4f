// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/DesktopLanguage.h"

#include <gtest/gtest.h>

// Checks the way from a locale name to a numeric language id, the order in which environment
// variables supply that name, and the test of whether a module's language suits the desktop's. The
// environment test changes variables of the whole test process and removes them again as it goes.
TEST(DesktopLanguage, LocaleNamesGiveTheirLanguageIds)
{
    const struct
    {
        const char* locale;
        int id;
    } cases[] = {
        {"ja_JP.UTF-8", 1041}, {"de_DE.UTF-8", 1031}, {"de_AT@euro", 3079}, {"de", 1031},
        {"de_BE", 1031},       {"en_GB.UTF-8", 2057}, {"en_US", 1033},      {"C", 1033},
        {"POSIX", 1033},       {"C.UTF-8", 1033},     {"", 1033},           {"xx_YY", 1033},
        {"pt-BR", 1046},       {"zh_TW.Big5", 1028},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIdOfLocale(QString::fromLatin1(c.locale)), c.id) << c.locale;
}

TEST(DesktopLanguage, MessagesLocaleComesFromTheFirstVariableSet)
{
    // LC_ALL is set but empty, so it is passed over and LC_MESSAGES wins over LANG: 1041, not
    // 1031.
    qputenv("LC_ALL", "");
    qputenv("LC_MESSAGES", "ja_JP.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(DesktopLanguageId(), 1041);
    qputenv("LC_ALL", "de_CH.UTF-8");
    EXPECT_EQ(DesktopLanguageId(), 2055);
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    EXPECT_EQ(DesktopLanguageId(), 1031);
    qunsetenv("LANG");
    EXPECT_EQ(DesktopLanguageId(), 1033);
}

TEST(DesktopLanguage, AModuleSuitsTheSameLanguageInAnotherCountry)
{
    EXPECT_TRUE(LanguageMatches(1031, 1031));
    // The two ids differ but share their low ten bits: 1031 - 1024 and 3079 - 3072 both give 7,
    // while 1041 gives 17.
    EXPECT_TRUE(LanguageMatches(1031, 3079));
    EXPECT_FALSE(LanguageMatches(1041, 1031));
    EXPECT_FALSE(LanguageMatches(0, 1033));
}
