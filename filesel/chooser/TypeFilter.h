// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The Type list of the chooser as its request's filter string gives it, free of any widget.
namespace TypeFilter {

struct Entry
{
    QString text;     // shown in the Type list
    QString pattern;  // "*.WAV" or "*.WAV;*.MP3", trimmed of blanks
};

// The pairs of a filter: "|" or NUL between the members, read up to the first empty display
// text or pattern, or the end of the string.
QVector<Entry> Parse(const QString& filter);

// The extension filter of a pattern: each ";" part from its last "." on (a part without "."
// whole); empty (all files) as soon as a part means every file ("*.*" or "*").
QStringList ExtensionsOf(const QString& pattern);

// The extension a typed name without "." gets from the pattern: its first ";" part from its
// first "." on; empty when there is none or it begins with ".*".
QString DefaultExtensionOf(const QString& pattern);

}  // namespace TypeFilter
