// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/pickers/SoundBrowse.h"

#include "filesel/chooser/OpenFileName.h"
#include "filesel/ui/chooser/FileSelectDlg.h"
#include "filesel/ui/fileops/FilePropertyDlg.h"

#include <QFileInfo>

#include <array>

namespace SoundBrowse {

namespace {
// A path of the platform's usual length, as the request of the sound chooser has always had.
constexpr uint32_t PATH_BUFFER = 260;
// The chooser without the Name row, its title in the caption, turning with the screen, the
// option bit of the sound chooser and the double-tap resize.
constexpr uint32_t SOUND_CHOOSER_MODE = 0x815080;
}  // namespace

std::optional<QString> BrowseSoundFile(QWidget* parent, const QString& startFolder,
                                       const QString& filter, const QString& title)
{
    std::array<char16_t, PATH_BUFFER> buffer{};
    OPENFILENAME request;
    request.hwndOwner = parent;
    request.lpstrFilter = filter;
    request.nFilterIndex = 1;
    request.lpstrFile = buffer.data();
    request.nMaxFile = PATH_BUFFER;
    request.lpstrInitialDir = startFolder;
    request.lpstrTitle = title;
    request.Flags = OFN_FILEMUSTEXIST;
    if (!FSDGetFileName(&request, SOUND_CHOOSER_MODE, QString(), QString(), nullptr, nullptr,
                        nullptr, true))
        return std::nullopt;
    const QString path = QString::fromUtf16(buffer.data());
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void ShowFileProperty(QWidget* parent, const QString& path)
{
    const QFileInfo file(path);
    CFSDFilePropertyDlg dialog(parent);
    if (dialog.FillFrom(file.absolutePath(), file.fileName()))
        dialog.DoModal();
}

}  // namespace SoundBrowse
