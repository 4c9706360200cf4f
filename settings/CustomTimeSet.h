// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <cstdint>

class CProfile;

// The four presets of one set (the Simple panel's buttons or the snooze intervals) as the
// Customize Times dialog edits them: loaded once, changed in memory, and written all four on
// OK. The dialog only shows and forwards; every rule about the values lives here.
class CCustomTimeSet
{
public:
    enum class Set
    {
        SnoozeIntervals = 0,
        Buttons = 1,
    };

    static constexpr int PRESET_COUNT = 4;

    struct Preset
    {
        uint32_t value = 0;  // count in bits 16-31, unit in bits 0-3
        QString label;       // the fixed label
        bool automatic = true;
    };

    explicit CCustomTimeSet(Set set = Set::Buttons) : m_set(set) {}

    bool IsButtons() const { return m_set == Set::Buttons; }

    // Reads the four presets of the set with their defaults.
    void Load(const CProfile& profile);
    // Writes all four presets, changed or not. False when a value was not written.
    bool Save(CProfile& profile) const;

    // Index 0 to 3; other indexes are ignored by the setters and read as a default preset.
    const Preset& At(int index) const;

    // The count typed as text: the number its leading digits give, at most COUNT_MAX (0 for
    // an empty or non-numeric text, which OK refuses); bits 4-15 of the value are cleared and
    // the unit stays. Returns the count kept, for the box to show.
    uint32_t SetCountText(int index, const QString& text);
    // Replaces bits 0-15 of the value by the unit.
    void SetUnit(int index, uint32_t unit);
    // The first preset whose count is 0, which OK must not store (a snooze of no time rings
    // without end); -1 when every count is from COUNT_MIN to COUNT_MAX.
    int FirstWithoutCount() const;
    void SetAutomatic(int index, bool automatic);
    void SetLabel(int index, const QString& label);

    // The automatic label of the preset's value as the panels would show it.
    QString AutomaticLabel(int index) const;

    static constexpr uint32_t COUNT_MIN = 1;
    static constexpr uint32_t COUNT_MAX = 65535;

    // The integer a text starts with (blanks, an optional sign, then digits), held to 0 to
    // COUNT_MAX: a negative number gives 0, a larger one COUNT_MAX; never overflows however
    // long the text is.
    static uint32_t CountOfText(const QString& text);

private:
    Preset* Mutable(int index);

    Set m_set;
    std::array<Preset, PRESET_COUNT> m_presets{};
};
