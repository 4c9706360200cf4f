// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resource/TextFormat.h"

#include <QMetaType>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// A hostile text such as "%999999999d" must not make the program allocate gigabytes.
constexpr int MAX_FIELD = 512;

struct Directive
{
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    int width = 0;
    std::optional<int> precision;
};

class ArgReader
{
public:
    explicit ArgReader(const QVariantList& args) : m_args(args) {}

    std::optional<QVariant> Next()
    {
        if (m_next >= m_args.size())
            return std::nullopt;
        return m_args.at(m_next++);
    }

private:
    const QVariantList& m_args;
    qsizetype m_next = 0;
};

bool IsUnsignedType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The value as the unsigned number the platform's printf would print: a negative 32-bit
// integer reads as its two's complement, as "%u" of -1 gives 4294967295.
quint64 UnsignedOf(const QVariant& value)
{
    if (IsUnsignedType(value))
        return value.toULongLong();
    const qlonglong signedValue = value.toLongLong();
    if (signedValue < 0 && signedValue >= qlonglong(INT32_MIN))
        return quint32(qint32(signedValue));
    return quint64(signedValue);
}

// The magnitude of a width or precision from the arguments, capped. The smallest qlonglong
// has no magnitude of its type, so the cap is applied before the sign is dropped.
int ClampField(qlonglong value)
{
    return int(value < 0 ? -std::max<qlonglong>(value, -MAX_FIELD)
                         : std::min<qlonglong>(value, MAX_FIELD));
}

// Reads digits, or "*" from the arguments, at pattern[pos]; the result is capped.
std::optional<int> ReadCount(const QString& pattern, qsizetype& pos, ArgReader& args,
                             bool* negative)
{
    if (pos < pattern.size() && pattern.at(pos) == QLatin1Char('*')) {
        ++pos;
        const qlonglong value = args.Next().value_or(QVariant(0)).toLongLong();
        if (negative)
            *negative = value < 0;
        return ClampField(value);
    }
    if (pos >= pattern.size() || !pattern.at(pos).isDigit())
        return std::nullopt;
    qlonglong value = 0;
    while (pos < pattern.size() && pattern.at(pos).isDigit()) {
        value = std::min<qlonglong>(value * 10 + pattern.at(pos).digitValue(), MAX_FIELD);
        ++pos;
    }
    return int(value);
}

void SkipLength(const QString& pattern, qsizetype& pos)
{
    static const char* const MODIFIERS[] = {"I64", "I32", "hh", "ll", "h", "l",
                                            "L",   "q",   "j",  "z",  "t", "w"};
    for (const char* modifier : MODIFIERS) {
        const QLatin1String text(modifier);
        if (QStringView(pattern).mid(pos).startsWith(text)) {
            pos += text.size();
            return;
        }
    }
}

// Puts sign or prefix and digits together and pads them to the width.
QString Pad(const Directive& directive, const QString& prefix, QString body, bool numeric)
{
    const int length = int(prefix.size() + body.size());
    if (directive.width <= length)
        return prefix + body;
    const int fill = directive.width - length;
    if (directive.left)
        return prefix + body + QString(fill, QLatin1Char(' '));
    // A precision on an integer turns zero padding off, as in printf.
    if (numeric && directive.zero)
        return prefix + QString(fill, QLatin1Char('0')) + body;
    return QString(fill, QLatin1Char(' ')) + prefix + body;
}

QString SignOf(bool negative, const Directive& directive)
{
    if (negative)
        return QStringLiteral("-");
    if (directive.plus)
        return QStringLiteral("+");
    if (directive.space)
        return QStringLiteral(" ");
    return QString();
}

QString Integer(const Directive& directive, QChar conversion, const QVariant& value)
{
    QString digits;
    QString prefix;
    const char c = conversion.toLatin1();
    if (c == 'd' || c == 'i') {
        const qlonglong number = value.toLongLong();
        const quint64 magnitude = number < 0 ? quint64(0) - quint64(number) : quint64(number);
        digits = QString::number(magnitude);
        prefix = SignOf(number < 0, directive);
    } else {
        const quint64 number = UnsignedOf(value);
        const int base = c == 'o' ? 8 : (c == 'u' ? 10 : 16);
        digits = QString::number(number, base);
        if (c == 'X')
            digits = digits.toUpper();
        if (directive.alternate && number != 0 && c != 'o' && c != 'u')
            prefix = c == 'x' ? QStringLiteral("0x") : QStringLiteral("0X");
    }
    if (directive.precision) {
        if (*directive.precision == 0 && digits == QLatin1String("0"))
            digits.clear();
        if (digits.size() < *directive.precision)
            digits.prepend(QString(*directive.precision - digits.size(), QLatin1Char('0')));
    }
    // "#" with "o" raises the precision just enough that the first digit is a 0: it adds
    // nothing when the precision gave one already, and keeps the 0 that a precision of 0
    // removed from a zero.
    if (directive.alternate && c == 'o' && !digits.startsWith(QLatin1Char('0')))
        digits.prepend(QLatin1Char('0'));
    Directive padding = directive;
    padding.zero = directive.zero && !directive.precision;
    return Pad(padding, prefix, digits, true);
}

// The digits of a finite magnitude in the style of "f", "e" or "g", as the C library writes
// them in the "C" locale: the texts' numbers do not change with the user's locale.
QString FloatingDigits(double magnitude, char style, int precision, bool alternate)
{
    // The longest result is a fixed "%.512f" of the largest double: 309 digits, a point and
    // the capped precision.
    char buffer[2 * MAX_FIELD + 400];
    const auto write = [&](std::chars_format format, int digits) {
        const std::to_chars_result result =
            std::to_chars(buffer, buffer + sizeof buffer, magnitude, format, digits);
        return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
    };
    std::string text;
    if (style == 'f') {
        text = write(std::chars_format::fixed, precision);
    } else if (style == 'e') {
        text = write(std::chars_format::scientific, precision);
    } else {
        // "g" counts significant digits, and a precision of 0 means 1.
        const int significant = std::max(precision, 1);
        if (!alternate) {
            text = write(std::chars_format::general, significant);
        } else {
            // "#" keeps the trailing zeros that "g" otherwise removes: the style "g" picks,
            // written out in full.
            const std::string scientific = write(std::chars_format::scientific, significant - 1);
            const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
            text = exponent < significant && exponent >= -4
                       ? write(std::chars_format::fixed, significant - 1 - exponent)
                       : scientific;
        }
    }
    // "#" always writes the decimal point.
    if (alternate && text.find('.') == std::string::npos)
        text.insert(std::min(text.find('e'), text.size()), 1, '.');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString Floating(const Directive& directive, QChar conversion, const QVariant& value)
{
    const double number = value.toDouble();
    // The sign of a negative zero and of a negative NaN is written, as the C library does.
    const QString sign = SignOf(std::signbit(number), directive);
    const char style = conversion.toLower().toLatin1();
    if (!std::isfinite(number)) {
        QString text = std::isnan(number) ? QStringLiteral("nan") : QStringLiteral("inf");
        if (conversion.isUpper())
            text = text.toUpper();
        // Zero padding would make no number of these; they are padded with spaces.
        return Pad(directive, sign, text, false);
    }
    QString digits = FloatingDigits(std::abs(number), style, directive.precision.value_or(6),
                                    directive.alternate);
    if (conversion.isUpper())
        digits = digits.toUpper();
    return Pad(directive, sign, digits, true);
}

QString Text(const Directive& directive, QChar conversion, const QVariant& value)
{
    QString text;
    if (conversion == QLatin1Char('c')) {
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QChar)
            text = value.toString().left(1);
        else
            text = QChar(char16_t(value.toUInt()));
    } else {
        text = value.toString();
        if (directive.precision)
            text.truncate(*directive.precision);
    }
    return Pad(directive, QString(), text, false);
}

}  // namespace

QString CTextFormat::Format(const QString& pattern, const QVariantList& args)
{
    ArgReader reader(args);
    QString out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar ch = pattern.at(i);
        if (ch != QLatin1Char('%')) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype pos = i + 1;
        if (pos < n && pattern.at(pos) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i = pos + 1;
            continue;
        }
        Directive directive;
        for (; pos < n; ++pos) {
            const QChar flag = pattern.at(pos);
            if (flag == QLatin1Char('-'))
                directive.left = true;
            else if (flag == QLatin1Char('0'))
                directive.zero = true;
            else if (flag == QLatin1Char('+'))
                directive.plus = true;
            else if (flag == QLatin1Char(' '))
                directive.space = true;
            else if (flag == QLatin1Char('#'))
                directive.alternate = true;
            else
                break;
        }
        bool negativeWidth = false;
        directive.width = ReadCount(pattern, pos, reader, &negativeWidth).value_or(0);
        directive.left = directive.left || negativeWidth;
        if (pos < n && pattern.at(pos) == QLatin1Char('.')) {
            ++pos;
            bool negativePrecision = false;
            directive.precision = ReadCount(pattern, pos, reader, &negativePrecision).value_or(0);
            // A negative precision from the arguments counts as none at all.
            if (negativePrecision)
                directive.precision.reset();
        }
        SkipLength(pattern, pos);
        if (pos >= n) {
            // A text that ends inside a conversion keeps its tail as written.
            out += QStringView(pattern).mid(i);
            break;
        }
        const QChar conversion = pattern.at(pos);
        const char c = conversion.toLatin1();
        const bool integer = c != 0 && std::strchr("diuoxX", c) != nullptr;
        const bool floating = c != 0 && std::strchr("fFeEgG", c) != nullptr;
        const bool text = c == 's' || c == 'S' || c == 'c';
        if (!integer && !floating && !text) {
            out += QStringView(pattern).mid(i, pos - i + 1);
            i = pos + 1;
            continue;
        }
        if (const std::optional<QVariant> value = reader.Next()) {
            if (integer)
                out += Integer(directive, conversion, *value);
            else if (floating)
                out += Floating(directive, conversion, *value);
            else
                out += Text(directive, conversion, *value);
        }
        i = pos + 1;
    }
    return out;
}
