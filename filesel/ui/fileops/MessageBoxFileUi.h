// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/fileops/FileOperationUi.h"

class QWidget;

// The boxes as the user sees them, modal to parent, on the thread that calls (the
// user-interface thread).
class CMessageBoxFileUi : public IFileOperationUi
{
public:
    explicit CMessageBoxFileUi(QWidget* parent = nullptr) : m_parent(parent) {}
    int Ask(const FileMessage& message) override;

private:
    QWidget* m_parent;
};
