// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a question shows and what it answers, without the widgets: code on QtCore alone (the
// file work on its worker, for one) asks through an interface of its own and names the box it
// wants and the answers it reads with these, and the message boxes and dialogs of platform/ui
// use the same values.

enum DialogResult : int
{
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Message boxes take their texts by string id: warnings and refused input with the
// exclamation icon and OK, questions with Yes/No and the question icon (only Yes goes
// ahead), failures with the stop icon.
enum class MbIcon
{
    Exclamation,
    Question,
    Stop,
    Information,
    // No icon: the OK/Cancel boxes of the file operations.
    None,
};

enum class MbButtons
{
    Ok,
    YesNo,
    OkCancel,
    // Yes, No and Cancel with No as the default: No skips one item, Cancel stops the whole
    // operation.
    YesNoCancel,
};
