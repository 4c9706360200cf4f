// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/controls/EditCommands.h"

#include "platform/ui/CmdUI.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

namespace EditCommands {

// Maps the edit command ids onto a QLineEdit in two halves: Update enables or disables one menu
// item, Run carries the command out. Neither keeps any state, so the answer depends only on the
// box and, for Paste, on the clipboard. Run filters ids through IsEditCommand; Update, given a
// box, leaves an item with an unknown id as it is.
bool IsEditCommand(int id)
{
    switch (id) {
    case ID_EDIT_CLEAR:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_UNDO:
        return true;
    default:
        return false;
    }
}

void Update(CCmdUI& cmdUI, const QLineEdit* edit)
{
    if (!edit) {
        cmdUI.Enable(false);
        return;
    }
    switch (cmdUI.Id()) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
        cmdUI.Enable(edit->hasSelectedText());
        break;
    case ID_EDIT_PASTE: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // The clipboard may hold no data object at all, hence the null test before hasText.
        cmdUI.Enable(!edit->isReadOnly() && data && data->hasText());
        break;
    }
    case ID_EDIT_UNDO:
        cmdUI.Enable(edit->isUndoAvailable());
        break;
    case ID_EDIT_CLEAR:
    case ID_EDIT_SELECT_ALL:
        cmdUI.Enable(!edit->text().isEmpty());
        break;
    default:
        break;
    }
}

bool Run(int id, QLineEdit* edit)
{
    // False tells the caller that the id was not handled here. True means only that it was: Undo
    // with nothing to undo returns true as well.
    if (!edit || !IsEditCommand(id))
        return false;
    switch (id) {
    case ID_EDIT_CUT:
        edit->cut();
        break;
    case ID_EDIT_COPY:
        edit->copy();
        break;
    case ID_EDIT_PASTE:
        edit->paste();
        break;
    case ID_EDIT_UNDO:
        edit->undo();
        break;
    case ID_EDIT_CLEAR:
        edit->clear();
        // Marks the box as edited, so that code asking isModified sees the emptied box as changed.
        edit->setModified(true);
        break;
    case ID_EDIT_SELECT_ALL:
        edit->selectAll();
        break;
    default:
        break;
    }
    return true;
}

}  // namespace EditCommands
