// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/chooser/OpenFileName.h"

#include <QStringList>

#include <cstring>

namespace {

// Lays out a chooser result as NUL-terminated UTF-16 text and copies it into the caller's buffer.
// Both public functions build the text with the same helper, so the length reported and the length
// written agree.
QString ResultText(const QString& folder, const QStringList& names, bool multiSelect)
{
    if (!multiSelect)
        return folder + (names.isEmpty() ? QString() : names.first()) + QChar(0) + QChar(0);
    QString result = folder + QChar(0);
    for (const QString& name : names)
        result += name + QChar(0);
    return result + QChar(0);
}

}  // namespace

uint32_t FileNameResultLength(const QString& folder, const QStringList& names, bool multiSelect)
{
    return uint32_t(ResultText(folder, names, multiSelect).size());
}

bool WriteFileNameResult(OPENFILENAME& request, const QString& folder, const QStringList& names,
                         bool multiSelect)
{
    const QString result = ResultText(folder, names, multiSelect);
    if (!request.lpstrFile)
        return false;
    // The count includes the closing NULs: folder "/a/" with the single name "b" needs 3 + 1 + 2 =
    // 6 characters.
    const auto needed = uint32_t(result.size());
    if (needed > request.nMaxFile) {
        // nMaxFile counts two-byte characters, so the four-byte count needs room for two.
        if (request.nMaxFile * sizeof(char16_t) >= sizeof(uint32_t))
            std::memcpy(request.lpstrFile, &needed, sizeof needed);
        return false;
    }
    std::memcpy(request.lpstrFile, result.utf16(), size_t(needed) * sizeof(char16_t));
    return true;
}
