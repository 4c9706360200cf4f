/*
 * Keeps four presets in memory, so edits reach the profile only through Save. The setters go
 * through Mutable, which gives null for an index out of range and so turns the call into a no-op.
 * The count and the unit share one packed value, and the setter of one preserves the other.
 */
#include "settings/CustomTimeSet.h"

#include "settings/CustomTime.h"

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
        ok =
            SaveCustomTime(profile, i, IsButtons(), preset.value, preset.label, preset.automatic) &&
            ok;
    }
    return ok;
}

const CCustomTimeSet::Preset& CCustomTimeSet::At(int index) const
{
    // Static, so the returned reference stays valid after the call.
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

void CCustomTimeSet::SetCountText(int index, const QString& text)
{
    // For example, "15" typed over 0x000A0002 gives 0x000F0002.
    if (Preset* preset = Mutable(index))
        preset->value = (preset->value & 0xF) | uint32_t(LowBitsOfNumber(text)) << 16;
}

void CCustomTimeSet::SetUnit(int index, uint32_t unit)
{
    if (Preset* preset = Mutable(index))
        preset->value = (preset->value & 0xFFFF0000u) | (unit & 0xFFFF);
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

uint16_t CCustomTimeSet::LowBitsOfNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Arithmetic modulo 2^16 gives the low bits of the whole number without ever holding it.
    uint32_t low = 0;
    // Stops at the first character that is not a digit. "65546" reaches 6554, then 65540 + 6 =
    // 65546, which the mask cuts to 10.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        low = (low * 10 + uint32_t(text[i].unicode() - u'0')) & 0xFFFF;
    // "-1" gives 0x10000 - 1 = 65535; for "-0" the mask turns 0x10000 back into 0.
    if (negative)
        low = (0x10000 - low) & 0xFFFF;
    return uint16_t(low);
}
