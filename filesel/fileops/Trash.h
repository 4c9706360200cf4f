// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The desktop's trash, as file managers share it: a trash folder holds files/ with what was
// deleted and info/ with one NAME.trashinfo per item, which says where the item was and when
// it went. Items on the volume of the user's home go to $XDG_DATA_HOME/Trash (by default
// ~/.local/share/Trash); items on another volume go to that volume's own trash at its top
// folder, $top/.Trash/$uid when the administrator made a shared one (sticky, not a link),
// else $top/.Trash-$uid, made when missing. An item is only ever renamed into the trash, never
// copied: a volume whose trash cannot be used cannot take it (EXDEV), and the caller decides
// whether to delete it for good.
namespace filetrash {

// Where the trash folders are. The defaults come from the environment and the mount the item
// is on; a test names its own.
struct Places
{
    std::string home;       // the home trash; empty: $XDG_DATA_HOME/Trash or ~/.local/share/Trash
    std::string volumeTop;  // the top folder of the item's volume; empty: found by its device
};

// One item in a trash, and where it came from.
struct Trashed
{
    std::string trash;   // the trash folder (holding files/ and info/)
    std::string name;    // its name in files/ (and in info/ with ".trashinfo")
    std::string folder;  // the folder it was in
    std::string original;  // its name there
};

// Moves name of the open folder (whose path is folderPath) into the trash of its volume; the
// entry itself moves, a link as a link. 0 or the errno: EXDEV when no trash on the item's
// volume can take it.
int MoveToTrash(int folder, const std::string& folderPath, const std::string& name,
                Trashed& trashed, const Places& places = {});

// Puts a trashed item back under its old name and removes its info file. EEXIST when
// something has taken the name since; the item then stays in the trash.
int Restore(const Trashed& trashed);

// The home trash as the environment names it.
std::string HomeTrash();

}  // namespace filetrash
