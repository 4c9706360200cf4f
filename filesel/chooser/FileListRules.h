// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/chooser/FileRecord.h"

#include <QDateTime>
#include <QStringList>

// The rules by which the file list shows and orders its entries, free of any widget.
namespace FileListRules {

enum SortKey : int
{
    SORT_NAME = 0,
    SORT_SIZE = 1,
    SORT_TIME = 2,
    SORT_TYPE = 3,
};

// The text from the last "." on, the dot included; empty for a name without ".".
QString ExtensionOf(const QString& name);
// The name without its extension (the name itself when it has none).
QString WithoutExtension(const QString& name);

// True when the name passes the extension filter (extensions with their dot, compared
// ignoring case); an empty filter passes everything, a name without "." passes no other.
bool PassesFilter(const QString& name, const QStringList& filter);

// The size column: empty for a folder, "1.50M" above 1 MiB, "nK" above 1 KiB (the number
// of whole KiB plus one), else the byte count and a blank.
QString SizeText(const CFileRecord& record);
// The time column: hours and minutes for a time on today's local date, year (two digits),
// month and day for another day, empty for no time, "--:--:--" for one that has no local
// time.
QString TimeText(int64_t writeTime, const QDateTime& now);

// The order of two records: folders before files whatever the direction, ".." first among
// them; then by the key, ties by name (except two files without extension under the type
// key, which are equal). Negative when a comes first.
int Compare(const CFileRecord& a, const CFileRecord& b, int key, bool ascending);

// The image of a file by its extension (without dot): the text, picture, web page and sound
// classes in that order, then "exe"; anything else is "other".
struct TypeClasses
{
    QStringList text, picture, web, sound;
};
uint8_t ImageOfExtension(const QString& extension, const TypeClasses& classes);

}  // namespace FileListRules
