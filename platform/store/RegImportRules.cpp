// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegImportRules.h"

namespace {

// A type as the .reg text writes it, for the messages.
QString TypeText(RegType type)
{
    switch (type) {
    case RegType::REG_DWORD:
        return QStringLiteral("a dword (dword:)");
    case RegType::REG_SZ:
        return QStringLiteral("a string (\"text\" or hex(1):)");
    case RegType::REG_EXPAND_SZ:
        return QStringLiteral("an expandable string (hex(2):)");
    case RegType::REG_BINARY:
        return QStringLiteral("binary data (hex:)");
    }
    return QStringLiteral("an unknown type");
}

QString NameText(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("the default value (@)")
                          : QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace

void CRegImportRules::AddKnownValue(const QString& key, const QString& name, RegType type,
                                    ValueCheck check)
{
    // Both names are folded on the way in, so lookups must fold them too. Adding the same key and
    // name again replaces the earlier type and check.
    m_types[key.toCaseFolded()].insert(name.toCaseFolded(), Known{type, std::move(check)});
}

// The caller folds the key, while the name is folded here. A null result has two meanings, told
// apart by keyKnown, which must not be null. The pointer refers into m_types, so a later
// AddKnownValue may invalidate it.
const CRegImportRules::Known* CRegImportRules::Find(const QString& foldedKey, const QString& name,
                                                    bool* keyKnown) const
{
    const auto key = m_types.constFind(foldedKey);
    *keyKnown = key != m_types.constEnd();
    if (!*keyKnown)
        return nullptr;
    const auto known = key->constFind(name.toCaseFolded());
    if (known == key->constEnd())
        return nullptr;
    return &*known;
}

// Stops at the first error, so warnings already appended stay in the list even when the result is
// false. Either output pointer may be null.
bool CRegImportRules::Check(const std::vector<RegChange>& changes, QString* error,
                            QStringList* warnings) const
{
    for (const RegChange& change : changes) {
        if (change.kind != RegChange::WRITE_VALUE)
            continue;
        bool keyKnown = false;
        const Known* known = Find(change.key.toCaseFolded(), change.name, &keyKnown);
        // This must come before the test of known, which is null here as well; otherwise values in
        // keys of other programs would give warnings.
        if (!keyKnown)
            continue;
        if (!known) {
            if (warnings)
                warnings->append(QStringLiteral("line %1: %2 is not a setting of this program "
                                                "(imported as it stands)")
                                     .arg(change.line)
                                     .arg(NameText(change.name)));
            continue;
        }
        // The type is compared first, so a check only ever sees a value of the type it was
        // registered with.
        if (known->type != change.value.type) {
            if (error)
                *error = QStringLiteral("line %1: %2 must be %3, not %4")
                             .arg(change.line)
                             .arg(NameText(change.name), TypeText(known->type),
                                  TypeText(change.value.type));
            return false;
        }
        // A value registered without a check holds an empty std::function, and calling that would
        // throw.
        if (known->check) {
            const QString wrong = known->check(change.value);
            if (!wrong.isEmpty()) {
                // Name and reason go into one arg call, which fills both places in a single pass,
                // so a name containing "%3" is shown as written.
                if (error)
                    *error = QStringLiteral("line %1: %2 %3")
                                 .arg(change.line)
                                 .arg(NameText(change.name), wrong);
                return false;
            }
        }
    }
    return true;
}
