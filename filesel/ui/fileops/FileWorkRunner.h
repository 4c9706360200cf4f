// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/fileops/FileOperationUi.h"

#include <cstdint>
#include <functional>

class QWidget;

// Runs the work of one file operation on a worker thread while the user-interface thread
// keeps the window alive. The work's questions go, one at a time and in its order, to ui on
// the user-interface thread, where the worker waits for each answer. Work that is not done
// within about a quarter of a second gets a progress dialog modal to parent, whose Cancel
// makes the work stop at its next item. Until then the window takes no input, as it would
// while the work ran on the user-interface thread itself.
class CFileWorkRunner
{
public:
    using Work = std::function<uint32_t(IFileOperationUi&)>;

    // The time after which the progress dialog appears, in milliseconds.
    static constexpr int PROGRESS_DELAY_MS = 250;

    // delayMs is the time before the progress dialog shows.
    static uint32_t Run(QWidget* parent, IFileOperationUi& ui, const Work& work,
                        int delayMs = PROGRESS_DELAY_MS);
};
