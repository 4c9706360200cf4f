/*
 * Checks a parsed import against a table of known values before it is applied. The table is filled
 * first, one key, name and type at a time; the check then walks the changes in order, collects
 * warnings and stops at the first type conflict.
 */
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

void CRegImportRules::AddKnownValue(const QString& key, const QString& name, RegType type)
{
    // Adding the same key and name again replaces the type.
    m_types[key.toCaseFolded()].insert(name.toCaseFolded(), type);
}

std::optional<RegType> CRegImportRules::KnownType(const QString& foldedKey, const QString& name,
                                                  bool* keyKnown) const
{
    // Expects the key already folded, but folds the name itself. The flag tells apart two empty
    // results: a key without rules and an unknown name in a known key.
    const auto key = m_types.constFind(foldedKey);
    *keyKnown = key != m_types.constEnd();
    if (!*keyKnown)
        return std::nullopt;
    const auto type = key->constFind(name.toCaseFolded());
    if (type == key->constEnd())
        return std::nullopt;
    return *type;
}

bool CRegImportRules::Check(const std::vector<RegChange>& changes, QString* error,
                            QStringList* warnings) const
{
    for (const RegChange& change : changes) {
        // Deletions carry no value whose type could conflict.
        if (change.kind != RegChange::WRITE_VALUE)
            continue;
        bool keyKnown = false;
        const std::optional<RegType> type =
            KnownType(change.key.toCaseFolded(), change.name, &keyKnown);
        if (!keyKnown)
            continue;
        if (!type) {
            if (warnings)
                warnings->append(QStringLiteral("line %1: %2 is not a setting of this program "
                                                "(imported as it stands)")
                                     .arg(change.line)
                                     .arg(NameText(change.name)));
            continue;
        }
        if (*type != change.value.type) {
            // The three texts go in with a single arg() call, so a value name that contains "%3"
            // is not itself filled in. Warnings gathered before this point stay in the list.
            if (error)
                *error =
                    QStringLiteral("line %1: %2 must be %3, not %4")
                        .arg(change.line)
                        .arg(NameText(change.name), TypeText(*type), TypeText(change.value.type));
            return false;
        }
    }
    return true;
}
