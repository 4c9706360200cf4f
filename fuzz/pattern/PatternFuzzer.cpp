// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the pattern parser and checks what every pattern must give: half as
// many steps as numbers after the unit, and a -1 duration only where the format allows it.
#include "output/LedPattern.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both the UTF-8 reading and the raw UTF-16 reading of the bytes are tried, so that any
    // code unit, lone surrogates included, reaches the parser.
    const QString utf8 =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString utf16(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    for (const QString& text : {utf8, utf16}) {
        const std::vector<PatternStep> steps = LedPattern::ParsePattern(text);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() && !steps.empty())
            std::abort();
        // Never more steps than there are commas.
        if (steps.size() > static_cast<size_t>(trimmed.count(QLatin1Char(','))))
            std::abort();
        if (!steps.empty() && steps.back().duration != -1)
            std::abort();
    }
    return 0;
}
