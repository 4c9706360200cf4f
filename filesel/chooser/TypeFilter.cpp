// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/chooser/TypeFilter.h"

namespace TypeFilter {

// Splits a filter string into Type entries and derives from a pattern the extensions to list or
// the one to append to a typed name. The two derivations read dots differently: "*.tar.gz" lists
// by ".gz" but appends ".tar.gz".
QVector<Entry> Parse(const QString& filter)
{
    QString copy = filter;
    copy.replace(QLatin1Char('|'), QChar(0));
    // The split keeps empty parts, so a doubled separator ends the loop below: "A|*.a||B|*.b"
    // gives one entry.
    const QStringList parts = copy.split(QChar(0));
    QVector<Entry> entries;
    // The bound i + 1 leaves out a last text that has no pattern.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() || parts[i + 1].isEmpty())
            break;
        entries.push_back({parts[i], parts[i + 1].trimmed()});
    }
    return entries;
}

QStringList ExtensionsOf(const QString& pattern)
{
    QStringList extensions;
    for (const QString& rawPart : pattern.split(QLatin1Char(';'))) {
        const QString part = rawPart.trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype dot = part.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? part : part.mid(dot);
        // "*" alone names every file as surely as "*.*" does; on Linux many files have no
        // extension, so reading it as the extension "*" would hide them all.
        if (extension == QLatin1String(".*") || extension == QLatin1String("*"))
            return {};
        extensions << extension;
    }
    return extensions;
}

QString DefaultExtensionOf(const QString& pattern)
{
    const QString first = pattern.section(QLatin1Char(';'), 0, 0);
    const qsizetype dot = first.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString extension = first.mid(dot).trimmed();
    // "*.*" arrives here as ".*", which is no extension to append.
    if (extension.startsWith(QLatin1String(".*")))
        return QString();
    return extension;
}

}  // namespace TypeFilter
