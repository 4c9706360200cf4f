// SPDX-License-Identifier: GPL-3.0-or-later
// Expands arbitrary formats with arbitrary count values, elapsed times and repeat counts, and
// checks the result against the plain definition of the language: every keyword replaced
// in turn, in table order, over the whole text. Keyword test and help brief run on the same
// text and must not fault.
#include "settings/DisplayFormat.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// What "%lld" and "%02lld" give.
QString Number(int64_t value, bool zeroPad)
{
    const QString digits = QString::number(value);
    return zeroPad ? digits.rightJustified(2, u'0') : digits;
}

// The unit keywords in table order, read once.
const QStringList& UnitKeywords()
{
    static const QStringList keywords = [] {
        QStringList list;
        for (int i = 0; i < GetFormatKeywordCount(); ++i) {
            QString key;
            GetFormatKeyword(i, key);
            list << key;
        }
        return list;
    }();
    return keywords;
}

// The language as defined: 24 unit keywords in table order, then the six repeat keywords,
// each replaced everywhere in the result of the step before. A text without "%" has none.
QString Reference(QString text, uint32_t value, int32_t elapsedMs, int32_t repeat)
{
    if (!text.contains(u'%'))
        return text;
    for (const QString& key : UnitKeywords()) {
        if (!text.contains(key))
            continue;
        const bool zeroPad = key.contains(u'0');
        const bool total = key.contains(u'T');
        const uint32_t v = key.contains(u'E') ? static_cast<uint32_t>(elapsedMs) : value;
        uint32_t n;
        if (key.contains(u'H'))
            n = v / 3600000u;
        else if (key.contains(u'M'))
            n = total ? v / 60000u : (v % 3600000u) / 60000u;
        else
            n = total ? v / 1000u : (v % 60000u) / 1000u;
        text.replace(key, Number(n, zeroPad));
    }
    const struct
    {
        const char* key;
        int add;
        bool zeroPad;
    } repeats[] = {{"%R%", 0, false},  {"%R0%", 0, false}, {"%0R%", 0, true},
                   {"%0R0%", 0, true}, {"%R1%", 1, false}, {"%0R1%", 1, true}};
    for (const auto& r : repeats)
        text.replace(QLatin1String(r.key), Number(int64_t{repeat} + r.add, r.zeroPad));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t value = 0;
    int32_t elapsed = 0;
    int32_t repeat = 0;
    if (size >= 12) {
        std::memcpy(&value, data, 4);
        std::memcpy(&elapsed, data + 4, 4);
        std::memcpy(&repeat, data + 8, 4);
        data += 12;
        size -= 12;
    }
    // The UTF-8 reading and the raw UTF-16 reading of the bytes, so that any code unit,
    // lone surrogates included, reaches the expansion.
    const QString utf8 =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString utf16(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    QString output;
    for (const QString& format : {utf8, utf16}) {
        ExpandDisplayFormat(output, format, value, elapsed, repeat);
        if (output != Reference(format, value, elapsed, repeat))
            std::abort();
        // Expanding into the string that holds the format gives the same.
        QString same = format;
        ExpandDisplayFormat(same, same, value, elapsed, repeat);
        if (same != output)
            std::abort();
        FormatHasKeyword(format, static_cast<uint32_t>(value));
        QString brief;
        BuildKeywordHelpBrief(format, brief);
        if (brief.isEmpty())
            std::abort();  // the brief always has its heading
    }
    return 0;
}
