#include "platform/resource/TextFormat.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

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

int ClampField(qlonglong value)
{
    return int(std::min<qlonglong>(std::llabs(value), MAX_FIELD));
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
        if (directive.alternate && number != 0) {
            if (c == 'o')
                prefix = QStringLiteral("0");
            else if (c == 'x')
                prefix = QStringLiteral("0x");
            else if (c == 'X')
                prefix = QStringLiteral("0X");
        }
    }
    if (directive.precision) {
        if (*directive.precision == 0 && digits == QLatin1String("0"))
            digits.clear();
        if (digits.size() < *directive.precision)
            digits.prepend(QString(*directive.precision - digits.size(), QLatin1Char('0')));
    }
    Directive padding = directive;
    padding.zero = directive.zero && !directive.precision;
    return Pad(padding, prefix, digits, true);
}

QString Floating(const Directive& directive, QChar conversion, const QVariant& value)
{
    const double number = value.toDouble();
    const char format = conversion.toLower().toLatin1();
    QString digits = QString::number(std::abs(number), format, directive.precision.value_or(6));
    if (conversion.isUpper())
        digits = digits.toUpper();
    return Pad(directive, SignOf(std::signbit(number) && number != 0, directive), digits, true);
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
            directive.precision = ReadCount(pattern, pos, reader, nullptr).value_or(0);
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
