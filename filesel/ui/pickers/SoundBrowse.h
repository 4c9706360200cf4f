// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class QWidget;

// The file chooser and the file property dialog as the Sound Select dialog reaches them.
namespace SoundBrowse {

// Runs the file chooser for one existing file, starting in startFolder, with the filter and
// title given and the chooser's remembered preferences; the chosen path, or nothing after
// Cancel.
std::optional<QString> BrowseSoundFile(QWidget* parent, const QString& startFolder,
                                       const QString& filter, const QString& title);

// Shows the property dialog of the file at path.
void ShowFileProperty(QWidget* parent, const QString& path);

}  // namespace SoundBrowse
