// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"

#include <QString>

#include <vector>

class CProfile;

// The four stored LED and vibration patterns of the SETTINGS section and their text form.
//
// A pattern string is "U, S1, T1, S2, T2, ..., Sk, Tk": the unit U in milliseconds, then each
// entry's state (0 off, else on) and the point, in units from the start of the pass, at which
// the entry begins. Entry i lasts U x (T(i+1) - Ti); the last entry has no length: its state
// is applied and the pass ends, so the device stays in it. Every number counts by its low
// 16 bits, and so does every resulting duration.
namespace LedPattern {

constexpr int SLOT_COUNT = 4;
inline constexpr const char* SECTION = "SETTINGS";

// Turns a pattern string into steps; the last step's duration is -1. Empty when the string
// holds no number. Never fails on any input.
std::vector<PatternStep> ParsePattern(const QString& text);
// The numbers of a pattern string in order, the unit first, each by its low 16 bits (a piece
// that is empty or no number reads 0). Empty when the string holds no number.
std::vector<uint16_t> ParseNumbers(const QString& text);
// The steps of such a number list, as ParsePattern makes them from its string.
std::vector<PatternStep> StepsFromNumbers(const std::vector<uint16_t>& numbers);
// The number list as a pattern string: decimal integers joined by commas.
QString FormatNumbers(const std::vector<uint16_t>& numbers);

// The steps of slot 1 to 4 (LED_PATTERN_DATA<slot>), empty for an empty or missing slot or a
// slot number out of range.
std::vector<PatternStep> LoadPattern(const CProfile& profile, int slot);

// The factory patterns and their names (strings IDS_PATTERN_LONG_ONCE to IDS_PATTERN_QUICK_X8,
// "Pattern <slot>" when the string is missing). slot is 1 to 4.
QString DefaultPatternData(int slot);
QString DefaultPatternName(int slot);

// Writes the four default names and patterns (LED_PATTERN_NAME1..4, LED_PATTERN_DATA1..4).
// The application calls this at its first start, which it recognises by LED_PATTERN_NAME1
// reading as its marker default. Returns false when a write failed; the rest are still
// written.
bool WriteDefaultPatterns(CProfile& profile);

}  // namespace LedPattern
