// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resource/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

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
        {"[%*d]", {std::numeric_limits<qlonglong>::max(), 1}, nullptr},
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
    // The most negative width still left-justifies to the capped width.
    const QString left =
        CTextFormat::Format(QStringLiteral("[%*d]"), {std::numeric_limits<qlonglong>::min(), 1});
    EXPECT_EQ(left, QStringLiteral("[1") + QString(511, QLatin1Char(' ')) + QStringLiteral("]"));
}

// Where the text and the arguments fit, the result is what the C library gives.
TEST(TextFormatTest, AgreesWithPrintfOnWellFormedConversions)
{
    struct IntCase
    {
        const char* pattern;
        long long value;
        // The value of each "*" before the number, in order.
        std::vector<int> stars = {};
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
        // A negative precision from the arguments is as if there were none.
        {"%-0.*d", -9, {-9}},
        {"%.*d|", 42, {-1}},
        {"%*.*d|", 5, {-4, -3}},
        {"%08.*d|", -42, {-1}},
        {"%.*x", 255, {4}},
        // "#" with "o" makes the first digit a 0, and no more than that.
        {"%#.3o", 8},
        {"%#.0o", 0},
        {"%#o", 0},
        {"%#5.0o|", 0},
        {"%#08o", 8},
        {"%#.2o", 64},
        {"%#x", 0},
        {"%#.0x|", 0},
    };
    // The results are compared as std::string, so that a failure shows the two texts.
    for (const IntCase& c : ints) {
        // Each value goes to printf with the type its conversion reads.
        const std::string pattern = c.pattern;
        char buffer[64];
        const auto print = [&](auto value) {
            if (c.stars.size() == 2)
                std::snprintf(buffer, sizeof buffer, c.pattern, c.stars[0], c.stars[1], value);
            else if (c.stars.size() == 1)
                std::snprintf(buffer, sizeof buffer, c.pattern, c.stars[0], value);
            else
                std::snprintf(buffer, sizeof buffer, c.pattern, value);
        };
        if (pattern.find("ll") != std::string::npos)
            print(c.value);
        else if (pattern.find_first_of("uxXo") != std::string::npos)
            print(unsigned(c.value));
        else
            print(int(c.value));
        QVariantList args;
        for (const int star : c.stars)
            args.append(star);
        args.append(qlonglong(c.value));
        EXPECT_EQ(CTextFormat::Format(QString::fromLatin1(c.pattern), args).toStdString(), buffer)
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
            CTextFormat::Format(QString::fromLatin1(c.pattern), {QString::fromLatin1(c.value)})
                .toStdString(),
            buffer)
            << c.pattern;
    }
    struct FloatCase
    {
        const char* pattern;
        double value;
    };
    const FloatCase floats[] = {
        {"%.2f", 2.5},
        {"%f", -0.0},
        {"%+.1e", 0.0},
        {"%.20f", 0.1},
        {"%.0f", 2.5},
        {"%e", 123456.789},
        {"%E", 1e-300},
        {"%g", 100000.0},
        {"%g", 1000000.0},
        {"%g", 0.0001},
        {"%g", 0.00001},
        {"%.0g", 0.000123},
        {"%10.4G", 1.23456e-7},
        // "#" keeps the decimal point, and with "g" the trailing zeros.
        {"%#.0f", 3.0},
        {"%#.0e", 12345.0},
        {"%#g", 1.5},
        {"%#.3g", 100.0},
        {"%#.0g", 0.5},
        {"%#g", 1e-10},
        // Infinity and NaN take no zero padding.
        {"%08.2f|", -HUGE_VAL},
        {"%-8f|", HUGE_VAL},
        {"%+F", HUGE_VAL},
        {"%06e|", std::nan("")},
        {"%G", -std::nan("")},
        {"%012.3f", -3.14159},
        {"%-+9.2e|", 6.02e23},
    };
    for (const FloatCase& c : floats) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, c.pattern, c.value);
        EXPECT_EQ(CTextFormat::Format(QString::fromLatin1(c.pattern), {c.value}).toStdString(),
                  buffer)
            << c.pattern;
    }
    EXPECT_EQ(CTextFormat::Format(QStringLiteral("%u"), {-1}), QStringLiteral("4294967295"));
    EXPECT_EQ(CTextFormat::Format(QStringLiteral("%.2f"), {2.5}), QStringLiteral("2.50"));
    EXPECT_EQ(CTextFormat::Format(QStringLiteral("%c%c"), {65, QStringLiteral("Bx")}),
              QStringLiteral("AB"));
}

}  // namespace
