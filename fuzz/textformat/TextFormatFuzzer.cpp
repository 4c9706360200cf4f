// SPDX-License-Identifier: GPL-3.0-or-later
// Fills texts with arguments the way language modules' texts are filled, in two halves.
//
// First a text the C library would accept is built from the input, conversion by conversion,
// with arguments of the types its conversions read; the filled text must be what snprintf
// gives for it. Widths and precisions stay within the filler's cap, and length modifiers
// only carry values their type can hold, since the filler documents both as its own.
//
// Then the input's text itself is filled with arguments of any type, as a hostile or
// mistaken translation would be: the filler must not fault, and the result stays within the
// bound its cap gives.
#include "platform/resource/TextFormat.h"

#include <QString>
#include <QVariant>

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The filler's cap on widths and precisions.
constexpr int MAX_FIELD = 512;

enum class Kind
{
    Signed,
    Unsigned,
    Char,
    Text,
    Floating
};

struct Length
{
    const char* text;
    // The range of values the modifier's type holds, for the integer conversions.
    long long low;
    unsigned long long high;
};

// What the C library would print for one conversion, given its format and values.
std::string Printf(const std::string& format, const std::vector<int>& stars, Kind kind,
                   const char* length, long long integer, unsigned long long unsignedValue,
                   double floating, const std::string& text)
{
    char buffer[4096];
    int written = -1;
    const int a = stars.size() > 0 ? stars[0] : 0;
    const int b = stars.size() > 1 ? stars[1] : 0;
    const bool longDouble = std::string(length) == "L";
    // Every call passes the values with the types the conversion reads.
#define TAVREL_PRINT(value)                                                                        \
    (stars.size() == 2   ? std::snprintf(buffer, sizeof buffer, format.c_str(), a, b, value)       \
     : stars.size() == 1 ? std::snprintf(buffer, sizeof buffer, format.c_str(), a, value)          \
                         : std::snprintf(buffer, sizeof buffer, format.c_str(), value))
    const std::string l = length;
    switch (kind) {
    case Kind::Signed:
        if (l == "ll" || l == "j")
            written = TAVREL_PRINT(static_cast<long long>(integer));
        else if (l == "l" || l == "z" || l == "t")
            written = TAVREL_PRINT(static_cast<long>(integer));
        else
            written = TAVREL_PRINT(static_cast<int>(integer));
        break;
    case Kind::Unsigned:
        if (l == "ll" || l == "j")
            written = TAVREL_PRINT(static_cast<unsigned long long>(unsignedValue));
        else if (l == "l" || l == "z" || l == "t")
            written = TAVREL_PRINT(static_cast<unsigned long>(unsignedValue));
        else
            written = TAVREL_PRINT(static_cast<unsigned>(unsignedValue));
        break;
    case Kind::Char:
        written = TAVREL_PRINT(static_cast<int>(integer));
        break;
    case Kind::Text:
        written = TAVREL_PRINT(text.c_str());
        break;
    case Kind::Floating:
        if (longDouble)
            written = TAVREL_PRINT(static_cast<long double>(floating));
        else
            written = TAVREL_PRINT(floating);
        break;
    }
#undef TAVREL_PRINT
    if (written < 0 || written >= int(sizeof buffer))
        std::abort();
    return std::string(buffer, size_t(written));
}

// Builds one text printf accepts, with its arguments, and checks the fill against snprintf.
void CheckAgainstPrintf(FuzzedDataProvider& input)
{
    static const Length SIGNED_LENGTHS[] = {
        {"", INT_MIN, INT_MAX},      {"hh", SCHAR_MIN, SCHAR_MAX}, {"h", SHRT_MIN, SHRT_MAX},
        {"l", LLONG_MIN, LLONG_MAX}, {"ll", LLONG_MIN, LLONG_MAX}, {"j", LLONG_MIN, LLONG_MAX},
        {"z", LLONG_MIN, LLONG_MAX}, {"t", LLONG_MIN, LLONG_MAX}};
    static const Length UNSIGNED_LENGTHS[] = {
        {"", 0, UINT_MAX},     {"hh", 0, UCHAR_MAX}, {"h", 0, USHRT_MAX},  {"l", 0, ULLONG_MAX},
        {"ll", 0, ULLONG_MAX}, {"j", 0, ULLONG_MAX}, {"z", 0, ULLONG_MAX}, {"t", 0, ULLONG_MAX}};
    static const char CONVERSIONS[] = "diuoxXcsfFeEgG%";

    std::string pattern;
    std::string expected;
    QVariantList args;
    const int parts = input.ConsumeIntegralInRange(1, 8);
    for (int part = 0; part < parts && input.remaining_bytes() > 0; ++part) {
        // Literal text: any byte but the terminator, with "%" written as "%%".
        const std::string literal = input.ConsumeRandomLengthString(16);
        for (const char ch : literal) {
            if (ch == '\0')
                continue;
            expected += ch;
            pattern += ch;
            if (ch == '%')
                pattern += '%';
        }
        const char conversion =
            CONVERSIONS[input.ConsumeIntegralInRange<size_t>(0, sizeof CONVERSIONS - 2)];
        if (conversion == '%') {
            pattern += "%%";
            expected += '%';
            continue;
        }
        const bool isSigned = conversion == 'd' || conversion == 'i';
        const bool isUnsigned = std::string("uoxX").find(conversion) != std::string::npos;
        const bool isFloating = std::string("fFeEgG").find(conversion) != std::string::npos;
        const Kind kind = isSigned            ? Kind::Signed
                          : isUnsigned        ? Kind::Unsigned
                          : isFloating        ? Kind::Floating
                          : conversion == 'c' ? Kind::Char
                                              : Kind::Text;

        std::string directive = "%";
        // Flags, repeated or not. "#" is defined for o, x, X and the floating conversions
        // only, "0" for the numeric ones.
        const int flagCount = input.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < flagCount; ++i) {
            const char flag = "-0+ #"[input.ConsumeIntegralInRange(0, 4)];
            const bool numeric = kind == Kind::Signed || kind == Kind::Unsigned || isFloating;
            if (flag == '0' && !numeric)
                continue;
            if (flag == '#' && !(isFloating || (isUnsigned && conversion != 'u')))
                continue;
            directive += flag;
        }
        std::vector<int> stars;
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 1:
            directive += std::to_string(input.ConsumeIntegralInRange(1, MAX_FIELD));
            break;
        case 2:
            directive += '*';
            stars.push_back(input.ConsumeIntegralInRange(-MAX_FIELD, MAX_FIELD));
            args.append(stars.back());
            break;
        default:
            break;
        }
        // A precision is undefined for %c.
        if (kind != Kind::Char) {
            switch (input.ConsumeIntegralInRange(0, 3)) {
            case 1:
                directive += '.';
                break;
            case 2:
                directive += '.' + std::to_string(input.ConsumeIntegralInRange(0, MAX_FIELD));
                break;
            case 3:
                directive += ".*";
                stars.push_back(input.ConsumeIntegralInRange(-MAX_FIELD, MAX_FIELD));
                args.append(stars.back());
                break;
            default:
                break;
            }
        }
        const char* length = "";
        long long integer = 0;
        unsigned long long unsignedValue = 0;
        double floating = 0;
        std::string text;
        switch (kind) {
        case Kind::Signed: {
            const Length& l = SIGNED_LENGTHS[input.ConsumeIntegralInRange<size_t>(0, 7)];
            length = l.text;
            integer =
                input.ConsumeIntegralInRange<long long>(l.low, static_cast<long long>(l.high));
            // Small values come as int, as the program passes them; large ones as qlonglong.
            if (integer >= INT_MIN && integer <= INT_MAX && input.ConsumeBool())
                args.append(static_cast<int>(integer));
            else
                args.append(static_cast<qlonglong>(integer));
            break;
        }
        case Kind::Unsigned: {
            const Length& l = UNSIGNED_LENGTHS[input.ConsumeIntegralInRange<size_t>(0, 7)];
            length = l.text;
            unsignedValue = input.ConsumeIntegralInRange<unsigned long long>(0, l.high);
            // An unsigned int may come as the negative int of the same bits, as "%u" of -1.
            if (l.high == UINT_MAX && unsignedValue > INT_MAX && input.ConsumeBool())
                args.append(static_cast<int>(static_cast<unsigned>(unsignedValue)));
            else if (unsignedValue <= UINT_MAX && input.ConsumeBool())
                args.append(static_cast<unsigned>(unsignedValue));
            else
                args.append(static_cast<qulonglong>(unsignedValue));
            break;
        }
        case Kind::Char:
            integer = input.ConsumeIntegralInRange(1, 255);
            args.append(static_cast<int>(integer));
            break;
        case Kind::Text:
            for (const char ch : input.ConsumeRandomLengthString(24))
                if (ch != '\0')
                    text += ch;
            args.append(QString::fromLatin1(text.data(), qsizetype(text.size())));
            break;
        case Kind::Floating:
            length = input.ConsumeBool() ? "" : (input.ConsumeBool() ? "l" : "L");
            floating = input.ConsumeBool()
                           ? input.ConsumeFloatingPoint<double>()
                           : static_cast<double>(input.ConsumeIntegral<int16_t>()) / 8.0;
            args.append(floating);
            break;
        }
        directive += length;
        directive += conversion;
        pattern += directive;
        expected += Printf(directive, stars, kind, length, integer, unsignedValue, floating, text);
    }

    const QString filled =
        CTextFormat::Format(QString::fromLatin1(pattern.data(), qsizetype(pattern.size())), args);
    const QString reference = QString::fromLatin1(expected.data(), qsizetype(expected.size()));
    if (filled != reference) {
        std::fprintf(stderr, "pattern \"%s\"\nprintf  \"%s\"\nfilled  \"%s\"\n", pattern.c_str(),
                     expected.c_str(), filled.toLatin1().constData());
        std::abort();
    }
}

// Fills the input's own text with arguments of any type.
void CheckArbitrary(FuzzedDataProvider& input)
{
    QVariantList args;
    qsizetype longestText = 0;
    const int count = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        switch (input.ConsumeIntegralInRange(0, 8)) {
        case 0:
            args.append(input.ConsumeIntegral<int>());
            break;
        case 1:
            args.append(input.ConsumeIntegral<unsigned>());
            break;
        case 2:
            args.append(input.ConsumeIntegral<qlonglong>());
            break;
        case 3:
            args.append(input.ConsumeIntegral<qulonglong>());
            break;
        case 4:
            args.append(input.ConsumeFloatingPoint<double>());
            break;
        case 5: {
            const QString text = QString::fromStdString(input.ConsumeRandomLengthString(32));
            longestText = std::max(longestText, text.size());
            args.append(text);
            break;
        }
        case 6:
            args.append(QChar(input.ConsumeIntegral<char16_t>()));
            break;
        case 7:
            args.append(input.ConsumeBool());
            break;
        default:
            args.append(QVariant());
            break;
        }
    }
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QString utf8 = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const QString utf16(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2));
    for (const QString& pattern : {utf8, utf16}) {
        const QString filled = CTextFormat::Format(pattern, args);
        // Each conversion gives at most its capped width and precision, the digits of a
        // number (a double's integral part has at most 309) or an argument's text.
        const qsizetype bound = pattern.size() * (2 * MAX_FIELD + 320 + longestText) + 1;
        if (filled.size() > bound)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzedDataProvider input(data + 1, size - 1);
    if (data[0] & 1)
        CheckAgainstPrintf(input);
    else
        CheckArbitrary(input);
    return 0;
}
