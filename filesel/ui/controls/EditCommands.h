// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"

class CCmdUI;
class QLineEdit;

// The standard edit commands of the menus (Cut, Copy, Paste, Undo, Clear, Select All) on one
// text box, with the states their menu items take.
namespace EditCommands {

bool IsEditCommand(int id);
// Cut and Copy with a selection, Paste with text on the clipboard, Undo when the box can
// undo, Clear and Select All when it holds text. A null box disables them all.
void Update(CCmdUI& cmdUI, const QLineEdit* edit);
// Runs the command on the box; false when it is no edit command or the box is null.
bool Run(int id, QLineEdit* edit);

}  // namespace EditCommands
