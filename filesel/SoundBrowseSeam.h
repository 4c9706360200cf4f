#pragma once

#include <QString>

#include <optional>

class QWidget;

// The file chooser and the file property dialog as the Sound Select dialog reaches them.
namespace SoundBrowseSeam {

// FIXME: the file chooser FSDGetFileName (a WAV file that must exist, starting in
// startFolder, with the filter and title given) fills this; until then no file is chosen.
std::optional<QString> BrowseSoundFile(QWidget* parent, const QString& startFolder,
                                       const QString& filter, const QString& title);

// FIXME: the file property dialog (folder, file name, size, attributes, last write time)
// fills this; until then nothing is shown.
void ShowFileProperty(QWidget* parent, const QString& path);

}  // namespace SoundBrowseSeam
