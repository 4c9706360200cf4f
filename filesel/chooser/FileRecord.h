// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// File attributes as the chooser uses them. On Linux read-only means that the owner may not
// write, hidden a name that begins with ".".
enum : uint32_t
{
    FILE_ATTRIBUTE_READONLY = 0x1,
    FILE_ATTRIBUTE_HIDDEN = 0x2,
    FILE_ATTRIBUTE_DIRECTORY = 0x10,
    FILE_ATTRIBUTE_NORMAL = 0x80,
};

// The images of the file list; an odd number is the shortcut variant of the even one before.
enum ListImage : uint8_t
{
    IMAGE_TEXT = 0,
    IMAGE_FOLDER = 2,
    IMAGE_FOLDER_SHORTCUT = 3,
    IMAGE_PICTURE = 4,
    IMAGE_SOUND = 6,
    IMAGE_WEB = 8,
    IMAGE_PROGRAM = 10,
    IMAGE_OTHER = 12,
    IMAGE_OTHER_SHORTCUT = 13,
    IMAGE_COUNT = 14,
};

// One entry of the file list: what the folder listing gave for it and how the list shows it.
struct CFileRecord
{
    enum Kind : uint8_t
    {
        FILE,
        FOLDER,
        PARENT,           // the ".." item
        FOLDER_SHORTCUT,  // a ".lnk" file whose target is a folder, listed among the folders
    };

    QString name;     // the name in its folder
    QString display;  // the text shown; shares the name's data when they are equal
    uint64_t size = 0;
    int64_t writeTime = 0;  // last write time, in seconds since 1970 (UTC); 0 for none
    uint32_t attributes = 0;
    Kind kind = FILE;
    uint8_t image = IMAGE_OTHER;
    // The name is not valid text in the file system's encoding: it is shown with replacement
    // characters and cannot be chosen, since the path the chooser hands back would name
    // another file.
    bool undecodable = false;
    // The entry is a symbolic link (shown as what it points to, and marked as a link).
    bool isLink = false;

    bool IsFolder() const { return kind != FILE; }
};
