// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegText.h"

#include <QHash>

#include <algorithm>

namespace {

// Registry editors keep hexadecimal lines within 80 columns, ending each full line with "\".
constexpr int HEX_LINE_WIDTH = 77;

// ParseQuoted is the inverse: it undoes the escapes added here. The text C:\a "b" comes out as
// "C:\\a \"b\"". Line feeds would pass through unchanged, so FormatValue asks NeedsHexForm before
// it quotes a string value.
QString Quote(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// The quoted form cannot carry control characters, and a lone surrogate would not survive
// the file's UTF-8; such strings are written in the hexadecimal form, which keeps every unit.
bool NeedsHexForm(const QString& text)
{
    // Anything below 0x20 counts, so a tab or an embedded NUL forces the hexadecimal form just as
    // a line feed does. An empty string needs no hexadecimal form and is written as "".
    return !text.isValidUtf16() ||
           std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// The registry's string data: UTF-16LE with its terminating NUL.
QByteArray StringBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        // Low byte first: "A" (U+0041) gives 41 00, and with the terminator the value reads
        // hex(1):41,00,00,00. A surrogate pair is simply two units here, so a lone half goes
        // through unharmed.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    // DecodeString takes off exactly one NUL, so this one must be added even when the text ends in
    // a NUL of its own; otherwise that one would be lost on import.
    bytes.append(2, '\0');
    return bytes;
}

// Returns prefix and bytes as one or more lines, without a final line feed. No bytes at all gives
// the bare prefix, such as "DATA"=hex:, which ParseBytes reads back as empty data.
QString HexValue(const QString& prefix, const QByteArray& bytes)
{
    QString out;
    QString line = prefix;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The cast matters where char is signed: byte ff would otherwise be formatted as a
        // negative number instead of two digits.
        QString token = QStringLiteral("%1").arg(uint8_t(bytes[i]), 2, 16, QLatin1Char('0'));
        // The comma belongs to the byte before it, so a wrapped line ends in ",\" and the next one
        // starts with a digit. The last byte has none, because ParseBytes refuses an empty item.
        if (i + 1 < bytes.size())
            token += QLatin1Char(',');
        // The first byte stays on the prefix line however long the value name is. A continuation
        // line holds 2 spaces and 25 tokens of 3 characters, 77 in all, and the backslash makes it
        // 78.
        if (i > 0 && line.size() + token.size() > HEX_LINE_WIDTH) {
            out += line + QLatin1String("\\\n");
            line = QStringLiteral("  ");
        }
        line += token;
    }
    return out + line;
}

// Gives the text of one value without its final line feed, which Format adds. An empty name stands
// for the key's default value, written as an unquoted @, so it cannot be confused with a quoted
// name.
QString FormatValue(const QString& name, const RegValue& value)
{
    const QString prefix = (name.isEmpty() ? QStringLiteral("@") : Quote(name)) + QLatin1Char('=');
    switch (value.type) {
    case RegType::REG_DWORD:
        // Padded to eight lower-case digits: 255 becomes dword:000000ff. Parse also takes shorter
        // forms.
        return prefix + QStringLiteral("dword:%1").arg(value.dword, 8, 16, QLatin1Char('0'));
    case RegType::REG_SZ:
        // Parse splits the text into lines before it looks at quotes, so a line feed inside a
        // quoted string would cut the value in two.
        if (NeedsHexForm(value.text))
            return HexValue(prefix + QLatin1String("hex(1):"), StringBytes(value.text));
        return prefix + Quote(value.text);
    case RegType::REG_EXPAND_SZ:
        // There is no quoted form for this type: Parse turns quoted text into REG_SZ, so even a
        // plain expandable string goes out as hex(2) to keep its type.
        return HexValue(prefix + QLatin1String("hex(2):"), StringBytes(value.text));
    case RegType::REG_BINARY:
        return HexValue(prefix + QLatin1String("hex:"), value.bytes);
    }
    return QString();
}

// Tree order: a key comes right before the keys below it, siblings by folded name.
bool KeyLess(const QString& a, const QString& b)
{
    // Comparing part by part keeps a key next to its subkeys. As whole strings, "A B" would sort
    // between "A" and "A\C", because a space comes before a backslash; as lists the order is "A",
    // "A\C", "A B". The empty root key becomes a list of one empty part and sorts first.
    const QStringList left = a.toCaseFolded().split(QLatin1Char('\\'));
    const QStringList right = b.toCaseFolded().split(QLatin1Char('\\'));
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// Checks the text before toUInt converts it, so signs, inner spaces and a 0x prefix are refused.
// The upper limit also rules out overflow: 8 digits fit a uint32_t and 2 fit a byte. A minimum of
// 1 refuses the empty text.
bool IsHexDigits(const QString& text, int minDigits, int maxDigits)
{
    if (text.size() < minDigits || text.size() > maxDigits)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    });
}

// One parse failure; the parser turns it into "line N: message".
struct ParseError
{
    // Holds no line number: the helpers that throw it see only a fragment of the text, and Parse
    // adds the number from lineStart.
    QString message;
};

// Reads a quoted text that starts at line[pos] (the opening quote); on return pos is just
// past the closing quote. Only \\ and \" are escapes.
QString ParseQuoted(const QString& line, qsizetype& pos)
{
    QString text;
    // Steps over the opening quote without testing it, so the caller must have checked that it is
    // there.
    ++pos;
    while (pos < line.size()) {
        // The position moves before the character is examined, which is what leaves pos just past
        // the closing quote on return. For "a\"b"=1 the result is a"b and pos stands on the equals
        // sign.
        const QChar c = line[pos++];
        if (c == QLatin1Char('"'))
            return text;
        if (c == QLatin1Char('\\')) {
            // A backslash as the last character has nothing to escape, so it falls out to the "not
            // closed" error instead of reading beyond the line.
            if (pos >= line.size())
                break;
            const QChar escaped = line[pos++];
            if (escaped != QLatin1Char('\\') && escaped != QLatin1Char('"'))
                throw ParseError{QStringLiteral("unknown escape \"\\%1\" in a quoted text (only "
                                                "\\\\ and \\\" are allowed)")
                                     .arg(escaped)};
            // Added here, past the quote test above, so that an escaped quote does not end the
            // text.
            text += escaped;
            continue;
        }
        text += c;
    }
    throw ParseError{QStringLiteral("a quoted text is not closed")};
}

// Takes the list after the colon, with continuation lines already joined. Blanks around each byte
// are allowed and a single digit is enough: "1, ff" gives 01 ff. A trailing comma leaves an empty
// item and is refused.
QByteArray ParseBytes(const QString& list)
{
    QByteArray bytes;
    const QString trimmed = list.trimmed();
    // Splitting an empty string yields one empty part, which would be refused as a byte, so empty
    // data is answered before the split.
    if (trimmed.isEmpty())
        return bytes;
    for (const QString& part : trimmed.split(QLatin1Char(','))) {
        const QString token = part.trimmed();
        if (!IsHexDigits(token, 1, 2))
            throw ParseError{QStringLiteral("\"%1\" is not a byte (one or two hexadecimal "
                                            "digits, separated by commas)")
                                 .arg(token)};
        bytes.append(char(token.toUInt(nullptr, 16)));
    }
    return bytes;
}

// Reverses StringBytes. An odd count is refused because the last unit would be half missing; no
// bytes at all give an empty string.
QString DecodeString(const QByteArray& bytes)
{
    if (bytes.size() % 2 != 0)
        throw ParseError{QStringLiteral("string data must have an even number of bytes")};
    QString text;
    text.reserve(bytes.size() / 2);
    // Bytes 41 00 combine to 0x0041. Going through uint8_t keeps a byte of 80 or more from
    // spreading its sign into the other half.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    // Data without a terminator is accepted as it is, and only one NUL is removed, so NULs that
    // belong to the text remain.
    if (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

// Builds the typed value from the number in hex(type): and its raw bytes. Plain hex: arrives here
// as REG_BINARY, and a dword may come as bytes too.
RegValue HexToValue(uint32_t type, const QByteArray& bytes)
{
    switch (type) {
    case uint32_t(RegType::REG_SZ):
    case uint32_t(RegType::REG_EXPAND_SZ):
        return RegValue::String(DecodeString(bytes), RegType(type));
    case uint32_t(RegType::REG_BINARY):
        return RegValue::Binary(bytes);
    case uint32_t(RegType::REG_DWORD):
        if (bytes.size() != 4)
            throw ParseError{QStringLiteral("hex(4) needs exactly 4 bytes")};
        // Lowest byte first: 20 00 00 00 is 0x20, that is 32. Each byte is widened to uint32_t
        // before the shift so that the top one is not shifted into the sign bit of an int.
        return RegValue::Dword(uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 |
                               uint32_t(uint8_t(bytes[2])) << 16 |
                               uint32_t(uint8_t(bytes[3])) << 24);
    default:
        throw ParseError{QStringLiteral("values of type hex(%1) are not kept by this store "
                                        "(only strings, expandable strings, binary data and "
                                        "dwords)")
                             .arg(type, 0, 16)};
    }
}

// The key of a "[...]" line without the root, or throws.
QString ParseKeyPath(const QString& path)
{
    const qsizetype slash = path.indexOf(QLatin1Char('\\'));
    const QString root = slash < 0 ? path : path.left(slash);
    // The whole first part is compared, in any letter case, so a longer name that merely begins
    // with ROOT is refused.
    if (root.compare(QLatin1String(CRegText::ROOT), Qt::CaseInsensitive) != 0)
        throw ParseError{QStringLiteral("only keys of %1 can be imported, not \"%2\"")
                             .arg(QLatin1String(CRegText::ROOT), root)};
    // The root alone is a valid section and gives the empty key; Parse refuses it only for
    // deletion.
    if (slash < 0)
        return QString();
    const QString key = path.mid(slash + 1);
    const QStringList parts = key.split(QLatin1Char('\\'));
    // Catches doubled and trailing backslashes, including a bare root followed by one.
    if (std::any_of(parts.begin(), parts.end(), [](const QString& p) { return p.isEmpty(); }))
        throw ParseError{QStringLiteral("the key path \"%1\" has an empty part").arg(path)};
    return key;
}

// The store compares keys without regard to case, so "Software\OLVAN APP\Tavrel\SETTINGS" and
// "Software\OLVAN App\Tavrel\DefaultEndAction" lie under one key "OLVAN APP". The text names
// every part of a path the same way in all sections: of the spellings in use for a part, the
// one that sorts first, as the store itself picks one spelling for a whole key.
QHash<QString, QString> PartSpellings(const QStringList& keys)
{
    QHash<QString, QString> spellings;  // folded path up to a part -> that path as spelt
    for (const QString& key : keys) {
        // Visits each prefix of the key in turn: A\B\C is entered as A, A\B and A\B\C. The search
        // resumes at end + 1, so -1 makes the first one start at 0.
        qsizetype end = -1;
        do {
            end = key.indexOf(QLatin1Char('\\'), end + 1);
            const QString path = end < 0 ? key : key.left(end);
            // Looking up a new path inserts an empty string, which the test below takes as "no
            // spelling yet".
            QString& spelling = spellings[path.toCaseFolded()];
            // QString compares by code unit, where capitals come before small letters, so "OLVAN
            // APP" wins over "OLVAN App" whatever the order of the keys.
            if (spelling.isEmpty() || path < spelling)
                spelling = path;
        } while (end >= 0);
    }
    return spellings;
}

QString SpellKey(const QString& key, const QHash<QString, QString>& spellings)
{
    QStringList parts;
    qsizetype end = -1;
    do {
        end = key.indexOf(QLatin1Char('\\'), end + 1);
        const QString path = end < 0 ? key : key.left(end);
        const QString spelt = spellings.value(path.toCaseFolded(), path);
        // Only the last part of the chosen path is used, as the earlier parts were added in
        // earlier rounds. For the first part lastIndexOf gives -1, and mid(0) takes the whole
        // text.
        parts.append(spelt.mid(spelt.lastIndexOf(QLatin1Char('\\')) + 1));
    } while (end >= 0);
    return parts.join(QLatin1Char('\\'));
}

}  // namespace

QString CRegText::Format(const CRegistryStore& store)
{
    QStringList keys = store.Keys();
    std::sort(keys.begin(), keys.end(), KeyLess);
    const QHash<QString, QString> spellings = PartSpellings(keys);
    QString out = QLatin1String(HEADER) + QLatin1Char('\n');
    for (const QString& key : keys) {
        out += QLatin1Char('\n');
        out += QLatin1Char('[') + QLatin1String(ROOT);
        // Values of the empty key go under the bare root, which ParseKeyPath turns back into the
        // empty key.
        if (!key.isEmpty())
            out += QLatin1Char('\\') + SpellKey(key, spellings);
        out += QLatin1String("]\n");
        // The store is asked with the key as it listed it; the common spelling from SpellKey is
        // for the text only.
        QStringList names = store.ValueNames(key);
        // Sorted without letter case. The default value's empty name sorts first, so its @ line
        // opens the section.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.toCaseFolded() < b.toCaseFolded();
        });
        for (const QString& name : names) {
            // A value deleted by another process between the listing and the read is skipped.
            if (const std::optional<RegValue> value = store.Read(key, name))
                out += FormatValue(name, *value) + QLatin1Char('\n');
        }
    }
    return out;
}

std::optional<std::vector<RegChange>> CRegText::Parse(const QString& text, QString* error)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A byte order mark is not white space, so trimmed() would leave it in place and the header
    // comparison would fail.
    if (!lines.isEmpty() && lines[0].startsWith(QChar(0xFEFF)))
        lines[0].remove(0, 1);

    std::vector<RegChange> changes;
    bool haveHeader = false;
    std::optional<QString> key;  // the key of the current section; none in a deleted one
    qsizetype index = 0;
    qsizetype lineStart = 0;  // the first line of the entry being read, for error messages
    // Stamps each change with the line its entry began on, counted from 1, so a value continued
    // over several lines is reported at its name.
    auto push = [&](RegChange change) {
        change.line = int(lineStart + 1);
        changes.push_back(std::move(change));
    };
    try {
        for (; index < lines.size(); ++index) {
            lineStart = index;
            const QString line = lines[index].trimmed();
            if (!haveHeader) {
                if (line.isEmpty())
                    continue;
                if (line != QLatin1String(HEADER) && line != QLatin1String("REGEDIT4"))
                    throw ParseError{QStringLiteral("the text must begin with \"%1\"")
                                         .arg(QLatin1String(HEADER))};
                haveHeader = true;
                continue;
            }
            // Comments are recognised only as whole lines and only after the header; a semicolon
            // line before it is refused.
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;

            if (line.startsWith(QLatin1Char('['))) {
                if (!line.endsWith(QLatin1Char(']')))
                    throw ParseError{QStringLiteral("a key line must end with \"]\"")};
                QString path = line.mid(1, line.size() - 2).trimmed();
                if (path.startsWith(QLatin1Char('-'))) {
                    const QString deleted = ParseKeyPath(path.mid(1));
                    if (deleted.isEmpty())
                        throw ParseError{QStringLiteral("the root key cannot be deleted")};
                    push({RegChange::DELETE_KEY, deleted, QString(), RegValue()});
                    // With no current key, a value line after a deleted section is refused until
                    // the next key line.
                    key.reset();
                } else {
                    // A key line by itself adds no change, so an empty section has no effect on
                    // the store. The root gives a set but empty key, which differs from having
                    // none.
                    key = ParseKeyPath(path);
                }
                continue;
            }

            if (!line.startsWith(QLatin1Char('"')) && !line.startsWith(QLatin1Char('@')))
                throw ParseError{QStringLiteral("expected a [key] line or a \"name\"=value line")};
            if (!key)
                throw ParseError{QStringLiteral("a value line must follow a [key] line")};

            qsizetype pos = 0;
            QString name;
            if (line.startsWith(QLatin1Char('@')))
                pos = 1;
            else
                name = ParseQuoted(line, pos);
            while (pos < line.size() && line[pos].isSpace())
                ++pos;
            if (pos >= line.size() || line[pos] != QLatin1Char('='))
                throw ParseError{QStringLiteral("expected \"=\" after the value name")};
            QString rest = line.mid(pos + 1).trimmed();

            // Only an unquoted minus deletes; "-" in quotes still has its quotes here and is
            // written as a string.
            if (rest == QLatin1String("-")) {
                push({RegChange::DELETE_VALUE, *key, name, RegValue()});
                continue;
            }
            if (rest.startsWith(QLatin1Char('"'))) {
                qsizetype end = 0;
                const QString value = ParseQuoted(rest, end);
                // Only blanks may follow the closing quote, so a comment after a value is an
                // error.
                if (!rest.mid(end).trimmed().isEmpty())
                    throw ParseError{QStringLiteral("unexpected text after the closing quote")};
                push({RegChange::WRITE_VALUE, *key, name, RegValue::String(value)});
                continue;
            }
            if (rest.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
                const QString digits = rest.mid(6).trimmed();
                if (!IsHexDigits(digits, 1, 8))
                    throw ParseError{
                        QStringLiteral("a dword needs 1 to 8 hexadecimal digits, not \"%1\"")
                            .arg(digits)};
                push({RegChange::WRITE_VALUE, *key, name,
                      RegValue::Dword(digits.toUInt(nullptr, 16))});
                continue;
            }
            if (rest.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
                uint32_t type = uint32_t(RegType::REG_BINARY);
                qsizetype colon = rest.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    throw ParseError{QStringLiteral("expected \":\" after hex")};
                // Takes what stands between hex and the colon: hex(2): gives "(2)" and then the
                // number 2. Without a matching pair of parentheses the number stays empty and
                // fails the digit check.
                const QString form = rest.left(colon).mid(3).trimmed();
                if (!form.isEmpty()) {
                    const QString number =
                        form.startsWith(QLatin1Char('(')) && form.endsWith(QLatin1Char(')'))
                            ? form.mid(1, form.size() - 2).trimmed()
                            : QString();
                    if (!IsHexDigits(number, 1, 8))
                        throw ParseError{
                            QStringLiteral("\"hex%1:\" is not hex: or hex(type):").arg(form)};
                    // The number in parentheses is hexadecimal, so hex(b) is type 11, which
                    // HexToValue then refuses.
                    type = number.toUInt(nullptr, 16);
                }
                // Long data continues on the next lines after a closing "\".
                QString list = rest.mid(colon + 1).trimmed();
                // Moving index here keeps the outer loop from reading the joined lines again,
                // while lineStart stays at the first one. "01,\" followed by "  02" becomes
                // "01,02"; a blank line ends the data and leaves a trailing comma, which
                // ParseBytes refuses.
                while (list.endsWith(QLatin1Char('\\'))) {
                    if (index + 1 >= lines.size())
                        throw ParseError{QStringLiteral("the data continues past the end")};
                    list.chop(1);
                    list += lines[++index].trimmed();
                }
                push({RegChange::WRITE_VALUE, *key, name, HexToValue(type, ParseBytes(list))});
                continue;
            }
            throw ParseError{QStringLiteral("unrecognised value \"%1\" (expected \"text\", "
                                            "dword:, hex:, hex(type): or -)")
                                 .arg(rest)};
        }
        lineStart = 0;
        if (!haveHeader)
            throw ParseError{
                QStringLiteral("the text must begin with \"%1\"").arg(QLatin1String(HEADER))};
    } catch (const ParseError& failure) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineStart + 1).arg(failure.message);
        // Changes collected before the error are dropped with the vector, so the caller gets all
        // of them or none.
        return std::nullopt;
    }
    // A text with only a header succeeds with an empty list.
    return changes;
}
