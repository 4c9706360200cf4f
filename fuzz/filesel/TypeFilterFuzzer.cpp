// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary filter strings of a file request to the Type list's reader. Every entry it
// gives has a display text and a pattern trimmed of blanks; the extensions and the default
// extension of each pattern come from the pattern's own text.
#include "filesel/chooser/TypeFilter.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString utf8 =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString utf16(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    for (const QString& filter : {utf8, utf16}) {
        const QVector<TypeFilter::Entry> entries = TypeFilter::Parse(filter);
        if (entries.size() > filter.size() / 2 + 1)
            std::abort();
        for (const TypeFilter::Entry& entry : entries) {
            if (entry.text.isEmpty() || entry.pattern != entry.pattern.trimmed())
                std::abort();
            for (const QString& extension : TypeFilter::ExtensionsOf(entry.pattern)) {
                if (extension.size() > entry.pattern.size())
                    std::abort();
            }
            const QString extension = TypeFilter::DefaultExtensionOf(entry.pattern);
            if (!extension.isEmpty() && !entry.pattern.contains(extension))
                std::abort();
        }
    }
    return 0;
}
