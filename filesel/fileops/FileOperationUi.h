// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window/DialogResult.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One message box of a file operation: the string by id (with its fallback), the path it is
// about and, for a failure of the system, the reason. The box is composed on the
// user-interface thread, where the resource module is read.
struct FileMessage
{
    unsigned stringId = 0;
    QString fallback;
    QString path;    // empty for a box about no one file
    QString reason;  // the system's error text, empty when there is none
    MbIcon icon = MbIcon::None;
    MbButtons buttons = MbButtons::Ok;
    // Texts by string id (with their fallbacks) in place of the standard buttons' own, in
    // their order: for a question whose answers are no yes or no.
    struct Label
    {
        unsigned stringId = 0;
        QString fallback;
    };
    std::vector<Label> labels;
};

// The text of a file message: the string with its "%s" filled with the path. A string that
// has no place for the path gets it on a line of its own below, and a reason follows below
// that, so every box names the file it is about and why the system refused.
QString ComposeFileMessage(const FileMessage& message);
// The button texts of a file message, read on the user-interface thread; empty for the
// standard ones.
QStringList ComposeFileLabels(const FileMessage& message);

// What the file operations need from the user while they work.
class IFileOperationUi
{
public:
    virtual ~IFileOperationUi() = default;

    // Shows the box and returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int Ask(const FileMessage& message) = 0;
    // True once the user has asked to stop; the operation stops at the next item.
    virtual bool CancelRequested() { return false; }
    // The item the operation turns to now (a file or folder path), and bytes written.
    virtual void ItemStarted(const QString& path) { Q_UNUSED(path); }
    virtual void ItemDone() {}
    virtual void BytesDone(uint64_t bytes) { Q_UNUSED(bytes); }
    // What the whole operation will take, once counted before it starts: the items it will
    // report done and the bytes it will write (0 when it writes none, as a rename).
    virtual void TotalKnown(uint64_t items, uint64_t bytes)
    {
        Q_UNUSED(items);
        Q_UNUSED(bytes);
    }
};
