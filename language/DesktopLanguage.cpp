// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/DesktopLanguage.h"

#include <QByteArray>

#include <array>
#include <cstdlib>

namespace {

// Turns a POSIX locale name into a numeric language id and tells whether two such ids share a
// language. The environment value is cut down to language and country, then looked up first with
// its country, then by language alone, and ends at US English when neither is listed. Zero
// therefore stays an internal "not in the table" answer of the lookup, and both functions that
// give an id return a nonzero one.
struct LocaleId
{
    const char* locale;  // language, or language_COUNTRY
    int id;
};

// The one table from locale names to language ids. Each language's own entry comes first,
// so a country the table does not list falls back to it.
constexpr std::array LOCALE_IDS{
    LocaleId{"ar", 1025},    LocaleId{"bg", 1026},     LocaleId{"ca", 1027},
    LocaleId{"zh", 2052},    LocaleId{"zh_TW", 1028},  LocaleId{"zh_HK", 3076},
    LocaleId{"zh_CN", 2052}, LocaleId{"zh_SG", 4100},  LocaleId{"cs", 1029},
    LocaleId{"da", 1030},    LocaleId{"de", 1031},     LocaleId{"de_DE", 1031},
    LocaleId{"de_CH", 2055}, LocaleId{"de_AT", 3079},  LocaleId{"de_LU", 4103},
    LocaleId{"de_LI", 5127}, LocaleId{"el", 1032},     LocaleId{"en", 1033},
    LocaleId{"en_US", 1033}, LocaleId{"en_GB", 2057},  LocaleId{"en_AU", 3081},
    LocaleId{"en_CA", 4105}, LocaleId{"en_NZ", 5129},  LocaleId{"en_IE", 6153},
    LocaleId{"en_ZA", 7177}, LocaleId{"en_IN", 16393}, LocaleId{"es", 3082},
    LocaleId{"es_ES", 3082}, LocaleId{"es_MX", 2058},  LocaleId{"fi", 1035},
    LocaleId{"fr", 1036},    LocaleId{"fr_FR", 1036},  LocaleId{"fr_BE", 2060},
    LocaleId{"fr_CA", 3084}, LocaleId{"fr_CH", 4108},  LocaleId{"he", 1037},
    LocaleId{"hu", 1038},    LocaleId{"is", 1039},     LocaleId{"it", 1040},
    LocaleId{"it_CH", 2064}, LocaleId{"ja", 1041},     LocaleId{"ko", 1042},
    LocaleId{"nl", 1043},    LocaleId{"nl_BE", 2067},  LocaleId{"nb", 1044},
    LocaleId{"no", 1044},    LocaleId{"nn", 2068},     LocaleId{"pl", 1045},
    LocaleId{"pt", 2070},    LocaleId{"pt_BR", 1046},  LocaleId{"pt_PT", 2070},
    LocaleId{"ro", 1048},    LocaleId{"ru", 1049},     LocaleId{"hr", 1050},
    LocaleId{"sk", 1051},    LocaleId{"sv", 1053},     LocaleId{"sv_FI", 2077},
    LocaleId{"th", 1054},    LocaleId{"tr", 1055},     LocaleId{"uk", 1058},
    LocaleId{"sl", 1060},    LocaleId{"et", 1061},     LocaleId{"lv", 1062},
    LocaleId{"lt", 1063},    LocaleId{"vi", 1066},     LocaleId{"eu", 1069},
    LocaleId{"hi", 1081},    LocaleId{"id", 1057},     LocaleId{"ms", 1086},
    LocaleId{"sr", 3098},    LocaleId{"gl", 1110},
};

constexpr int US_ENGLISH = 1033;

// The comparison is exact and case-sensitive, so the caller must first bring the name to the
// table's spelling: "de_AT" is found, "DE-at" is not.
int Lookup(const QString& name)
{
    for (const LocaleId& entry : LOCALE_IDS) {
        if (name == QLatin1String(entry.locale))
            return entry.id;
    }
    // No entry has the id 0, so it can stand for a miss.
    return 0;
}

// The low ten bits of a language id name the language, the bits above its country.
int PrimaryLanguage(int id)
{
    // Austrian German, 3079 (0xC07), and German, 1031 (0x407), both give 7.
    return id & 0x3FF;
}

}  // namespace

int LanguageIdOfLocale(const QString& locale)
{
    // "de_AT.UTF-8@euro" -> "de_AT"; the code set and modifier do not change the language.
    QString name = locale;
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    // Lower case here and upper case for the country restore the table's spelling, so "PT-br" is
    // looked up as "pt_BR" and gives 1046.
    const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
    // "C.UTF-8" has already lost its code set and is lower-cased, so it ends here too.
    if (language.isEmpty() || language == QLatin1String("c") || language == QLatin1String("posix"))
        return US_ENGLISH;
    const QString country = name.section(QLatin1Char('_'), 1, 1).toUpper();
    if (!country.isEmpty()) {
        if (const int id = Lookup(language + QLatin1Char('_') + country))
            return id;
    }
    // "es_AR" is not listed with its country and gets 3082 from "es".
    if (const int id = Lookup(language))
        return id;
    return US_ENGLISH;
}

int DesktopLanguageId()
{
    // An empty variable counts as unset. The first one with a value decides, even if its language
    // is unknown: LC_ALL=C gives US English although LANG says de_DE.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return LanguageIdOfLocale(QString::fromLocal8Bit(value));
    }
    return US_ENGLISH;
}

bool LanguageMatches(int moduleId, int desktopId)
{
    // Without this test, two unknown ids of 0 would count as a match.
    if (moduleId == 0 || desktopId == 0)
        return false;
    return moduleId == desktopId || PrimaryLanguage(moduleId) == PrimaryLanguage(desktopId);
}
