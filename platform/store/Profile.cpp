// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/Profile.h"

#include <utility>

// Maps a section and entry name to a key path and value name in the store and passes each read or
// write on to it. SectionKey builds the path for reads and writes alike, so a value written under
// a section is looked up at the same key. The store is held by reference and must outlive this
// object.
CProfile::CProfile(CRegistryStore& store, QString root) : m_store(store), m_root(std::move(root)) {}

QString CProfile::SectionKey(const QString& section) const
{
    if (section.isEmpty())
        return m_root;
    // Joining an empty root would leave a leading backslash, "\View" instead of "View".
    if (m_root.isEmpty())
        return section;
    return m_root + QLatin1Char('\\') + section;
}

int CProfile::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const
{
    // The stored word keeps its bits: 0xFFFFFFFF reads as -1, as a device index "none" does.
    const std::optional<uint32_t> value = m_store.ReadDword(SectionKey(section), entry);
    return value ? int(*value) : defaultValue;
}

QString CProfile::GetProfileString(const QString& section, const QString& entry,
                                   const QString& defaultValue) const
{
    return m_store.ReadString(SectionKey(section), entry).value_or(defaultValue);
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return m_store.WriteDword(SectionKey(section), entry, uint32_t(value));
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry,
                                  const QString& value)
{
    return m_store.WriteString(SectionKey(section), entry, value);
}
