// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

class CTimerEngine;

// The display format language: a template in which keywords between percent signs stand for
// parts of the count value, of the elapsed time and of the repeat count. Everything else,
// including percent signs that begin no keyword, is copied as it stands; any text is a valid
// format.
//
// Unit keywords are "%" [0] [E] [T] unit "%", unit H, M or S: 0 pads to two digits, E takes
// the elapsed time instead of the count value, T gives the total of the unit (minutes with
// the hours added in, seconds with everything) instead of its part. Repeat keywords: %R%,
// %R0%, %0R%, %0R0% (the repeat count from 0), %R1%, %0R1% (from 1).

// Classes of unit keywords, for FormatHasKeyword.
enum FormatKeywordClass : uint32_t
{
    KEYWORD_ZERO_PAD = 0x01,
    KEYWORD_ELAPSED = 0x02,
    KEYWORD_TOTAL = 0x04,
    KEYWORD_HOURS = 0x10,
    KEYWORD_MINUTES = 0x20,
    KEYWORD_SECONDS = 0x40,
    KEYWORD_ALL = 0xFF,
};

// Expands format for the count value (ms), taking the elapsed time and the repeat count from
// the engine. A null format counts as empty.
//
// On the tick path: pass the same output string every time and keep the previous text in a
// second string that is swapped with it rather than copied, and an unchanged text costs no
// heap allocation.
void ExpandDisplayFormat(const CTimerEngine& engine, QString& output, const QString& format,
                         uint32_t countValueMs);
// The same with the elapsed time (ms) and repeat count given directly.
void ExpandDisplayFormat(QString& output, QStringView format, uint32_t countValueMs,
                         int32_t elapsedMs, int32_t repeatCount);

// True when format holds at least one unit keyword of a class in classMask.
bool FormatHasKeyword(QStringView format, uint32_t classMask);
// The unit keywords, in table order: 24 of them.
int GetFormatKeywordCount();
// Empties output, then writes the keyword of the row for 0 <= index < 24 and returns true;
// otherwise returns false with output empty.
bool GetFormatKeyword(int index, QString& output);
// The help text of a keyword, from the string table of the current resource module.
void BuildKeywordHelpBrief(const QString& keyword, QString& output);
