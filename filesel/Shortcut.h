#pragma once

#include <QString>

#include <cstdint>

// Shortcut files: a file whose name ends in ".lnk" and whose content is single-byte text, a
// number, "#" and the target path, optionally in double quotes, ended by CR LF
// ("22#\"/home/me/Music/bell.wav\"\r\n"). Only the first few hundred bytes are read, so a
// huge file or binary junk costs nothing and gives no target.

// The dialog's reading: the attributes of the target (CFileAttributes) and the target in
// target, or CFileAttributes::INVALID with target
// empty. An absolute target must exist. A relative program name
// (".exe") is looked for in systemFolder and then in "/" (an empty systemFolder is the
// folder of the system sounds); any other relative target gives INVALID.
uint32_t ResolveShortcut(const QString& shortcutPath, QString& target,
                         const QString& systemFolder = QString());

// The file list's reading of the shortcut name in folder: the same format, read a little
// less far, more lenient with quotes and blanks, and a relative program name keeps its
// relative text while its attributes come from systemFolder or "/". INVALID when it
// names nothing.
uint32_t ReadListShortcut(const QString& folder, const QString& name, QString& target,
                          const QString& systemFolder = QString());
