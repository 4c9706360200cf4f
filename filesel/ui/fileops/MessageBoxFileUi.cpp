// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/fileops/MessageBoxFileUi.h"

#include "platform/ui/MessageBox.h"

// Composes text and button labels from the message, shows them in one box and returns that box's
// result.
int CMessageBoxFileUi::Ask(const FileMessage& message)
{
    return ShowComposedMessageBox(m_parent, message.stringId, ComposeFileMessage(message),
                                  message.icon, message.buttons, ComposeFileLabels(message));
}
