#include "platform/resource/TextFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Case
{
    const char* pattern;
    QVariantList args;
    const char* expected;
};

TEST(TextFormatTest, FillsTheTextsOfTheStringTable)
{
    const Case cases[] = {
        {"Snooze(%d Sec.)", {30}, "Snooze(30 Sec.)"},
        {"Copy(%s)-%s", {QStringLiteral("2"), QStringLiteral("a.wav")}, "Copy(2)-a.wav"},
        {"%sNewFolder(%d)", {QStringLiteral("/home/u/"), 7}, "/home/u/NewFolder(7)"},
        {"%d/%d/%d %d:%02d:%02d", {2024, 3, 9, 7, 5, 0}, "2024/3/9 7:05:00"},
        {"%s (%dpt)", {QStringLiteral("Tahoma"), 32}, "Tahoma (32pt)"},
        {"100%% done", {}, "100% done"},
        {"Unit: %d ms", {500}, "Unit: 500 ms"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTextFormat::Format(QString::fromUtf8(c.pattern), c.args),
                  QString::fromUtf8(c.expected))
            << c.pattern;
    }
}

// Texts of a language module may not match what the code passes; none of these may read
// past the arguments or allocate without bound.
TEST(TextFormatTest, TextsThatDoNotMatchTheArgumentsStaySafe)
{
    const Case cases[] = {
        {"%s and %s and %d", {QStringLiteral("one")}, "one and  and "},
        {"%d items", {QStringLiteral("12")}, "12 items"},
        {"%s", {42}, "42"},
        {"%n%p%k", {1, 2, 3}, "%n%p%k"},
        {"ends with %", {}, "ends with %"},
        {"ends with %0", {}, "ends with %0"},
        {"%*d|", {}, "|"},
        {"[%999999999d]", {1}, nullptr},
        {"[%.999999999s]", {QStringLiteral("abc")}, "[abc]"},
    };
    for (const Case& c : cases) {
        const QString result = CTextFormat::Format(QString::fromUtf8(c.pattern), c.args);
        if (c.expected) {
            EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.pattern;
        } else {
            EXPECT_LE(result.size(), 600) << c.pattern;
            EXPECT_TRUE(result.endsWith(QLatin1String("1]"))) << c.pattern;
        }
    }
}

// Where the text and the arguments fit, the result is what the C library gives.
TEST(TextFormatTest, AgreesWithPrintfOnWellFormedConversions)
{
    struct IntCase
    {
        const char* pattern;
        long long value;
    };
    const IntCase ints[] = {
        {"%d", 0},
        {"%d", -17},
        {"%5d", 42},
        {"%-5d|", 42},
        {"%05d", -42},
        {"%+d", 5},
        {"% d", 5},
        {"%.3d", 7},
        {"%8.3d", -7},
        {"%x", 255},
        {"%#X", 255},
        {"%#o", 8},
        {"%lld", -9000000000LL},
        {"%02d", 5},
        {"%.0d|", 0},
        {"%u", 4000000000LL},
    };
    for (const IntCase& c : ints) {
        // Each value goes to printf with the type its conversion reads.
        const std::string pattern = c.pattern;
        char buffer[64];
        if (pattern.find("ll") != std::string::npos)
            std::snprintf(buffer, sizeof buffer, c.pattern, c.value);
        else if (pattern.find_first_of("uxXo") != std::string::npos)
            std::snprintf(buffer, sizeof buffer, c.pattern, unsigned(c.value));
        else
            std::snprintf(buffer, sizeof buffer, c.pattern, int(c.value));
        EXPECT_EQ(CTextFormat::Format(QString::fromLatin1(c.pattern), {qlonglong(c.value)}),
                  QString::fromLatin1(buffer))
            << c.pattern;
    }
    struct TextCase
    {
        const char* pattern;
        const char* value;
    };
    const TextCase texts[] = {{"%s", "abc"}, {"%6s|", "abc"}, {"%-6s|", "abc"}, {"%.2s", "abc"}};
    for (const TextCase& c : texts) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, c.pattern, c.value);
        EXPECT_EQ(
            CTextFormat::Format(QString::fromLatin1(c.pattern), {QString::fromLatin1(c.value)}),
            QString::fromLatin1(buffer))
            << c.pattern;
    }
    EXPECT_EQ(CTextFormat::Format(QStringLiteral("%u"), {-1}), QStringLiteral("4294967295"));
    EXPECT_EQ(CTextFormat::Format(QStringLiteral("%.2f"), {2.5}), QStringLiteral("2.50"));
    EXPECT_EQ(CTextFormat::Format(QStringLiteral("%c%c"), {65, QStringLiteral("Bx")}),
              QStringLiteral("AB"));
}

}  // namespace
