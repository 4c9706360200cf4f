// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>

// Paths of the file chooser are native paths: "/" separates the components and "/" alone is
// the root. A folder path that "ends with exactly one separator" is written with one "/".

// Typed paths are made absolute by PathRules::MakeFullPath (filesel/PathRules.h).

// The folder with exactly one trailing "/" ("/" for the root).
QString WithTrailingSeparator(const QString& folder);
// The path without a trailing "/", except for the root, which stays "/".
QString WithoutTrailingSeparator(const QString& path);
// folder + "/" + name with one separator between them.
QString JoinPath(const QString& folder, const QString& name);
// The part after the last "/" of a path without trailing separator.
QString LastComponent(const QString& path);
// The folder above a path, without trailing separator ("/" for a path directly below the root).
QString ParentFolder(const QString& path);

// The native bytes of a path and back. Names that are not valid UTF-8 survive the way in; on
// the way back they are shown with replacement characters.
std::string NativePath(const QString& path);
QString DisplayPath(const std::string& path);
