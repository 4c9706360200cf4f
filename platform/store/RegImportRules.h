// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/store/RegistryStore.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What the program knows of the values it reads, for checking an import before it changes
// anything: for each key the program owns, the names of its values and the type each must
// have. The store itself knows no names; the program gives them as data.
class CRegImportRules
{
public:
    // What is wrong with a value of the right type, "must be ..."; empty when it can be
    // imported.
    using ValueCheck = std::function<QString(const RegValue&)>;

    // A value of key that the program reads as type, and, when check is given, only with
    // the values check lets through. Keys and names compare without case.
    void AddKnownValue(const QString& key, const QString& name, RegType type,
                       ValueCheck check = {});

    // Checks the written values of an import. A known name with another type is an error,
    // "line N: ...", and the import must not go ahead; a name the program does not know in
    // one of its keys gives a warning, "line N: ...", and may be imported. Keys without
    // known values are not checked.
    bool Check(const std::vector<RegChange>& changes, QString* error, QStringList* warnings) const;

private:
    struct Known
    {
        RegType type;
        ValueCheck check;
    };
    const Known* Find(const QString& foldedKey, const QString& name, bool* keyKnown) const;

    // Folded key path -> folded value name -> type and check.
    QHash<QString, QHash<QString, Known>> m_types;
};
