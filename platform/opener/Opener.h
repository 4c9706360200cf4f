// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QObject;

// Opens a document or URL with the desktop's opener, xdg-open, and returns at once. False when
// the opener could not be started (none installed).
//
// The opener can run as long as the viewer it starts, so its end is watched without waiting:
// when it ends with a failure status (no program that shows the document, a file that is not
// there), failed runs on the event loop, as long as context lives. The opener is never
// stopped by us, not even when context goes or the program ends. Callers that may ignore a
// failure pass no context.
bool OpenWithDesktop(const QString& pathOrUrl, QObject* context = nullptr,
                     std::function<void()> failed = {});
