#pragma once

class CCmdUI;
class QLineEdit;

// The standard edit commands of the menus (Cut, Copy, Paste, Undo, Clear, Select All) on one
// text box, with the states their menu items take.
namespace EditCommands {

enum : int
{
    ID_EDIT_CLEAR = 0xE120,
    ID_EDIT_COPY = 0xE122,
    ID_EDIT_CUT = 0xE123,
    ID_EDIT_PASTE = 0xE125,
    ID_EDIT_SELECT_ALL = 0xE12A,
    ID_EDIT_UNDO = 0xE12B,
};

bool IsEditCommand(int id);
// Cut and Copy with a selection, Paste with text on the clipboard, Undo when the box can
// undo, Clear and Select All when it holds text. A null box disables them all.
void Update(CCmdUI& cmdUI, const QLineEdit* edit);
// Runs the command on the box; false when it is no edit command or the box is null.
bool Run(int id, QLineEdit* edit);

}  // namespace EditCommands
