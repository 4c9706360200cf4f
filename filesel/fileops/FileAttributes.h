// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// The attribute flags the file chooser shows, on Linux: read-only is the lack of the owner's
// write permission, hidden a name that begins with ".", in ROM a file on a read-only mount.
// Archive, system and temporary have no counterpart here and are never set.
class CFileAttributes
{
public:
    enum : uint32_t
    {
        READONLY = 0x1,
        HIDDEN = 0x2,
        SYSTEM = 0x4,
        DIRECTORY = 0x10,
        ARCHIVE = 0x20,
        INROM = 0x40,
        NORMAL = 0x80,
        TEMPORARY = 0x100,
        INVALID = 0xFFFFFFFF,
    };

    // The flags of what is at path, following a symbolic link as the system does; INVALID
    // when nothing is there. A file with none of the flags is NORMAL.
    static uint32_t Get(const QString& path);
    // Sets or clears read-only (the owner's write permission) from attributes; the other
    // flags cannot be changed here and are ignored. 0 or the errno of the failure; ELOOP
    // when the item is a symbolic link, whose target is left alone.
    static int Set(const QString& path, uint32_t attributes);
};
