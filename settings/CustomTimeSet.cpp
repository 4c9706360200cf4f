// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CustomTimeSet.h"

#include "settings/CustomTime.h"

#include <algorithm>

// Holds the four presets of one set in memory between Load and Save; the setters change the array
// and leave the profile alone. They reach a preset through Mutable, and outside readers through
// At, which is where indexes are checked. Save does not test the counts, so FirstWithoutCount has
// to be asked before it.
void CCustomTimeSet::Load(const CProfile& profile)
{
    for (int i = 0; i < PRESET_COUNT; ++i) {
        Preset& preset = m_presets[size_t(i)];
        LoadCustomTime(profile, i, IsButtons(), preset.value, preset.label, preset.automatic);
    }
}

bool CCustomTimeSet::Save(CProfile& profile) const
{
    bool ok = true;
    for (int i = 0; i < PRESET_COUNT; ++i) {
        const Preset& preset = m_presets[size_t(i)];
        // Saving comes before && ok, so a preset that fails does not keep the later ones from
        // being written.
        ok =
            SaveCustomTime(profile, i, IsButtons(), preset.value, preset.label, preset.automatic) &&
            ok;
    }
    return ok;
}

const CCustomTimeSet::Preset& CCustomTimeSet::At(int index) const
{
    // Shared by all calls with a bad index; its value 0 has no valid unit, so its automatic label
    // is empty.
    static const Preset none;
    if (index < 0 || index >= PRESET_COUNT)
        return none;
    return m_presets[size_t(index)];
}

CCustomTimeSet::Preset* CCustomTimeSet::Mutable(int index)
{
    if (index < 0 || index >= PRESET_COUNT)
        return nullptr;
    return &m_presets[size_t(index)];
}

uint32_t CCustomTimeSet::SetCountText(int index, const QString& text)
{
    // Parsed before the index is checked, so the caller gets the count back even when no preset
    // takes it.
    const uint32_t count = CountOfText(text);
    if (Preset* preset = Mutable(index))
        preset->value = MakeCustomTime(count, CustomTimeUnitOf(preset->value));
    return count;
}

int CCustomTimeSet::FirstWithoutCount() const
{
    for (int i = 0; i < PRESET_COUNT; ++i) {
        if (CustomTimeCount(m_presets[size_t(i)].value) < COUNT_MIN)
            return i;
    }
    return -1;
}

void CCustomTimeSet::SetUnit(int index, uint32_t unit)
{
    if (Preset* preset = Mutable(index))
        preset->value = MakeCustomTime(CustomTimeCount(preset->value), unit);
}

void CCustomTimeSet::SetAutomatic(int index, bool automatic)
{
    if (Preset* preset = Mutable(index))
        preset->automatic = automatic;
}

void CCustomTimeSet::SetLabel(int index, const QString& label)
{
    if (Preset* preset = Mutable(index))
        preset->label = label;
}

QString CCustomTimeSet::AutomaticLabel(int index) const
{
    QString label;
    FormatCustomTimeLabel(label, IsButtons(), At(index).value);
    return label;
}

uint32_t CCustomTimeSet::CountOfText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    uint32_t number = 0;
    // Holding the number at 65536 after each digit keeps the next step at 655369 or less, so it
    // cannot overflow. "99999" goes 9, 99, 999, 9999, 65536 and is returned as 65535.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        number = std::min(number * 10 + uint32_t(text[i].unicode() - u'0'), COUNT_MAX + 1);
    if (negative)
        return 0;
    return std::min(number, COUNT_MAX);
}
