// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/chooser/FileListRules.h"
#include "filesel/chooser/FileRecord.h"

#include <QStringList>

#include <vector>

// Reading a folder into the records of the file list, free of any widget.
namespace FileListing {

struct Options
{
    bool showFolders = false;      // "..", the subfolders and the folder shortcuts too
    bool resolveShortcuts = true;  // ".lnk" files are read for their display and image
    bool hideExtensions = false;   // names are shown without their extension
    bool noTypeIcons = false;      // every file gets the "other" image
    bool showHidden = true;        // names that begin with "." are listed
    QStringList filter;            // extensions with their dot; empty for all files
    FileListRules::TypeClasses classes;
};

// The records of a folder ("/" or a path ending with "/"), in listing order: with folders
// shown first ".." (except at the root) and the subfolders, then the files that pass the
// filter, with the folder shortcuts among them. A folder that cannot be read gives what
// could be read of it, usually nothing.
void ReadFolder(const QString& folder, const Options& options, std::vector<CFileRecord>& out);

// The records for a typed pattern ("/folder/*.wav"): with folders shown the folder section
// of listFolder first, then every file the pattern matches (no extension filter), then the
// folder shortcuts of listFolder not listed yet.
void ReadPattern(const QString& patternPath, const QString& listFolder, const Options& options,
                 std::vector<CFileRecord>& out);

// One record for folder + name as the listing makes it; false when it does not exist.
bool ReadOne(const QString& folder, const QString& name, const Options& options,
             CFileRecord& record);

// The display name and image of a file record (sets display, image and, for a folder
// shortcut, kind).
void ClassifyFile(const QString& folder, CFileRecord& record, const Options& options);

}  // namespace FileListing
