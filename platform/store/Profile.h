// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/store/RegistryStore.h"

#include <QString>

// The toolkit's profile functions over one section of the store: integers are REG_DWORD,
// strings REG_SZ; a missing or wrongly typed value reads as the caller's default, which the
// read does not store; a failed write is ignored by callers.
class CProfile
{
public:
    // root: the application key, such as "Software\OLVAN APP\Tavrel".
    CProfile(CRegistryStore& store, QString root);

    CRegistryStore& Store() const { return m_store; }
    const QString& Root() const { return m_root; }
    QString SectionKey(const QString& section) const;  // root + "\" + section

    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue = QString()) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

private:
    CRegistryStore& m_store;
    QString m_root;
};
