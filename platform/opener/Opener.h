#pragma once

#include <QString>

// Opens a document with the desktop's URL opener and returns at once. False when no opener
// could be started; callers that may ignore a failure do so.
bool OpenWithDesktop(const QString& pathOrUrl);
