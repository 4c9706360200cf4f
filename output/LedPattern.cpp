// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/LedPattern.h"

#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "res/ResourceIds.h"

#include <QStringList>

namespace LedPattern {

namespace {

const char* const DEFAULT_DATA[SLOT_COUNT] = {
    "500,1,0,0,5",
    "250,1,0,0,1,1,2,0,3,1,4,0,5,0,6",
    "150,1,0,0,5,1,6,0,7,1,8,0,9,1,14,0,19,1,20,0,21,1,22,0,23",
    "100,1,0,0,1,1,2,0,3,1,4,0,5,1,6,0,7,1,8,0,9,1,10,0,11,1,12,0,13,1,14,0,15,0,16",
};

// Reads a piece as a decimal integer the way the pattern format was always read: leading
// blanks, an optional sign, then digits up to the first other character; anything else is 0.
// Only the low 16 bits count, so the sum is kept modulo 2^16 and no input can overflow.
uint16_t ReadNumber16(const QString& piece)
{
    const QString text = piece.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    uint16_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            break;
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(c - u'0'));
    }
    return negative ? static_cast<uint16_t>(0u - value) : value;
}

QString DataValueName(int slot)
{
    return QStringLiteral("LED_PATTERN_DATA%1").arg(slot);
}

QString NameValueName(int slot)
{
    return QStringLiteral("LED_PATTERN_NAME%1").arg(slot);
}

}  // namespace

std::vector<uint16_t> ParseNumbers(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList pieces = trimmed.split(QLatin1Char(','));
    // A comma at the very end closes the list instead of adding an empty piece.
    if (pieces.size() > 1 && trimmed.endsWith(QLatin1Char(',')))
        pieces.removeLast();

    std::vector<uint16_t> numbers;
    numbers.reserve(static_cast<size_t>(pieces.size()));
    for (const QString& piece : pieces)
        numbers.push_back(ReadNumber16(piece));
    return numbers;
}

std::vector<PatternStep> StepsFromNumbers(const std::vector<uint16_t>& numbers)
{
    if (numbers.empty())
        return {};
    // numbers[0] is the unit; n counts the state and time numbers after it.
    const size_t n = numbers.size() - 1;
    const uint32_t unit = numbers[0];
    std::vector<PatternStep> steps(n / 2);
    for (size_t m = 0; m < steps.size(); ++m) {
        const size_t j = 2 * m;  // the state's place in the value list; j + 1 its duration's
        steps[m].state = static_cast<int16_t>(numbers[j + 1]);
        if (j + 3 < n) {
            // Computed without sign, so the low 16 bits wrap as the stored format defines.
            const uint32_t span = static_cast<uint32_t>(numbers[j + 4]) - numbers[j + 2];
            steps[m].duration = static_cast<int16_t>(static_cast<uint16_t>(unit * span));
        } else {
            steps[m].duration = -1;
        }
    }
    return steps;
}

std::vector<PatternStep> ParsePattern(const QString& text)
{
    return StepsFromNumbers(ParseNumbers(text));
}

QString FormatNumbers(const std::vector<uint16_t>& numbers)
{
    QStringList pieces;
    pieces.reserve(static_cast<qsizetype>(numbers.size()));
    for (uint16_t number : numbers)
        pieces << QString::number(number);
    return pieces.join(QLatin1Char(','));
}

std::vector<PatternStep> LoadPattern(const CProfile& profile, int slot)
{
    if (slot < 1 || slot > SLOT_COUNT)
        return {};
    return ParsePattern(profile.GetProfileString(QLatin1String(SECTION), DataValueName(slot)));
}

QString DefaultPatternData(int slot)
{
    if (slot < 1 || slot > SLOT_COUNT)
        return QString();
    return QString::fromLatin1(DEFAULT_DATA[slot - 1]);
}

QString DefaultPatternName(int slot)
{
    if (slot < 1 || slot > SLOT_COUNT)
        return QString();
    return LoadResString(IDS_PATTERN_LONG_ONCE + static_cast<unsigned>(slot - 1),
                         QStringLiteral("Pattern %1").arg(slot));
}

bool WriteDefaultPatterns(CProfile& profile)
{
    const QString section = QLatin1String(SECTION);
    bool allWritten = true;
    for (int slot = 1; slot <= SLOT_COUNT; ++slot) {
        allWritten &=
            profile.WriteProfileString(section, NameValueName(slot), DefaultPatternName(slot));
        allWritten &=
            profile.WriteProfileString(section, DataValueName(slot), DefaultPatternData(slot));
    }
    return allWritten;
}

}  // namespace LedPattern
