// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DisplayFormat.h"

#include "count/TimerEngine.h"
#include "platform/resource/ResourceModule.h"
#include "res/ResourceIds.h"

#include <QVarLengthArray>

#include <array>
#include <cstring>
#include <string_view>

namespace {

struct UnitKeyword
{
    int32_t zeroPad;
    int32_t elapsed;
    int32_t total;
    char16_t unit;
};

// The unit keywords: unit by unit, and within a unit the zero-pad flag as the most and the
// total flag as the least significant bit. The final row with unit 0 ends the table.
constexpr UnitKeyword UNIT_KEYWORDS[] = {
    {0, 0, 0, u'H'}, {0, 0, 1, u'H'}, {0, 1, 0, u'H'}, {0, 1, 1, u'H'}, {1, 0, 0, u'H'},
    {1, 0, 1, u'H'}, {1, 1, 0, u'H'}, {1, 1, 1, u'H'}, {0, 0, 0, u'M'}, {0, 0, 1, u'M'},
    {0, 1, 0, u'M'}, {0, 1, 1, u'M'}, {1, 0, 0, u'M'}, {1, 0, 1, u'M'}, {1, 1, 0, u'M'},
    {1, 1, 1, u'M'}, {0, 0, 0, u'S'}, {0, 0, 1, u'S'}, {0, 1, 0, u'S'}, {0, 1, 1, u'S'},
    {1, 0, 0, u'S'}, {1, 0, 1, u'S'}, {1, 1, 0, u'S'}, {1, 1, 1, u'S'}, {0, 0, 0, 0},
};
constexpr int UNIT_KEYWORD_COUNT = 24;

// A keyword's text: "%", then 0, E, T as flagged, the unit letter, "%".
struct KeywordText
{
    char16_t text[8] = {};
    int length = 0;
    constexpr std::u16string_view View() const { return {text, static_cast<size_t>(length)}; }
};

constexpr KeywordText BuildKeywordText(const UnitKeyword& row)
{
    KeywordText k;
    k.text[k.length++] = u'%';
    if (row.zeroPad)
        k.text[k.length++] = u'0';
    if (row.elapsed)
        k.text[k.length++] = u'E';
    if (row.total)
        k.text[k.length++] = u'T';
    k.text[k.length++] = row.unit;
    k.text[k.length++] = u'%';
    return k;
}

constexpr std::array<KeywordText, UNIT_KEYWORD_COUNT> BuildKeywordTexts()
{
    std::array<KeywordText, UNIT_KEYWORD_COUNT> texts{};
    for (int i = 0; i < UNIT_KEYWORD_COUNT; ++i)
        texts[i] = BuildKeywordText(UNIT_KEYWORDS[i]);
    return texts;
}

constexpr std::array<KeywordText, UNIT_KEYWORD_COUNT> KEYWORD_TEXTS = BuildKeywordTexts();

static_assert(KEYWORD_TEXTS[0].View() == u"%H%");
static_assert(KEYWORD_TEXTS[13].View() == u"%0TM%");
static_assert(KEYWORD_TEXTS[23].View() == u"%0ETS%");

uint32_t KeywordClasses(const UnitKeyword& row)
{
    uint32_t classes = 0;
    if (row.zeroPad)
        classes |= KEYWORD_ZERO_PAD;
    if (row.elapsed)
        classes |= KEYWORD_ELAPSED;
    if (row.total)
        classes |= KEYWORD_TOTAL;
    if (row.unit == u'H')
        classes |= KEYWORD_HOURS;
    else if (row.unit == u'M')
        classes |= KEYWORD_MINUTES;
    else if (row.unit == u'S')
        classes |= KEYWORD_SECONDS;
    return classes;
}

// The number a unit keyword stands for; unsigned divisions that drop the remainder.
uint32_t UnitNumber(const UnitKeyword& row, uint32_t v)
{
    switch (row.unit) {
    case u'H':
        return v / 3600000u;
    case u'M':
        return row.total ? v / 60000u : (v % 3600000u) / 60000u;
    default:
        return row.total ? v / 1000u : (v % 60000u) / 1000u;
    }
}

// A number as "%d", or as "%02d" with zeroPad: at least two digits, never cut.
struct NumberText
{
    char16_t text[24];
    int length = 0;
    std::u16string_view View() const { return {text, static_cast<size_t>(length)}; }
};

NumberText RenderNumber(int64_t value, bool zeroPad)
{
    NumberText out;
    char16_t digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Work on the unsigned magnitude so that the smallest value has one too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        out.text[out.length++] = u'-';
    else if (zeroPad && n < 2)
        out.text[out.length++] = u'0';
    while (n > 0)
        out.text[out.length++] = digits[--n];
    return out;
}

// The text being expanded. Formats are short, so both buffers normally live on the stack.
using Buffer = QVarLengthArray<char16_t, 256>;

std::u16string_view View(const Buffer& buffer)
{
    return {buffer.data(), static_cast<size_t>(buffer.size())};
}

// Replaces every occurrence of key in *current, from left to right and without overlap, by
// replacement, writing into *spare and swapping the two. The caller has found key already.
void ReplaceAll(Buffer*& current, Buffer*& spare, size_t first, std::u16string_view key,
                std::u16string_view replacement)
{
    const std::u16string_view text = View(*current);
    spare->clear();
    size_t from = 0;
    for (size_t pos = first; pos != std::u16string_view::npos; pos = text.find(key, from)) {
        spare->append(text.data() + from, static_cast<qsizetype>(pos - from));
        spare->append(replacement.data(), static_cast<qsizetype>(replacement.size()));
        from = pos + key.size();
    }
    spare->append(text.data() + from, static_cast<qsizetype>(text.size() - from));
    std::swap(current, spare);
}

void AssignTo(QString& output, std::u16string_view text)
{
    // resize keeps the string's capacity, so a reused output string needs no new memory;
    // memmove, because the text may be the output's own.
    output.resize(static_cast<qsizetype>(text.size()));
    if (!text.empty())
        std::memmove(static_cast<void*>(output.data()), text.data(),
                     text.size() * sizeof(char16_t));
}

struct RepeatKeyword
{
    std::u16string_view text;
    int add;       // 0 counts from 0, 1 from 1
    bool zeroPad;  // "%02d" instead of "%d"
};

constexpr RepeatKeyword REPEAT_KEYWORDS[] = {
    {u"%R%", 0, false},  {u"%R0%", 0, false}, {u"%0R%", 0, true},
    {u"%0R0%", 0, true}, {u"%R1%", 1, false}, {u"%0R1%", 1, true},
};

constexpr int REPEAT_KEYWORD_FIRST = UNIT_KEYWORD_COUNT;  // bit of "%R%" in a keyword mask

// The keyword that begins at text[pos], a percent sign, as its index: 0-23 the unit keywords
// in table order, 24-29 the repeat keywords in their order; -1 for none. The letters of a
// keyword stand in a fixed order, so at most one keyword begins at any place.
int KeywordAt(std::u16string_view text, size_t pos)
{
    const size_t n = text.size();
    auto at = [&](size_t i, char16_t c) { return i < n && text[i] == c; };
    size_t q = pos + 1;
    const bool zeroPad = at(q, u'0');
    if (zeroPad)
        ++q;
    if (at(q, u'R')) {
        size_t r = q + 1;
        int from = -1;  // the digit after R, if any
        if (at(r, u'0') || at(r, u'1'))
            from = text[r++] - u'0';
        if (!at(r, u'%'))
            return -1;
        if (from == 1)
            return REPEAT_KEYWORD_FIRST + (zeroPad ? 5 : 4);
        return REPEAT_KEYWORD_FIRST + (zeroPad ? 2 : 0) + (from == 0 ? 1 : 0);
    }
    const bool elapsed = at(q, u'E');
    if (elapsed)
        ++q;
    const bool total = at(q, u'T');
    if (total)
        ++q;
    if (q >= n || !at(q + 1, u'%'))
        return -1;
    int unit;
    switch (text[q]) {
    case u'H':
        unit = 0;
        break;
    case u'M':
        unit = 1;
        break;
    case u'S':
        unit = 2;
        break;
    default:
        return -1;
    }
    return unit * 8 + (zeroPad ? 4 : 0) + (elapsed ? 2 : 0) + (total ? 1 : 0);
}

// One bit for each keyword that occurs in text. A single pass over the text stands in for
// a search of every keyword.
uint32_t KeywordMask(std::u16string_view text)
{
    uint32_t mask = 0;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] != u'%')
            continue;
        const int keyword = KeywordAt(text, pos);
        if (keyword >= 0)
            mask |= 1u << keyword;
    }
    return mask;
}

// Formats a string-table text with one "%s" argument the way the C library would: "%%" is
// one percent sign, the first "%s" takes the argument, other sequences stay as they are.
QString FormatWithArgument(const QString& pattern, const QString& argument)
{
    QString out;
    out.reserve(pattern.size() + argument.size());
    bool used = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar next = pattern.at(i + 1);
            if (next == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (next == u's' && !used) {
                out += argument;
                used = true;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

void ExpandDisplayFormat(const CTimerEngine& engine, QString& output, const QString& format,
                         uint32_t countValueMs)
{
    ExpandDisplayFormat(output, QStringView(format), countValueMs, engine.GetElapsed(),
                        engine.GetRepeatCount());
}

void ExpandDisplayFormat(QString& output, QStringView format, uint32_t countValueMs,
                         int32_t elapsedMs, int32_t repeatCount)
{
    const std::u16string_view source(format.utf16(), static_cast<size_t>(format.size()));
    uint32_t present = KeywordMask(source);
    if (present == 0) {
        AssignTo(output, source);
        return;
    }

    Buffer a;
    Buffer b;
    a.append(source.data(), static_cast<qsizetype>(source.size()));
    Buffer* current = &a;
    Buffer* spare = &b;

    // Each replacement works on the result of the one before, in table order, so a number
    // and the text around it may form a keyword that a later row replaces; the mask is taken
    // again after every replacement.
    const uint32_t elapsed = static_cast<uint32_t>(elapsedMs);
    for (int i = 0; i < UNIT_KEYWORD_COUNT; ++i) {
        if ((present & (1u << i)) == 0)
            continue;
        const std::u16string_view key = KEYWORD_TEXTS[i].View();
        const UnitKeyword& row = UNIT_KEYWORDS[i];
        const uint32_t number = UnitNumber(row, row.elapsed ? elapsed : countValueMs);
        const NumberText text = RenderNumber(number, row.zeroPad != 0);
        ReplaceAll(current, spare, View(*current).find(key), key, text.View());
        present = KeywordMask(View(*current));
    }
    for (int i = 0; i < 6; ++i) {
        if ((present & (1u << (REPEAT_KEYWORD_FIRST + i))) == 0)
            continue;
        const RepeatKeyword& keyword = REPEAT_KEYWORDS[i];
        const NumberText text =
            RenderNumber(static_cast<int64_t>(repeatCount) + keyword.add, keyword.zeroPad);
        ReplaceAll(current, spare, View(*current).find(keyword.text), keyword.text, text.View());
        present = KeywordMask(View(*current));
    }
    AssignTo(output, View(*current));
}

bool FormatHasKeyword(QStringView format, uint32_t classMask)
{
    const uint32_t present =
        KeywordMask(std::u16string_view(format.utf16(), static_cast<size_t>(format.size())));
    for (int i = 0; i < UNIT_KEYWORD_COUNT; ++i) {
        if ((present & (1u << i)) != 0 && (KeywordClasses(UNIT_KEYWORDS[i]) & classMask) != 0)
            return true;
    }
    return false;
}

int GetFormatKeywordCount()
{
    return UNIT_KEYWORD_COUNT;
}

bool GetFormatKeyword(int index, QString& output)
{
    output.clear();
    if (index < 0 || index >= UNIT_KEYWORD_COUNT)
        return false;
    const std::u16string_view key = KEYWORD_TEXTS[index].View();
    output = QString::fromUtf16(key.data(), static_cast<qsizetype>(key.size()));
    return true;
}

void BuildKeywordHelpBrief(const QString& keyword, QString& output)
{
    const QString& k = keyword;
    output = FormatWithArgument(
        LoadResString(IDS_HELP_KEYWORD_TITLE, QStringLiteral("[%s]\uFF1A\n\n")), k);

    enum class Unit
    {
        Hours,
        Minutes,
        Seconds,
        Repeat,
        None
    };
    Unit unit = Unit::None;
    QString unitName;
    if (k.contains(u'H')) {
        unit = Unit::Hours;
        unitName = LoadResString(IDS_UNIT_HOUR, QStringLiteral("Time"));
    } else if (k.contains(u'M')) {
        unit = Unit::Minutes;
        unitName = LoadResString(IDS_UNIT_MINUTE, QStringLiteral("Minute"));
    } else if (k.contains(u'S')) {
        unit = Unit::Seconds;
        unitName = LoadResString(IDS_UNIT_SECOND, QStringLiteral("Second"));
    } else if (k.contains(u'R')) {
        unit = Unit::Repeat;
    }

    if (unit == Unit::Repeat) {
        output += LoadResString(IDS_HELP_SHOW_REPEAT, QStringLiteral("* Show repeat count"));
        output += u'\n';
        if (k.contains(QLatin1String("%0R"))) {
            output +=
                LoadResString(IDS_HELP_REPEAT_ZERO_PAD,
                              QStringLiteral("* Using 00 - 09 format to show a one digit number."));
            output += u'\n';
        }
        if (k.contains(QLatin1String("R1%")))
            output += LoadResString(IDS_HELP_REPEAT_FROM_1,
                                    QStringLiteral("* The repeat count from 1 start."));
        else
            output += LoadResString(IDS_HELP_REPEAT_FROM_0,
                                    QStringLiteral("* The repeat count from 0 start."));
        return;
    }
    if (unit == Unit::None)
        return;

    if (k.contains(u'E'))
        output += FormatWithArgument(
            LoadResString(IDS_HELP_SHOW_ELAPSED, QStringLiteral("* Show passed [%s]")), unitName);
    else
        output += FormatWithArgument(
            LoadResString(IDS_HELP_SHOW_REMAINING, QStringLiteral("* Show remained [%s]")),
            unitName);
    output += u'\n';

    if (k.contains(u'0'))
        output +=
            LoadResString(IDS_HELP_ZERO_PAD,
                          QStringLiteral("* Using 00 - 09 format to show a one digit number."));
    else
        output +=
            LoadResString(IDS_HELP_NO_PAD, QStringLiteral("* Using 0 - 59 format(1 or 2 digits)"));
    output += u'\n';

    QString detail;
    if (k.contains(u'T')) {
        if (unit == Unit::Minutes)
            detail = LoadResString(IDS_HELP_MINUTES_TOTAL,
                                   QStringLiteral("* The hour part value add to the minute part."));
        else if (unit == Unit::Seconds)
            detail = LoadResString(
                IDS_HELP_SECONDS_TOTAL,
                QStringLiteral("* The hour part value and the minute part value add to the second "
                               "part."));
    } else {
        if (unit == Unit::Minutes)
            detail = LoadResString(IDS_HELP_MINUTE_PART,
                                   QStringLiteral("* The minute part\n  (0 - 59 Minute)"));
        else if (unit == Unit::Seconds)
            detail = LoadResString(IDS_HELP_SECOND_PART,
                                   QStringLiteral("* The second part\n  (0 - 59 Second)"));
    }
    if (!detail.isEmpty()) {
        output += detail;
        output += u'\n';
    }
}
