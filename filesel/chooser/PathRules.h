// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// Paths as the chooser types and reads them, free of any widget. Paths are native: "/" is
// the separator and the root.
namespace PathRules {

// Makes a typed path absolute against a base folder: blanks trimmed, a relative path put
// under the base, empty components dropped, "." removed and each ".." taking the component
// before it away. The result ends with no "/" except for the root; an empty path gives the
// base itself.
QString MakeFullPath(const QString& base, const QString& path);

// The folder path with exactly one trailing "/".
QString WithSlash(const QString& folder);

// Attributes of the file system object at path (FILE_ATTRIBUTE_...), following symbolic
// links, or -1 when there is none.
int32_t Attributes(const QString& path);
bool IsFolder(const QString& path);
bool Exists(const QString& path);

// A shortcut file is single-byte text "number#target", the target optionally in double
// quotes, ended by CR LF. Two readers exist: the one of the dialog reads at most 780 bytes
// and takes the target as it stands; the one of the list reads at most 520 bytes, is lenient
// with quotes and trims the target. A relative target counts only for a program (".exe"),
// looked for in the program folder and then at the root. Only regular files are read, so a
// pipe or a device named ".lnk" never blocks the chooser.
enum class ShortcutReader
{
    Dialog,
    List,
};
struct Shortcut
{
    int32_t attributes = -1;  // of the target; -1 when the shortcut cannot be read
    QString target;

    bool IsReadable() const { return attributes != -1; }
    bool IsFolder() const;
};
Shortcut ReadShortcut(const QString& path, ShortcutReader reader);

// The folder where relative program targets of shortcuts are looked for first.
QString ProgramFolder();

// True when the name has a character a typed file name may not hold: NUL alone, as a Linux
// name may hold any other character and "/" makes a path.
bool HasForbiddenCharacter(const QString& name);

}  // namespace PathRules
